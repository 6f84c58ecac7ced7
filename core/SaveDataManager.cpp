/*
 * Keeps the player's values in memory, in buckets, and moves them to and from the preferences
 * store. Initialise must run first: it builds the buckets and the index from value key to bucket
 * that the getters, setters and DeleteKey go through. Reads pass through Lookup and writes through
 * BucketForWrite, and both then address the value by its full key. Setters change only a bucket;
 * Save and SaveInBackground push the buckets into preferences and then ask for the flush. The
 * saving methods share one remembered failure cause.
 */
#include "core/SaveDataManager.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <utility>

#include "core/Debugger.h"
#include "core/SystemBuckets.h"
#include "core/Umbrella.h"
#include "engine/Preferences.h"
#include "engine/render/Renderer.h"

namespace ZDCore {

using Utils::JsonValue;

namespace {

// The 64-bit number in a decimal text; surrounding white space and a leading '+' are accepted. nullopt when
// the text is anything else (or out of range).
std::optional<int64_t> ParseLong(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so " +42 " is trimmed to "+42" and then to "42"
    // before parsing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" gives 12 with the end short
    // of the text, and the second test turns that into nullopt. Overflow shows in the error code.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool SaveDataManager::Initialise(IDelegate* del) {
    m_delegate = del;
    // Both indexes hold raw pointers to the objects in m_buckets, so all three are emptied
    // together before new buckets are made.
    m_buckets.clear();
    m_keyBucketDict.Clear();
    m_storageKeyBucketDict.clear();
    m_initialised = false;

    CreateBuckets();

    // Keys are registered before LoadFromDisk is called, so a clash ends initialisation ahead of
    // the loading pass. Only the first clashing key is named in the error.
    for (const auto& bucket : m_buckets) bucket->AddKeys(m_keyBucketDict);
    if (!m_keyBucketDict.Duplicates().empty()) {
        const std::string& key = m_keyBucketDict.Duplicates().front();
        Debugger::Error(std::string(DUPLICATE_KEY_MESSAGE) + " Key: \"" + key +
                        "\". Each value key must be registered by exactly one bucket's AddKeys; the save store "
                        "is not available this run.");
        // With the key index empty, Find gives no bucket, which is what makes getters answer their
        // defaults and setters refuse afterwards.
        m_keyBucketDict.Clear();
        m_storageKeyBucketDict.clear();
        m_buckets.clear();
        return false;
    }

    // Three separate passes: each bucket is loaded before the first transfer, so a transfer can
    // reach a bucket that comes later in the list, and old keys are removed only after the
    // transfers have run.
    for (const auto& bucket : m_buckets) bucket->LoadFromDisk();
    for (const auto& bucket : m_buckets) bucket->TransferAnyKeysToAnotherBucket();
    for (const auto& bucket : m_buckets) bucket->RemoveAnyOldKeys();
    m_initialised = true;
    return true;
}

// The kit's buckets go in before the project's and replacement is off, so a project bucket that
// reuses a kit storage key is dropped with a warning. Null entries in the project's list are
// skipped.
void SaveDataManager::CreateBuckets() {
    AddBucket(std::make_unique<BucketDevice>(), false);
    AddBucket(std::make_unique<BucketUseStats>(), false);
    AddBucket(std::make_unique<BucketAds>(), false);
    AddBucket(std::make_unique<BucketGDPR>(), false);
    AddBucket(std::make_unique<BucketCrossPromotion>(), false);
    AddBucket(std::make_unique<BucketAudio>(), false);
    AddBucket(std::make_unique<BucketRating>(), false);
    AddBucket(std::make_unique<BucketHaptic>(), false);
    AddBucket(std::make_unique<BucketClientAB>(), false);
    if (m_delegate != nullptr) {
        std::vector<std::unique_ptr<BucketBase>> bucketsToAdd;
        m_delegate->CreateProjectBuckets(bucketsToAdd);
        for (auto& bucket : bucketsToAdd)
            if (bucket) AddBucket(std::move(bucket), false);
    }
}

// The bucket must not be null. Its storage key and raw pointer are taken before the move, because
// the unique_ptr is empty afterwards.
void SaveDataManager::AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket) {
    std::string storageKey = bucket->GetBucketKey();
    auto it = m_storageKeyBucketDict.find(storageKey);
    if (it == m_storageKeyBucketDict.end()) {
        m_storageKeyBucketDict.emplace(storageKey, bucket.get());
        m_buckets.push_back(std::move(bucket));
        return;
    }
    if (!allowReplaceBucket) {
        Debugger::Warning("save store: a second bucket with storage key \"" + storageKey + "\" is ignored");
        return;
    }
    // Replacing destroys the old bucket and appends the new one, which therefore does not inherit
    // the old position in the list.
    BucketBase* old = it->second;
    std::erase_if(m_buckets, [old](const std::unique_ptr<BucketBase>& b) { return b.get() == old; });
    it->second = bucket.get();
    m_buckets.push_back(std::move(bucket));
}

BucketBase* SaveDataManager::GetBucket(std::string_view storageKey) const {
    auto it = m_storageKeyBucketDict.find(storageKey);
    return it == m_storageKeyBucketDict.end() ? nullptr : it->second;
}

std::string SaveDataManager::FullKey(std::string_view key, std::string_view subKey) {
    std::string full;
    full.reserve(key.size() + subKey.size());
    full.append(key).append(subKey);
    return full;
}

// A null result has two meanings, and `registered` tells them apart: false means no bucket owns
// the key, true means the owner has no such value. ReadTyped tries the legacy entry only in the
// second case.
const JsonValue* SaveDataManager::Lookup(std::string_view key, std::string_view subKey, bool& registered) const {
    BucketBase* bucket = m_keyBucketDict.Find(key);
    registered = bucket != nullptr;
    if (!bucket) return nullptr;
    if (subKey.empty()) return bucket->GetValue(key);
    return bucket->GetValue(FullKey(key, subKey));
}

BucketBase* SaveDataManager::BucketForWrite(std::string_view key, std::string_view operation) const {
    BucketBase* bucket = m_keyBucketDict.Find(key);
    Debugger::Assert(bucket != nullptr,
                     std::string(operation) + "(\"" + std::string(key) +
                         "\"): no save bucket registers this key; add it to a bucket's AddKeys (or use a "
                         "registered key) - nothing was stored");
    return bucket;
}

namespace {

// The int, float and string getters: no owning bucket -> the default; the bucket's value converted by
// `convert`; else the legacy preferences entry under the bare key, read by `legacy`; else the default.
template <class T, class Convert, class Legacy>
T ReadTyped(const JsonValue* v, bool registered, std::string_view key, T def, Convert convert, Legacy legacy) {
    if (!registered) return def;
    // A stored value of the wrong kind ends here with the default; the legacy entry is not
    // consulted.
    if (v) return convert(*v, def);
    // The sub-key is left out here: if "agreed_7" is not stored, a legacy entry "agreed_" answers
    // for it, and would answer equally for "agreed_8".
    std::string bare(key);
    if (Engine::Preferences::HasKey(bare)) return legacy(bare, def);
    return def;
}

}  // namespace

int SaveDataManager::GetInt(std::string_view key, std::string_view subKey, int defaultValue) const {
    bool registered = false;
    const JsonValue* v = Lookup(key, subKey, registered);
    return ReadTyped(
        v, registered, key, defaultValue, [](const JsonValue& j, int d) { return j.IsNumber() ? j.GetInt32(d) : d; },
        [](const std::string& k, int d) { return Engine::Preferences::GetInt(k, d); });
}

bool SaveDataManager::GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const {
    // Going through GetInt brings the legacy fallback along, and a stored value that is not a
    // number gives back the default, passed through as 1 or 0.
    return GetInt(key, subKey, defaultValue ? 1 : 0) == 1;
}

float SaveDataManager::GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const {
    bool registered = false;
    const JsonValue* v = Lookup(key, subKey, registered);
    return ReadTyped(
        v, registered, key, defaultValue, [](const JsonValue& j, float d) { return j.IsNumber() ? j.GetFloat(d) : d; },
        [](const std::string& k, float d) { return Engine::Preferences::GetFloat(k, d); });
}

int64_t SaveDataManager::GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const {
    bool registered = false;
    const JsonValue* v = Lookup(key, subKey, registered);
    if (!v || !v->IsString()) return defaultValue;
    return ParseLong(v->AsString()).value_or(0);
}

std::string SaveDataManager::GetString(std::string_view key, std::string_view subKey,
                                       std::string_view defaultValue) const {
    bool registered = false;
    const JsonValue* v = Lookup(key, subKey, registered);
    return ReadTyped(
        v, registered, key, std::string(defaultValue),
        [](const JsonValue& j, const std::string& d) { return j.IsString() ? j.AsString().str() : d; },
        [](const std::string& k, const std::string& d) { return Engine::Preferences::GetString(k, d); });
}

void SaveDataManager::SetInt(std::string_view key, std::string_view subKey, int value) {
    if (BucketBase* bucket = BucketForWrite(key, "SetInt")) bucket->SetValue(FullKey(key, subKey), JsonValue(value));
}

void SaveDataManager::SetBool(std::string_view key, std::string_view subKey, bool value) {
    if (BucketBase* bucket = BucketForWrite(key, "SetBool"))
        bucket->SetValue(FullKey(key, subKey), JsonValue(value ? 1 : 0));
}

void SaveDataManager::SetFloat(std::string_view key, std::string_view subKey, float value) {
    BucketBase* bucket = BucketForWrite(key, "SetFloat");
    if (!bucket) return;
    if (!std::isfinite(value)) {
        Debugger::Error("SetFloat(\"" + std::string(key) + "\"): NaN or infinity cannot be saved; not stored");
        return;
    }
    bucket->SetValue(FullKey(key, subKey), JsonValue(value));
}

void SaveDataManager::SetLong(std::string_view key, std::string_view subKey, int64_t value) {
    if (BucketBase* bucket = BucketForWrite(key, "SetLong"))
        bucket->SetValue(FullKey(key, subKey), JsonValue(std::to_string(value)));
}

void SaveDataManager::SetString(std::string_view key, std::string_view subKey, std::string_view value) {
    if (BucketBase* bucket = BucketForWrite(key, "SetString"))
        bucket->SetValue(FullKey(key, subKey), JsonValue(std::string(value)));
}

void SaveDataManager::DeleteKey(std::string_view key, std::string_view subKey) {
    if (BucketBase* bucket = BucketForWrite(key, "DeleteKey")) bucket->DeleteKey(FullKey(key, subKey));
}

void SaveDataManager::DeleteAll() {
    for (const auto& bucket : m_buckets) bucket->DeleteAll();
}

void SaveDataManager::SaveToDisk() {
    for (const auto& bucket : m_buckets) bucket->SaveToDisk();
}

bool SaveDataManager::Save() {
    SaveToDisk();
    // The buckets must be written into preferences before this call, since the flush covers only
    // what that store holds.
    if (Engine::Preferences::Save()) {
        // A held save has not reached the disk yet: the cause told last still stands until it does.
        if (!Engine::Preferences::SavesHeld()) m_reportedSaveFailure.clear();
        return true;
    }
    ReportSaveFailure(Engine::Preferences::LastSaveError());
    return false;
}

void SaveDataManager::SaveInBackground() {
    SaveToDisk();
    // What the writer learnt of the disk since the last save: a refusal is told once per cause, as Save
    // tells it; a write that succeeded ends the cause told last.
    const std::string cause = Engine::Preferences::LastSaveError();
    if (!cause.empty())
        ReportSaveFailure(cause);
    else if (!Engine::Preferences::SavesHeld())
        m_reportedSaveFailure.clear();
    Engine::Preferences::SaveInBackground();
}

bool SaveDataManager::ReleaseHeldSaves() {
    if (Engine::Preferences::ReleaseSaves()) {
        // If another hold remains after this release, nothing is known to have reached the disk
        // yet, so the remembered cause is kept.
        if (!Engine::Preferences::SavesHeld()) m_reportedSaveFailure.clear();
        return true;
    }
    ReportSaveFailure(Engine::Preferences::LastSaveError());
    return false;
}

// Each failure is logged, but the player is told only when the cause differs from the last one
// told. Causes A, A, B give three log lines and two messages; A, B, A give three messages, because
// only the latest cause is remembered. Once a successful save has cleared it, the same cause is
// told afresh.
void SaveDataManager::ReportSaveFailure(const std::string& cause) {
    Debugger::Error("save failed: " + cause);
    if (cause == m_reportedSaveFailure) return;
    m_reportedSaveFailure = cause;
    ++m_saveFailuresReported;
    const std::string message = "Your progress could not be saved (" + cause + "). It is kept and saved again at the next save.";
    const Engine::Renderer* renderer = Engine::Renderer::Current();
    auto* core = Umbrella::Instance().Core();
    // The popup needs a window and the core UI. Without either, for example when a save fails
    // before the UI exists, the message goes to stderr and is flushed so that it shows at once.
    if (renderer == nullptr || renderer->headless() || core == nullptr) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        return;
    }
    core->ShowPopUpInfo(nullptr, message);
}

void SaveDataManager::DoOnApplicationPause(bool pause) {
    if (pause) Save();
}

void SaveDataManager::DoOnApplicationQuit() { Save(); }

}  // namespace ZDCore
