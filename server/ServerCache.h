#pragma once
// The record store and the answer store of the backend client.
//
//  - m_cachedObjects: object id → entry (the record, its importance, when the entry was made), in the
//    order ids were first stored. Store rule: a new copy replaces the held one only when it IsNewer than
//    it (for documents: a strictly later "updated_on"), taking over the held entry's importance; else the
//    held entry stays and only takes the new entry's time.
//  - m_requestCache: queue key → the last answer for that request, so a request can be answered from the
//    store without the network (GetCachedObjectHandler).
//
// The cache files (ServerCacheFile.cpp) keep both maps and the queued requests marked to retry from disk
// in the persistent data folder:
//   "nimbo_cache.dat.gz1"  the current generation, "nimbo_cache.dat.gz2" the one before it (framing and
//                          encoding in CacheSerializer.h)
//   "nimbo_cache.dat.bz", "nimbo_cache.dat"   older names, read only
//   "nimbo_cache.txt"      a JSON cache, read only; the app ships "Configs/nimbo_cache_serialized" (framed)
//                          and "Configs/nimbo_cache" (JSON), plus per-version differences "Configs/Diffs/"
// A write goes to a temporary file, is synced, and only then does ".gz1" move to ".gz2" and the new file
// take its name, so a crash at any instant leaves at least one whole generation. The reader tries the
// generation "FILE_TO_LOAD" names (else 1), then the other one, then the older names, then the shipped
// cache; a local file that cannot be decoded is removed and the shipped cache read instead.
//
// Ownership: owned by the backend client (Server) for the process; owns the entries and answers, whose
// records are shared with every answer and consumer. Main thread only, except the cache-file write lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/CacheSerializer.h"
#include "server/OrderedMap.h"
#include "server/QueueItem.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerObjectFactory.h"

namespace ZDServer::Server {

class Server;

/// One store entry.
struct CacheItem {
    RecordPtr objectData;      ///< the record
    bool isImportant = false;  ///< survives Clear
    int64_t createdTime = 0;   ///< device epoch ms when the entry was made
};

/// The record and answer store.
class ServerCache {
public:
    /// A store whose clock adds `serverTimeOffset()` (ms, server minus device) to the device clock; without
    /// one the offset is 0.
    explicit ServerCache(std::function<int64_t()> serverTimeOffset = {});

    /// Device epoch ms plus the server time offset.
    int64_t GetAdjustedNow() const;
    /// The server time offset in ms.
    int64_t GetServerTimeOffset() const;

    /// The entry under `key`, or null (also for an empty key).
    CacheItemPtr GetObject(const std::string& key) const;
    /// The record under `key` (filled first when unpopulated), or null.
    RecordPtr GetRecord(const std::string& key) const;
    /// The record under `key` as T, or null when absent or of another type.
    template <class T>
    std::shared_ptr<T> GetRecord(const std::string& key) const {
        return std::dynamic_pointer_cast<T>(GetRecord(key));
    }
    /// Makes an entry for `record` (created now) and applies the store rule; returns the new entry even
    /// when the store kept the one it held.
    CacheItemPtr SetObject(const std::string& key, const RecordPtr& record);
    /// The store rule for a ready entry.
    void SetCacheItem(const std::string& key, const CacheItemPtr& entry);
    /// Removes the entry under `key`, when present.
    void RemoveObject(const std::string& key);
    /// Sets isImportant of the entry under `key`, when present.
    void SetCacheItemImportant(const std::string& key, bool important);

    /// Stores `answer` under the queue key, replacing.
    void AddRequest(const std::string& queueKey, ResponsePtr answer);
    /// The answer stored under the queue key, or null.
    ResponsePtr GetRequest(const std::string& queueKey) const;
    /// Builds the answer of a network response: parses `resources` into the store; with the request's
    /// cacheToDisk marks it for the cache file and its records important; stores it under the item's key.
    ResponsePtr CreateObjectHandler(JsonTable resources, const QueueItem& item);
    /// A stored answer for the request, or null: by its cacheObjectIDs, else by its queue key, else by its
    /// hit search (see the store's rules in the implementation).
    ResponsePtr GetCachedObjectHandler(const QueueItem& item);
    /// Every stored record of the criteria's type whose table form holds each expected string value, in
    /// store order.
    std::vector<RecordPtr> SearchCache(const Requests::CacheSearchCriteria& criteria) const;
    /// The same search as (store key, entry) pairs.
    std::vector<std::pair<std::string, CacheItemPtr>> SearchEntries(const Requests::CacheSearchCriteria& criteria) const;
    /// Keeps only the important entries, and only the answers that are important or marked for the file.
    void Clear();
    /// Empties both maps.
    void ClearAll();

    /// A temporary record: a new T initialised under a locally unique id and stored under it.
    template <class T>
    std::shared_ptr<T> CreateServerObject() {
        auto record = std::make_shared<T>();
        std::string id = NextTempId();
        record->Initialise(id);
        record->SetPopulated(true);
        SetObject(id, record);
        return record;
    }

    /// The record map (for the cache file and diagnostics).
    OrderedMap<CacheItemPtr>& CachedObjects() { return m_cachedObjects; }
    const OrderedMap<CacheItemPtr>& CachedObjects() const { return m_cachedObjects; }
    /// The answer map (for the cache file and diagnostics).
    OrderedMap<ResponsePtr>& RequestCache() { return m_requestCache; }
    const OrderedMap<ResponsePtr>& RequestCache() const { return m_requestCache; }
    /// Held while the cache file is written.
    std::mutex& CacheWriteLock() { return m_cacheWriteLock; }

    // ---- cache files (ServerCacheFile.cpp) ----
    static constexpr const char* SAVE_FILE = "nimbo_cache.txt";
    static constexpr const char* SAVE_CACHE_SERIALIZED = "nimbo_cache.dat";
    static constexpr const char* SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP = "nimbo_cache.dat.bz";
    static constexpr const char* SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP = "nimbo_cache.dat.gz";
    static constexpr const char* SAVE_BAKED_CACHE_SERIALIZED_RESOURCES = "nimbo_cache_serialized";
    static constexpr const char* BAKED_CACHE_SERIALIZED_RESOURCE = "Configs/nimbo_cache_serialized";
    static constexpr const char* BAKED_CACHE_JSON_RESOURCE = "Configs/nimbo_cache";
    static constexpr const char* DIFF_VERSIONS_RESOURCE = "Configs/Diffs/DiffVersions";
    static constexpr const char* DIFFS_FOLDER = "Configs/Diffs/";
    static constexpr const char* FILE_TO_LOAD = "FILE_TO_LOAD";
    static constexpr const char* SAVED_REQUEST = "saved_request_";

    /// The backend client whose queue saved requests go back to (null: they are not restored).
    void SetServer(Server* server) { m_server = server; }
    /// Reads the cache files (or the JSON cache when there is no binary one) into the store and the queue.
    void LoadCache();
    /// Renewal on a version change: with requests frozen, loads and applies `diffsToApplyForFrozen`;
    /// otherwise keeps the records of `objectTypesToKeep` from the old files, removes the local files, loads
    /// the shipped cache and puts the kept records back. Writes the cache at the end.
    void CleanAndLoadCache(const std::vector<std::string>& objectTypesToKeep,
                           const std::vector<std::string>& diffsToApplyForFrozen);
    /// Applies the shipped difference "Configs/Diffs/" + fileName to the store.
    void LoadAndApplyDiff(const std::string& fileName);
    /// Builds the record and its bytes on this (the main) thread and writes them; with `threaded` the file
    /// work runs on a detached worker under the write lock (the store must outlive it; nothing in this
    /// program passes true). Answers whether the write succeeded (true at once when threaded).
    bool WriteOutSerializeCache(bool threaded);
    /// The record to write: saved requests, marked answers and marked records (main thread).
    CacheSerializer BuildCacheRecord();
    /// Writes `framed` as the new ".gz1" in `dataPath` (see the file comment); false (logged) on failure.
    bool ProcessFileCacheWrite(const std::string& dataPath, const std::string& framed);
    /// Empties both maps and removes the local binary cache files ("nimbo_cache.txt" stays).
    void NukeLocalCache();
    /// Versions compare part by part as numbers; answers <0, 0, >0. A text that is not a version: nullopt.
    static std::optional<int> CompareVersions(const std::string& a, const std::string& b);

private:
    ResponsePtr AnswerFromObjectIDs(const QueueItem& item);
    ResponsePtr AnswerFromSearch(const QueueItem& item);
    std::string NextTempId();
    bool LoadCacheSerialized();
    void LoadCacheJSON();
    std::optional<CacheSerializer> ReadGenerations(const std::string& folder);
    void ApplyRecord(CacheSerializer& record);
    RecordPtr RecordFromTable(const JsonTable& table);

    OrderedMap<CacheItemPtr> m_cachedObjects;
    OrderedMap<ResponsePtr> m_requestCache;
    std::function<int64_t()> m_serverTimeOffset;
    std::mutex m_cacheWriteLock;
    uint64_t m_tempCounter = 0;
    Server* m_server = nullptr;
    int m_fileToLoad = 1;
};

}  // namespace ZDServer::Server
