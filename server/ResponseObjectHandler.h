#pragma once
// One backend answer as records: the hits in answer order, the helper objects, and the creation key.
//
// Built from an answer's resource table {"hits": {id: object}, "order": [id], "helper_objects": {key:
// object}, "creation_key": text, "extra_data": table}. A table that is not in that form (more than three
// keys, or no "hits" or "order") is normalised first: missing parts are added empty; when it has
// "object_id", the member named by that id becomes the one hit; every other non-standard key moves into
// "helper_objects". A table without an "order" list takes the keys of "hits" in their order. Hits and helpers whose "object_type" is registered become records in the store (the
// store rule decides whether they replace what it holds); the answer remembers the entries it was built
// with, so it keeps those records alive even after the store replaced them.
//
// A helper named "settings" is the settings document: it becomes the "game" record with id "settings".
//
// Readers resolve an id through the store's current entry first, then the answer's own entry, and fill a
// record that is not yet populated.
//
// Ownership: shared (std::shared_ptr) by the answer store and the callers; holds shared records and a
// pointer to the store that outlives it (the store lives for the process). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Json.h"
#include "server/OrderedMap.h"
#include "server/Request.h"
#include "server/ServerObjectDocument.h"

namespace ZDServer::Server {

class ServerCache;
struct CacheItem;

using Requests::JsonList;
using Requests::JsonTable;
using Requests::JsonValue;
using Requests::ServerObjectDocument;
/// A shared record.
using RecordPtr = std::shared_ptr<ServerObjectDocument>;
/// A shared store entry.
using CacheItemPtr = std::shared_ptr<CacheItem>;

/// One answer. The m_ fields are public because the record store and the cache file build and restore
/// answers field by field; everyone else uses the readers.
class ResponseObjectHandler {
public:
    /// Keys every resource table must have to count as standard.
    static const std::vector<std::string> MANDATORY_PROPERTIES;
    /// The keys of a standard resource table.
    static const std::vector<std::string> STANDARD_PROPERTIES;

    /// An empty answer over `cache` (stored answers are filled in by the store). Creation time = now.
    explicit ResponseObjectHandler(ServerCache* cache);
    /// Builds the answer from a resource table (normalised and parsed into the store as described above).
    ResponseObjectHandler(JsonTable resources, ServerCache* cache);

    /// Hit ids in answer order (including ids that did not become records).
    const std::vector<std::string>& GetOrder() const { return m_order; }
    /// Length of the order.
    int GetNumHits() const { return static_cast<int>(m_order.size()); }
    /// Number of hits that became records.
    int GetNumHitIDs() const { return static_cast<int>(m_hitObjectIDs.size()); }
    /// The hit record for `key`, or null.
    RecordPtr GetHit(const std::string& key) const;
    /// The hit as T (null unless the record is a T or derives from it).
    template <class T>
    std::shared_ptr<T> GetHit(const std::string& key) const {
        return std::dynamic_pointer_cast<T>(GetHit(key));
    }
    /// GetHit of the id at position `idx` of the order; null outside it.
    RecordPtr GetHitFromIndex(int idx) const;
    template <class T>
    std::shared_ptr<T> GetHitFromIndex(int idx) const {
        return std::dynamic_pointer_cast<T>(GetHitFromIndex(idx));
    }
    /// The helper record for `key`, or null.
    RecordPtr GetHelperObject(const std::string& key) const;
    template <class T>
    std::shared_ptr<T> GetHelperObject(const std::string& key) const {
        return std::dynamic_pointer_cast<T>(GetHelperObject(key));
    }
    /// The first helper (in the order helper ids were added) whose stored record is a T or derives from
    /// it; ids not in the store are skipped. Null when none.
    template <class T>
    std::shared_ptr<T> GetHelperObject() const {
        for (const auto& id : m_helperObjectIDs)
            if (auto t = std::dynamic_pointer_cast<T>(StoredRecord(id))) return t;
        return nullptr;
    }
    /// Every helper whose stored record is a T or derives from it, in helper order.
    template <class T>
    std::vector<std::shared_ptr<T>> GetHelperObjects() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& id : m_helperObjectIDs)
            if (auto t = std::dynamic_pointer_cast<T>(StoredRecord(id))) out.push_back(std::move(t));
        return out;
    }
    /// Map id → record of the helpers whose stored record is exactly a T.
    template <class T>
    std::map<std::string, std::shared_ptr<T>> GetHelperObjectsDictionary() const {
        std::map<std::string, std::shared_ptr<T>> out;
        for (const auto& id : m_helperObjectIDs) {
            RecordPtr r = StoredRecord(id);
            if (!r) continue;
            const ServerObjectDocument& record = *r;
            if (typeid(record) == typeid(T)) out.emplace(id, std::static_pointer_cast<T>(r));
        }
        return out;
    }
    /// The record this answer was built with for `key`, or null.
    RecordPtr GetCacheFallbackObject(const std::string& key) const;
    /// Server-adjusted epoch ms when the answer was made.
    int64_t GetCreationTime() const { return m_creationTime; }
    /// The creation key of the answer ("" when none).
    const std::string& GetCreationKey() const { return m_creationKey; }
    /// The first id of the order ("" for an empty order).
    std::string GetObjectId() const { return m_order.empty() ? std::string() : m_order.front(); }

    /// Sets the cache-file flag and the importance of the answer's records.
    void SetWriteToDisk(bool flag);
    /// Sets the importance flag and the importance of the answer's records.
    void SetImportant(bool flag);
    /// Sets isImportant of every store entry named by the hit and helper ids (ids not stored are skipped).
    void SetObjectsAsImportant(bool flag);
    /// Adds stored records to this answer: `hit` results in front of the order, `helpers` results as
    /// helpers; then drops temporary hits that left the store.
    void SearchCache(const std::optional<Requests::CacheSearchCriteria>& hit,
                     const std::optional<std::vector<Requests::CacheSearchCriteria>>& helpers);
    /// Removes from the order and the hit ids every hit whose "deleted_on" is not 0.
    void RemoveDeletedHits();

    /// Adds `id` as a hit backed by `entry` (the store and the cache file use this).
    void AddHit(const std::string& id, const CacheItemPtr& entry);
    /// Adds `id` as a helper backed by `entry`.
    void AddHelper(const std::string& id, const CacheItemPtr& entry);

    int64_t m_creationTime = 0;
    std::string m_creationKey;
    std::vector<std::string> m_order;
    std::vector<std::string> m_serializableHitObjectIDs;     ///< cache-file copy of the hit ids
    std::vector<std::string> m_serializableHelperObjectIDs;  ///< cache-file copy of the helper ids
    OrderedSet m_hitObjectIDs;
    OrderedSet m_helperObjectIDs;
    ServerCache* m_cache = nullptr;
    bool m_writeToDisk = false;
    bool m_important = false;
    OrderedMap<CacheItemPtr> m_cacheFallback;

private:
    /// Store entry, else own entry; populated on the way.
    RecordPtr Resolve(const std::string& id) const;
    /// The store's record for `id` (populated), or null.
    RecordPtr StoredRecord(const std::string& id) const;
    static void Normalise(JsonTable& resources);
};

}  // namespace ZDServer::Server
