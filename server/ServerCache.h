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
// The cache file (reading and writing both maps to disk) builds on this class; its state is kept here so
// the file code can reach it.
//
// Ownership: owned by the backend client (Server) for the process; owns the entries and answers, whose
// records are shared with every answer and consumer. Main thread only, except the cache-file write lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/OrderedMap.h"
#include "server/QueueItem.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerObjectFactory.h"

namespace ZDServer::Server {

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

private:
    ResponsePtr AnswerFromObjectIDs(const QueueItem& item);
    ResponsePtr AnswerFromSearch(const QueueItem& item);
    std::string NextTempId();

    OrderedMap<CacheItemPtr> m_cachedObjects;
    OrderedMap<ResponsePtr> m_requestCache;
    std::function<int64_t()> m_serverTimeOffset;
    std::mutex m_cacheWriteLock;
    uint64_t m_tempCounter = 0;
};

}  // namespace ZDServer::Server
