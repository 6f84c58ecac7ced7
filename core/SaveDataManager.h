#pragma once
// SaveDataManager: the kit's typed key/value save store. Every persistent player value that is not backend
// data lives here, split into buckets (BucketBase) that each own a fixed set of value keys and are stored as
// one preferences entry each.
//
//  - Keys: a value is stored under its "full key", the value key immediately followed by the sub-key (no
//    separator; an empty sub-key adds nothing). The owning bucket is always found by the bare value key, so
//    one registered key ("agreed_") serves any number of sub-keyed values ("agreed_" + id).
//  - Kinds: SetInt stores an int32, SetBool an int32 1/0, SetFloat a float, SetLong the decimal TEXT of the
//    64-bit value (it must survive the JSON round trip exactly), SetString the text, SetList/SetDictionary the
//    JSON text of their holder (SaveDataHolders.h).
//  - Reading: a key no bucket registered answers the default. The int, float and string getters fall back to
//    a legacy preferences entry stored under the bare value key when the bucket lacks the full key.
//  - Writing: setters change memory and mark their bucket; SaveToDisk writes marked buckets into the
//    preferences store; Save, pause and quit also flush that store to permanent storage and wait for the
//    disk; SaveInBackground (the saves during play) leaves the disk write to the store's writer thread.
//  - Programming errors: a setter or delete for a key no bucket registered stores nothing and logs an
//    assertion naming the fix; a value key registered by two buckets makes Initialise fail (the message names
//    the key) and leaves the store unusable (every getter answers its default, every setter is refused).
//
// Main thread only; no locking.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/BucketBase.h"
#include "core/Debugger.h"
#include "core/SaveDataHolders.h"

namespace ZDCore {

/// The save store. Ownership: owned by Bootstrap for the life of the process; owns its buckets.
class SaveDataManager {
public:
    /// The project's hook that adds the game's own buckets.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// Appends the project's buckets, in order, to `bucketsToAdd` (called once, inside Initialise).
        virtual void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& bucketsToAdd) = 0;
    };

    /// The message of the error that aborts initialisation when a value key is registered twice.
    static constexpr std::string_view DUPLICATE_KEY_MESSAGE = "An element with the same key already exists in the dictionary.";

    SaveDataManager() = default;
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    /// Builds the buckets (the kit's, then the project's from `del`, which may be null), registers their
    /// keys, loads every bucket and runs the after-load hooks. Returns false, logging the duplicated key,
    /// when a value key is registered twice; the store is then unusable. Call once, at start-up.
    bool Initialise(IDelegate* del);
    /// True after a successful Initialise.
    bool IsInitialised() const { return m_initialised; }

    // ---- typed getters (key, sub-key, default) ----
    /// The int32 under key+subKey (any stored number converts; another kind answers the default).
    int GetInt(std::string_view key, std::string_view subKey, int defaultValue) const;
    /// GetInt(key, subKey, defaultValue ? 1 : 0) == 1 (so a stored 5 reads false).
    bool GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const;
    /// The value as a float, whatever its numeric kind.
    float GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const;
    /// The 64-bit value stored as decimal text (0 when the text does not parse); any other stored kind, or
    /// nothing stored, answers the default. No legacy fallback.
    int64_t GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const;
    /// The text under key+subKey (a stored non-string answers the default).
    std::string GetString(std::string_view key, std::string_view subKey, std::string_view defaultValue) const;
    /// The list stored with SetList; an empty list when nothing (or no holder) is stored.
    template <class T>
    std::vector<T> GetList(std::string_view key, std::string_view subKey) const;
    /// The dictionary stored with SetDictionary; empty when nothing (or no holder) is stored.
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey) const;

    // ---- setters (key, sub-key, value): memory only, the bucket is marked ----
    /// Stores an int32.
    void SetInt(std::string_view key, std::string_view subKey, int value);
    /// Stores 1 or 0 as an int32.
    void SetBool(std::string_view key, std::string_view subKey, bool value);
    /// Stores a float. A NaN or infinite value cannot be written to JSON and is refused (logged, the old
    /// value stays), so one bad number never makes its whole bucket unsaveable.
    void SetFloat(std::string_view key, std::string_view subKey, float value);
    /// Stores the decimal text of the value.
    void SetLong(std::string_view key, std::string_view subKey, int64_t value);
    /// Stores the text.
    void SetString(std::string_view key, std::string_view subKey, std::string_view value);
    /// Stores the list's holder text (refused, logged, when an element is a NaN or infinity).
    template <class T>
    void SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list);
    /// Stores the dictionary's holder text (pairs in the map's order; refused like SetList).
    template <class Map>
    void SetDictionary(std::string_view key, std::string_view subKey, const Map& dictionary);

    /// Removes key+subKey from its bucket (the bucket is marked only when something was removed).
    void DeleteKey(std::string_view key, std::string_view subKey);
    /// Empties every bucket, removes their preferences entries and marks them all.
    void DeleteAll();

    /// Writes every marked bucket into the preferences store (not flushed).
    void SaveToDisk();
    /// SaveToDisk, then flushes the preferences store to permanent storage. When the disk refuses (full,
    /// read-only, the data folder is not a folder) the progress stays in memory and the next Save tries
    /// again, and the player is told once per cause: one line on stderr when the game runs headless, the
    /// information popup with the reason in the window. Answers whether the flush succeeded.
    bool Save();
    /// SaveToDisk, then hands the flush to the preferences store's writer thread
    /// (Engine::Preferences::SaveInBackground) and returns without waiting for the disk: the game's
    /// saves during play. A refusal is told as Save tells it, when the next save of either kind learns
    /// of it; the quit and pause saves (Save) wait for the writer and tell theirs at once.
    void SaveInBackground();
    /// Ends one hold of the preferences store's saves (Engine::Preferences::HoldSaves); when that flushes
    /// what the held saves asked for, a refusal is told to the player as Save tells it. Answers whether the
    /// flush (if one was owed) succeeded.
    bool ReleaseHeldSaves();
    /// Number of save failures told to the player so far (one per distinct cause).
    int SaveFailuresReported() const { return m_saveFailuresReported; }
    /// Pausing (true): Save. Resuming (false): nothing.
    void DoOnApplicationPause(bool pause);
    /// Save.
    void DoOnApplicationQuit();

    // ---- inspection ----
    /// The bucket that owns value key `key`, or nullptr.
    BucketBase* GetBucketForKey(std::string_view key) const { return m_keyBucketDict.Find(key); }
    /// The bucket stored under `storageKey`, or nullptr.
    BucketBase* GetBucket(std::string_view storageKey) const;
    /// Every bucket, in creation order.
    const std::vector<std::unique_ptr<BucketBase>>& GetBuckets() const { return m_buckets; }

private:
    void CreateBuckets();
    void ReportSaveFailure(const std::string& cause);
    void AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket);
    /// The owning bucket for a write, or nullptr after logging the programming error.
    BucketBase* BucketForWrite(std::string_view key, std::string_view operation) const;
    /// The value under key+subKey and its owner; `registered` is false for a key no bucket owns.
    const Utils::JsonValue* Lookup(std::string_view key, std::string_view subKey, bool& registered) const;
    static std::string FullKey(std::string_view key, std::string_view subKey);

    IDelegate* m_delegate = nullptr;
    KeyBucketDict m_keyBucketDict;
    std::unordered_map<std::string, BucketBase*, StringHash, std::equal_to<>> m_storageKeyBucketDict;
    std::vector<std::unique_ptr<BucketBase>> m_buckets;
    bool m_initialised = false;
    std::string m_reportedSaveFailure;  // the cause last told to the player; cleared by a good save
    int m_saveFailuresReported = 0;
};

// ---- templates ----

template <class T>
std::vector<T> SaveDataManager::GetList(std::string_view key, std::string_view subKey) const {
    std::string text = GetString(key, subKey, "");
    if (text.empty()) return {};
    if (auto list = SaveDataJson::DecodeList<T>(text)) return std::move(*list);
    return {};
}

template <class K, class V>
std::map<K, V> SaveDataManager::GetDictionary(std::string_view key, std::string_view subKey) const {
    std::string text = GetString(key, subKey, "");
    if (text.empty()) return {};
    if (auto map = SaveDataJson::DecodeDictionary<K, V>(text)) return std::move(*map);
    return {};
}

template <class T>
void SaveDataManager::SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list) {
    if (BucketForWrite(key, "SetList") == nullptr) return;
    if (auto text = SaveDataJson::EncodeList(list))
        SetString(key, subKey, *text);
    else
        Debugger::Error("SetList(\"" + std::string(key) + "\"): an element is not a finite number; not stored");
}

template <class Map>
void SaveDataManager::SetDictionary(std::string_view key, std::string_view subKey, const Map& dictionary) {
    using K = std::decay_t<typename Map::key_type>;
    using V = std::decay_t<typename Map::mapped_type>;
    if (BucketForWrite(key, "SetDictionary") == nullptr) return;
    if (auto text = SaveDataJson::EncodeDictionary<K, V>(dictionary))
        SetString(key, subKey, *text);
    else
        Debugger::Error("SetDictionary(\"" + std::string(key) + "\"): a value is not a finite number; not stored");
}

}  // namespace ZDCore
