#pragma once
// BucketBase: one bucket of the save store. A bucket owns a fixed set of value keys and keeps their values in
// one table, written as ONE string entry of the engine's preferences store under the bucket's storage key:
//
//   {"version": "<app version>", "compressed": true, "data": "<Base64(gzip(UTF-8 JSON of the table))>"}
//
// Members are looked up by name on reading. An entry without "compressed" (or with it false) is the older,
// uncompressed form: the decoded object itself is the table; the next write replaces it with the envelope.
//
// A stored entry that does not decode (not JSON, not an object, a "data" member that is not Base64 of a gzip
// of a JSON object, a "compressed" member that is not a boolean) is damaged: the bucket starts empty, the
// damaged text is copied to the preferences entry "<storage key>.corrupt" (".corrupt.2", ... when that name
// already holds other text) so that nothing is lost, a warning is logged, and the bucket is marked so the
// next save replaces the damaged entry.
//
// Values are held in memory; the compressed text is only rebuilt when the bucket is marked and a save runs.
// Main thread only.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Json.h"

namespace ZDCore {

class BucketBase;

/// Transparent string hash, so maps keyed by std::string are searched with a string_view without a copy.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

/// Every registered value key -> the bucket that owns it. A key added a second time is refused and
/// remembered, so the store can abort its initialisation naming the key.
/// Ownership: refers to buckets owned by the SaveDataManager.
class KeyBucketDict {
public:
    /// Registers `key` for `bucket`. False (the first owner stays, the key is remembered in Duplicates())
    /// when the key is already registered.
    bool Add(std::string_view key, BucketBase* bucket);
    /// The bucket owning `key`, or nullptr.
    BucketBase* Find(std::string_view key) const;
    /// Keys that were registered more than once, in the order they were found.
    const std::vector<std::string>& Duplicates() const { return m_duplicates; }
    /// Number of registered keys.
    std::size_t size() const { return m_map.size(); }
    /// Forgets everything.
    void Clear();

private:
    std::unordered_map<std::string, BucketBase*, StringHash, std::equal_to<>> m_map;
    std::vector<std::string> m_duplicates;
};

/// Abstract base of every save bucket (the kit's system buckets and the game's own).
/// Ownership: owned by the SaveDataManager; owns its value table.
class BucketBase {
public:
    virtual ~BucketBase() = default;

    // ---- hooks, in the order the store calls them ----
    /// Registers each of the bucket's value keys in `keyBucketDict` with this bucket (base: none).
    /// Called once by SaveDataManager::Initialise, before loading.
    virtual void AddKeys(KeyBucketDict& keyBucketDict) { (void)keyBucketDict; }
    /// Run once after every bucket was loaded, after TransferAnyKeysToAnotherBucket (base: nothing).
    virtual void RemoveAnyOldKeys() {}
    /// Run once after every bucket was loaded (base: nothing).
    virtual void TransferAnyKeysToAnotherBucket() {}
    /// The storage key: the preferences entry name of this bucket. Must be constant.
    virtual std::string GetBucketKey() const = 0;
    /// Run after the bucket's data was loaded from disk (base: nothing).
    virtual void ProcessDataFromDisk() {}

    // ---- values (full keys: value key + sub-key) ----
    /// Replaces or adds the value under `key` and marks the bucket (an equal value marks it too).
    void SetValue(std::string_view key, Utils::JsonValue value);
    /// The value under `key`, or nullptr when the bucket does not hold it.
    const Utils::JsonValue* GetValue(std::string_view key) const;
    /// Removes the value under `key`; marks the bucket only when something was removed. True when removed.
    bool DeleteKey(std::string_view key);
    /// Clears the table, removes the bucket's preferences entry and marks the bucket.
    void DeleteAll();
    /// The table itself.
    const Utils::JsonTable& GetData() const { return m_data; }
    /// True when the bucket changed since it was last written.
    bool NeedsSaveToDisk() const { return m_needsSaveToDisk; }

    // ---- stored form ----
    /// When marked, writes the envelope as the preferences string named by GetBucketKey() (not flushed);
    /// the mark is then cleared. True when it wrote.
    bool SaveToDisk();
    /// Replaces the table with the stored entry (empty when absent or damaged, see the file comment), then
    /// calls ProcessDataFromDisk. A good entry leaves the bucket unmarked.
    void LoadFromDisk();
    /// The envelope table of the current values, or nullopt when the table cannot be encoded (logged).
    std::optional<Utils::JsonTable> BuildCompressedData() const;
    /// The bucket table held by a decoded entry: the inflated "data" when "compressed" is true, the entry
    /// itself when "compressed" is absent or false; nullopt when the entry is damaged.
    static std::optional<Utils::JsonTable> BuildDecompressedData(const Utils::JsonTable& table);
    /// True when the last LoadFromDisk found a damaged entry (and preserved it).
    bool LoadedDamagedEntry() const { return m_loadedDamagedEntry; }

protected:
    BucketBase() = default;
    /// Registers every key of `keys` with this bucket (for AddKeys overrides).
    void RegisterKeys(KeyBucketDict& keyBucketDict, std::initializer_list<std::string_view> keys);

private:
    void PreserveDamagedEntry(const std::string& storageKey, const std::string& text, std::string_view why);

    Utils::JsonTable m_data;
    bool m_needsSaveToDisk = false;
    bool m_loadedDamagedEntry = false;
};

}  // namespace ZDCore
