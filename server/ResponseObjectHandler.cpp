/*
 * Turns one decoded answer table into shared records and then serves them by id. The constructor
 * normalises the table, makes a record for each hit and helper whose type is registered, hands it
 * to the store and keeps the returned entry in m_cacheFallback. Readers check the id sets first
 * and then go through Resolve, which prefers the store's entry to the answer's own. m_order holds
 * ids in answer order and may contain ids with no record, while m_hitObjectIDs names the hits
 * backed by an entry. SearchCache and RemoveDeletedHits edit these lists later.
 */
#include "server/ResponseObjectHandler.h"

#include <algorithm>

#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"

namespace ZDServer::Server {

const std::vector<std::string> ResponseObjectHandler::MANDATORY_PROPERTIES = {"hits", "order"};
const std::vector<std::string> ResponseObjectHandler::STANDARD_PROPERTIES = {"hits", "order", "helper_objects",
                                                                             "creation_key", "extra_data"};

namespace {

bool IsStandardProperty(const std::string& key) {
    const auto& standard = ResponseObjectHandler::STANDARD_PROPERTIES;
    return std::find(standard.begin(), standard.end(), key) != standard.end();
}

// Ids may arrive as numbers; they are used as their text.
bool IdText(const JsonValue& value, std::string& out) {
    // A table or a list is refused as an id, so such an entry in "order" is skipped.
    return Requests::detail::ReadScalar(value, out) && !value.IsTable() && !value.IsList();
}

// Replaces a missing member, or one of another type, with an empty table. Normalise calls it again
// after each change to the parent instead of holding on to the reference.
JsonTable& TableMember(JsonTable& table, const char* key) {
    JsonValue* v = table.Find(key);
    if (!v || !v->IsTable()) return table.Set(key, JsonValue::MakeTable()).AsTable();
    return v->AsTable();
}

JsonList& ListMember(JsonTable& table, const char* key) {
    JsonValue* v = table.Find(key);
    if (!v || !v->IsList()) return table.Set(key, JsonValue::MakeList()).AsList();
    return v->AsList();
}

// Makes the record of a table's "object_type" and fills it from the table (moved in); null when the type
// is not registered.
RecordPtr MakeRecord(JsonTable&& table) {
    RecordPtr record = Requests::ServerObjectFactory::CreateInstance(table.GetString("object_type"));
    // The table is consumed only when its type is registered; otherwise the caller's value stays
    // as it was.
    if (record) record->ParseResponse(std::make_shared<const JsonTable>(std::move(table)), true);
    return record;
}

}  // namespace

ResponseObjectHandler::ResponseObjectHandler(ServerCache* cache) : m_cache(cache) {
    m_creationTime = cache ? cache->GetAdjustedNow() : 0;
}

void ResponseObjectHandler::Normalise(JsonTable& resources) {
    // "hits" and "order" plus one further key pass untouched. A table with all five standard keys
    // fails the size test but comes out unchanged, since its parts exist and no key has to move.
    bool standard = resources.size() <= 3 && resources.Contains("hits") && resources.Contains("order");
    if (standard) return;
    TableMember(resources, "hits");
    ListMember(resources, "order");
    TableMember(resources, "helper_objects");
    if (const JsonValue* idValue = resources.Find("object_id")) {
        std::string id;
        // An id that equals a standard key, such as "order", is not taken as a hit, because the
        // removal below would then drop that part of the table.
        if (IdText(*idValue, id) && !IsStandardProperty(id)) {
            JsonValue hit;
            if (JsonValue* v = resources.Find(id)) hit = std::move(*v);
            resources.Remove(id);
            TableMember(resources, "hits").Set(id, std::move(hit));
            ListMember(resources, "order").push_back(JsonValue(id));
        }
    }
    // The keys are collected first because removing members while walking the same table would
    // disturb the loop. "object_id" itself is moved too; being a plain value, it is skipped when
    // the helpers are read.
    std::vector<std::string> moved;
    for (const auto& [key, value] : resources)
        if (!IsStandardProperty(key)) moved.push_back(key);
    for (const auto& key : moved) {
        // The value is moved out before the removal, which would destroy it.
        JsonValue value = std::move(*resources.Find(key));
        resources.Remove(key);
        TableMember(resources, "helper_objects").Set(key, std::move(value));
    }
}

ResponseObjectHandler::ResponseObjectHandler(JsonTable resources, ServerCache* cache) : ResponseObjectHandler(cache) {
    // Normalising adds an empty order; a table that came without one still lists its hits in their own order.
    const JsonValue* givenOrder = resources.Find("order");
    bool hasOrder = givenOrder && givenOrder->IsList();
    Normalise(resources);
    if (const JsonValue* key = resources.Find("creation_key")) Requests::detail::ReadScalar(*key, m_creationKey);

    // Hits, in answer order (the keys of "hits" when there is no order list).
    JsonTable* hits = resources.Find("hits") ? resources.Find("hits")->TryTable() : nullptr;
    std::vector<std::string> order;
    if (const JsonValue* list = resources.Find("order"); hasOrder && list && list->IsList()) {
        for (const auto& v : list->AsList()) {
            std::string id;
            if (IdText(v, id)) order.push_back(std::move(id));
        }
    } else if (hits) {
        for (const auto& [id, value] : *hits) order.push_back(id);
    }
    m_order.reserve(order.size());
    // An id is appended to m_order whether or not it yields a record, so positions match the
    // answer. For the order a, b, a with two valid hits, m_order has three ids and m_hitObjectIDs
    // two.
    for (auto& id : order) {
        if (hits) {
            JsonValue* hit = hits->Find(id);
            if (hit && hit->IsTable()) {
                if (RecordPtr record = MakeRecord(std::move(hit->AsTable()))) {
                    *hit = JsonValue();  // taken: a repeated id does not make a second record
                    m_hitObjectIDs.Add(id);
                    // The entry returned by the store is kept here, so the answer shares the
                    // record's ownership. Without a store the answer makes an entry of its own.
                    m_cacheFallback.Set(id, cache ? cache->SetObject(id, record)
                                                  : std::make_shared<CacheItem>(CacheItem{record, false, 0}));
                }
            }
        }
        m_order.push_back(std::move(id));
    }

    // Helper objects. The settings answer carries its document as the helper "settings".
    if (JsonValue* helpersValue = resources.Find("helper_objects"); helpersValue && helpersValue->IsTable()) {
        JsonTable& helpers = helpersValue->AsTable();
        if (JsonValue* settings = helpers.Find("settings"); settings && settings->IsTable()) {
            // Both fields must be set before MakeRecord, which picks the record class from
            // "object_type".
            settings->AsTable().Set("object_type", "game");
            settings->AsTable().Set("object_id", "settings");
        }
        for (std::size_t i = 0; i < helpers.size(); ++i) {
            JsonValue& value = helpers.ValueAt(i);
            if (!value.IsTable()) continue;
            const std::string& key = helpers.KeyAt(i);
            RecordPtr record = MakeRecord(std::move(value.AsTable()));
            if (!record) continue;
            m_helperObjectIDs.Add(key);
            m_cacheFallback.Set(key, cache ? cache->SetObject(key, record)
                                           : std::make_shared<CacheItem>(CacheItem{record, false, 0}));
        }
    }

    // Read after the top-level "creation_key", so a key given here takes its place.
    if (const JsonTable* extra = resources.GetTable("extra_data"))
        if (const JsonValue* key = extra->Find("creation_key")) Requests::detail::ReadScalar(*key, m_creationKey);
}

// The store comes first so that readers see a newer record that replaced the one from this answer.
// The answer's own entry serves when the store has no entry for the id or the entry has no record.
RecordPtr ResponseObjectHandler::Resolve(const std::string& id) const {
    RecordPtr record;
    if (m_cache)
        if (CacheItemPtr entry = m_cache->GetObject(id)) record = entry->objectData;
    if (!record)
        if (const CacheItemPtr* own = m_cacheFallback.Find(id); own && *own) record = (*own)->objectData;
    if (record) record->Populate();
    return record;
}

// Unlike Resolve, there is no fallback to the answer's own entry, so the typed helper readers see
// store records alone.
RecordPtr ResponseObjectHandler::StoredRecord(const std::string& id) const {
    return m_cache ? m_cache->GetRecord(id) : nullptr;
}

RecordPtr ResponseObjectHandler::GetHit(const std::string& key) const {
    return m_hitObjectIDs.Contains(key) ? Resolve(key) : nullptr;
}

RecordPtr ResponseObjectHandler::GetHitFromIndex(int idx) const {
    if (idx < 0 || idx >= static_cast<int>(m_order.size())) return nullptr;
    return GetHit(m_order[idx]);
}

RecordPtr ResponseObjectHandler::GetHelperObject(const std::string& key) const {
    return m_helperObjectIDs.Contains(key) ? Resolve(key) : nullptr;
}

RecordPtr ResponseObjectHandler::GetCacheFallbackObject(const std::string& key) const {
    // Reads the answer's own entry directly, without asking the store and without populating the
    // record.
    const CacheItemPtr* own = m_cacheFallback.Find(key);
    return own && *own ? (*own)->objectData : nullptr;
}

void ResponseObjectHandler::SetWriteToDisk(bool flag) {
    m_writeToDisk = flag;
    // The store entries take the flag of whichever setter ran last, this one or SetImportant.
    SetObjectsAsImportant(flag);
}

void ResponseObjectHandler::SetImportant(bool flag) {
    m_important = flag;
    SetObjectsAsImportant(flag);
}

void ResponseObjectHandler::SetObjectsAsImportant(bool flag) {
    if (!m_cache) return;
    for (const auto& id : m_hitObjectIDs) m_cache->SetCacheItemImportant(id, flag);
    for (const auto& id : m_helperObjectIDs) m_cache->SetCacheItemImportant(id, flag);
}

// Leaves m_order alone; the caller must place the id there, as SearchCache does. Until then GetHit
// finds the record but GetHitFromIndex does not.
void ResponseObjectHandler::AddHit(const std::string& id, const CacheItemPtr& entry) {
    m_hitObjectIDs.Add(id);
    m_cacheFallback.Set(id, entry);
}

void ResponseObjectHandler::AddHelper(const std::string& id, const CacheItemPtr& entry) {
    m_helperObjectIDs.Add(id);
    m_cacheFallback.Set(id, entry);
}

void ResponseObjectHandler::SearchCache(const std::optional<Requests::CacheSearchCriteria>& hit,
                                        const std::optional<std::vector<Requests::CacheSearchCriteria>>& helpers) {
    if (!m_cache) return;
    if (hit) {
        std::vector<std::pair<std::string, CacheItemPtr>> found = m_cache->SearchEntries(*hit);
        // Search results a, b become b, a here. They are gathered in front and inserted in one
        // step, so an order of x ends as b, a, x.
        std::reverse(found.begin(), found.end());
        std::vector<std::string> front;
        for (const auto& [id, entry] : found) {
            // An id that is already a hit keeps its place and its entry, and a result that the
            // store no longer returns by id is left out.
            if (m_hitObjectIDs.Contains(id) || !m_cache->GetObject(id)) continue;
            AddHit(id, entry);
            front.push_back(id);
        }
        m_order.insert(m_order.begin(), front.begin(), front.end());
    }
    if (helpers) {
        for (const auto& criteria : *helpers)
            for (const auto& [id, entry] : m_cache->SearchEntries(criteria)) AddHelper(id, entry);
    }
    // Temporary records that have left the store no longer belong to the answer.
    std::vector<std::string> kept;
    kept.reserve(m_order.size());
    for (const auto& id : m_order) {
        const CacheItemPtr* own = m_cacheFallback.Find(id);
        // Just a temporary record can count as gone. An id without a record, or with a lasting
        // record that the store dropped, is kept because the answer's own entry still backs it.
        bool goneTemp = own && *own && (*own)->objectData && (*own)->objectData->isTempObject &&
                        !m_cache->GetObject(id);
        if (!goneTemp) kept.push_back(id);
    }
    if (kept.size() != m_hitObjectIDs.size()) m_order = std::move(kept);
}

void ResponseObjectHandler::RemoveDeletedHits() {
    std::vector<std::string> kept;
    for (const auto& id : m_order) {
        // GetHit asks the store first, so a deletion that reached the store after this answer was
        // built counts as well. Ids without a record give null and stay in the order.
        RecordPtr record = GetHit(id);
        if (record && record->deletedOn != 0) {
            m_hitObjectIDs.Remove(id);
            continue;
        }
        kept.push_back(id);
    }
    m_order = std::move(kept);
}

}  // namespace ZDServer::Server
