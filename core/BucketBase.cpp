/*
 * Holds a bucket's values in memory and moves them to and from a single preferences string.
 * Changing a value only sets a mark; SaveToDisk acts on that mark and passes the table through
 * JSON, gzip and Base64 into an envelope, which is itself encoded as JSON. LoadFromDisk walks the
 * same path backwards and hands text it cannot decode to PreserveDamagedEntry. The key registry is
 * separate: the value methods do not consult it, so a bucket also accepts a key it never
 * registered.
 */
#include "core/BucketBase.h"

#include <utility>

#include "core/Compression.h"
#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "engine/Application.h"
#include "engine/Preferences.h"

namespace ZDCore {

using Utils::JsonSerializer;
using Utils::JsonTable;
using Utils::JsonValue;

namespace {
constexpr std::string_view VERSION = "version";
constexpr std::string_view COMPRESSED = "compressed";
constexpr std::string_view DATA = "data";
// More damaged copies of one bucket than this are not kept apart; the last name is reused.
constexpr int MAX_DAMAGED_COPIES = 16;
}  // namespace

// ---- KeyBucketDict ----

bool KeyBucketDict::Add(std::string_view key, BucketBase* bucket) {
    // try_emplace leaves an existing entry untouched, which is what keeps the first owner. A key
    // added three times appears twice in the duplicates.
    auto [it, inserted] = m_map.try_emplace(std::string(key), bucket);
    (void)it;
    if (!inserted) m_duplicates.emplace_back(key);
    return inserted;
}

BucketBase* KeyBucketDict::Find(std::string_view key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : it->second;
}

void KeyBucketDict::Clear() {
    m_map.clear();
    m_duplicates.clear();
}

// ---- BucketBase ----

void BucketBase::RegisterKeys(KeyBucketDict& keyBucketDict, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) keyBucketDict.Add(key, this);
}

void BucketBase::SetValue(std::string_view key, JsonValue value) {
    m_data.Set(std::string(key), std::move(value));
    m_needsSaveToDisk = true;
}

const JsonValue* BucketBase::GetValue(std::string_view key) const { return m_data.Find(key); }

bool BucketBase::DeleteKey(std::string_view key) {
    if (!m_data.Remove(key)) return false;
    m_needsSaveToDisk = true;
    return true;
}

// Because the mark is set after the entry is removed, the next save creates the entry again, this
// time around an empty table.
void BucketBase::DeleteAll() {
    m_data.Clear();
    Engine::Preferences::DeleteKey(GetBucketKey());
    m_needsSaveToDisk = true;
}

std::optional<JsonTable> BucketBase::BuildCompressedData() const {
    std::optional<std::string> json = JsonSerializer::JsonEncode(JsonValue(m_data));
    if (!json) {
        Debugger::Error("bucket " + GetBucketKey() + ": its values cannot be written as JSON; not saved");
        return std::nullopt;
    }
    std::string data = Utils::Compression::CompressStringGZip(*json);
    // Even an empty table encodes to some JSON text, and a gzip stream has a header and trailer,
    // so an empty string here can only mean failure.
    if (data.empty()) {
        Debugger::Error("bucket " + GetBucketKey() + ": compression failed; not saved");
        return std::nullopt;
    }
    JsonTable envelope;
    envelope.Set(std::string(VERSION), Engine::Application::Version());
    envelope.Set(std::string(COMPRESSED), true);
    envelope.Set(std::string(DATA), std::move(data));
    return envelope;
}

std::optional<JsonTable> BucketBase::BuildDecompressedData(const JsonTable& table) {
    const JsonValue* compressed = table.Find(COMPRESSED);
    if (compressed == nullptr) return table;  // the older, uncompressed form
    if (!compressed->IsBool()) return std::nullopt;
    if (!compressed->AsBool()) return table;
    const JsonValue* data = table.Find(DATA);
    if (data == nullptr || !data->IsString()) return std::nullopt;
    std::optional<std::string> text = Utils::Compression::DecompressStringGZip(data->AsString());
    if (!text) return std::nullopt;
    bool ok = false;
    JsonValue decoded = JsonSerializer::JsonDecode(*text, ok);
    if (!ok || !decoded.IsTable()) return std::nullopt;
    return std::move(decoded.AsTable());
}

bool BucketBase::SaveToDisk() {
    if (!m_needsSaveToDisk) return false;
    bool wrote = false;
    if (std::optional<JsonTable> envelope = BuildCompressedData()) {
        if (std::optional<std::string> text = JsonSerializer::JsonEncode(JsonValue(std::move(*envelope)))) {
            Engine::Preferences::SetString(GetBucketKey(), *text);
            wrote = true;
        }
    }
    m_needsSaveToDisk = false;
    return wrote;
}

void BucketBase::LoadFromDisk() {
    const std::string storageKey = GetBucketKey();
    // State is reset before reading because later steps may set it again: PreserveDamagedEntry
    // raises both flags, and ProcessDataFromDisk may mark the bucket by changing values.
    m_data.Clear();
    m_needsSaveToDisk = false;
    m_loadedDamagedEntry = false;
    std::string text = Engine::Preferences::GetString(storageKey, "");
    // A missing entry and an empty stored string look the same here: the table stays empty and no
    // damage is reported.
    if (!text.empty()) {
        bool ok = false;
        JsonValue decoded = JsonSerializer::JsonDecode(text, ok);
        if (!ok || !decoded.IsTable()) {
            PreserveDamagedEntry(storageKey, text, "it is not a JSON object");
        } else if (std::optional<JsonTable> table = BuildDecompressedData(decoded.AsTable())) {
            m_data = std::move(*table);
        } else {
            PreserveDamagedEntry(storageKey, text, "its payload does not decode");
        }
    }
    // Runs after a good, absent or damaged entry alike, so an override must cope with an empty
    // table.
    ProcessDataFromDisk();
}

void BucketBase::PreserveDamagedEntry(const std::string& storageKey, const std::string& text, std::string_view why) {
    std::string name = storageKey + ".corrupt";
    // For storage key "a" the names tried are "a.corrupt", then "a.corrupt.2" up to
    // "a.corrupt.16". The loop stops at a free name or one already holding this same text, so
    // loading the same damage twice uses one slot. The sixteenth name is taken without a check,
    // and its old text is overwritten.
    for (int n = 2; n <= MAX_DAMAGED_COPIES; ++n) {
        if (!Engine::Preferences::HasKey(name) || Engine::Preferences::GetString(name) == text) break;
        name = storageKey + ".corrupt." + std::to_string(n);
    }
    Engine::Preferences::SetString(name, text);
    m_loadedDamagedEntry = true;
    m_needsSaveToDisk = true;  // the next save replaces the damaged entry
    Debugger::Warning("bucket " + storageKey + ": stored entry is damaged (" + std::string(why) +
                      "); starting empty, the old text is kept under \"" + name + "\"");
}

}  // namespace ZDCore
