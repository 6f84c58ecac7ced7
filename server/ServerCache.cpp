/*
 * Keeps records and answers in two maps and answers requests from them without the network. New
 * records enter through SetObject and SetCacheItem, which decide between the held copy and the new
 * one. A stored answer is looked for by record ids, then by queue key, then by a search over the
 * records; answers built from ids or a search are put back under the queue key. Answers and the
 * store share the same entry pointers, so an entry replaced in the store lives on in older answers
 * until they are refreshed.
 */
#include "server/ServerCache.h"

#include <algorithm>

#include "core/TimeUtils.h"

namespace ZDServer::Server {

ServerCache::ServerCache(std::function<int64_t()> serverTimeOffset) : m_serverTimeOffset(std::move(serverTimeOffset)) {}

int64_t ServerCache::GetServerTimeOffset() const { return m_serverTimeOffset ? m_serverTimeOffset() : 0; }

// With a device clock of 100000 and an offset of 2500 this gives 102500. Entry times do not use
// it: SetObject stamps them with the plain device clock.
int64_t ServerCache::GetAdjustedNow() const {
    return ZDCore::Utils::TimeUtils::GetEpochTimeMills() + GetServerTimeOffset();
}

CacheItemPtr ServerCache::GetObject(const std::string& key) const {
    if (key.empty()) return nullptr;
    const CacheItemPtr* entry = m_cachedObjects.Find(key);
    return entry ? *entry : nullptr;
}

// Null covers both a missing entry and an entry that holds no record.
RecordPtr ServerCache::GetRecord(const std::string& key) const {
    CacheItemPtr entry = GetObject(key);
    if (!entry || !entry->objectData) return nullptr;
    entry->objectData->Populate();
    return entry->objectData;
}

CacheItemPtr ServerCache::SetObject(const std::string& key, const RecordPtr& record) {
    auto entry = std::make_shared<CacheItem>(CacheItem{record, false, ZDCore::Utils::TimeUtils::GetEpochTimeMills()});
    SetCacheItem(key, entry);
    return entry;
}

void ServerCache::SetCacheItem(const std::string& key, const CacheItemPtr& entry) {
    if (!entry) return;
    CacheItemPtr* held = m_cachedObjects.Find(key);
    // A key with no entry, or with a null one, takes the new entry without comparing the records.
    if (!held || !*held) {
        m_cachedObjects.Set(key, entry);
        return;
    }
    // Swapping the pointer leaves the old entry object untouched, so answers that hold it still
    // see the old record. The importance flag is copied from the held entry and overwrites
    // whatever the new one carried.
    if (entry->objectData && entry->objectData->IsNewer((*held)->objectData.get())) {
        entry->isImportant = (*held)->isImportant;
        *held = entry;
    } else {
        (*held)->createdTime = entry->createdTime;
    }
}

void ServerCache::RemoveObject(const std::string& key) { m_cachedObjects.Erase(key); }

void ServerCache::SetCacheItemImportant(const std::string& key, bool important) {
    if (CacheItemPtr entry = GetObject(key)) entry->isImportant = important;
}

void ServerCache::AddRequest(const std::string& queueKey, ResponsePtr answer) {
    // A null answer is ignored too; it does not clear what is stored under the key.
    if (queueKey.empty() || !answer) return;  // no key: the request cannot be found again anyway
    m_requestCache.Set(queueKey, std::move(answer));
}

ResponsePtr ServerCache::GetRequest(const std::string& queueKey) const {
    const ResponsePtr* answer = m_requestCache.Find(queueKey);
    return answer ? *answer : nullptr;
}

ResponsePtr ServerCache::CreateObjectHandler(JsonTable resources, const QueueItem& item) {
    auto answer = std::make_shared<ResponseObjectHandler>(std::move(resources), this);
    if (item.request.cacheToDisk) answer->SetWriteToDisk(true);
    // With an empty cache key nothing is stored, yet the caller still gets the answer.
    AddRequest(item.cacheKey, answer);
    return answer;
}

// A stored answer, first match wins: (1) the records named by cacheObjectIDs with their dependencies,
// (2) the answer stored under the queue key (refreshed to the store's current entries), either of them
// extended by the hit search when it is meant for answers too; else (3) the records the searches find.
ResponsePtr ServerCache::GetCachedObjectHandler(const QueueItem& item) {
    const Requests::Request& request = item.request;
    ResponsePtr answer = AnswerFromObjectIDs(item);
    if (!answer) {
        answer = GetRequest(item.cacheKey);
        if (answer) {
            // SetCacheItem may have replaced entries since this answer was stored, so its fallback
            // map is pointed at the current ones. Ids gone from the store keep the entry the
            // answer already holds.
            for (const auto& id : answer->m_hitObjectIDs)
                if (CacheItemPtr entry = GetObject(id)) answer->m_cacheFallback.Set(id, entry);
            for (const auto& id : answer->m_helperObjectIDs)
                if (CacheItemPtr entry = GetObject(id)) answer->m_cacheFallback.Set(id, entry);
        }
    }
    if (answer) {
        if (request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse)
            answer->SearchCache(request.hitCacheSearch, request.helperCacheSearch);
        return answer;
    }
    return AnswerFromSearch(item);
}

ResponsePtr ServerCache::AnswerFromObjectIDs(const QueueItem& item) {
    const Requests::Request& request = item.request;
    if (!request.cacheObjectIDs) return nullptr;
    const auto& ids = *request.cacheObjectIDs;
    // One missing id rules this way out, and GetCachedObjectHandler goes on to the queue key. A
    // list that is present but empty passes and gives an answer without records.
    for (const auto& id : ids)
        if (!GetObject(id)) return nullptr;
    auto answer = std::make_shared<ResponseObjectHandler>(this);
    // The answer counts as old as its oldest record: with now 1000, a hit updated at 800 and a
    // dependency at 650, the creation time is 650.
    int64_t created = GetAdjustedNow();
    for (const auto& id : ids) {
        CacheItemPtr entry = GetObject(id);
        RecordPtr record = entry->objectData;
        if (!record) return nullptr;
        record->Populate();
        answer->AddHit(id, entry);
        created = std::min(created, record->updatedOn);
        for (const auto& dependency : record->GetCacheDependecies()) {
            CacheItemPtr dependencyEntry = GetObject(dependency);
            if (!dependencyEntry || !dependencyEntry->objectData) {
                // A missing dependency either voids the whole answer or is left out, depending on
                // the request.
                if (request.requireCacheDependencies) return nullptr;
                continue;
            }
            dependencyEntry->objectData->Populate();
            answer->AddHelper(dependency, dependencyEntry);
            created = std::min(created, dependencyEntry->objectData->updatedOn);
        }
    }
    answer->m_order = ids;
    answer->m_creationTime = created;
    AddRequest(item.cacheKey, answer);
    return answer;
}

ResponsePtr ServerCache::AnswerFromSearch(const QueueItem& item) {
    const Requests::Request& request = item.request;
    if (!request.hitCacheSearch) return nullptr;
    auto hits = SearchEntries(*request.hitCacheSearch);
    if (hits.empty()) return nullptr;
    auto answer = std::make_shared<ResponseObjectHandler>(this);
    int64_t created = GetAdjustedNow();
    // SearchEntries passes over entries without a record, which is why objectData is used here
    // unchecked.
    for (const auto& [id, entry] : hits) {
        answer->AddHit(id, entry);
        answer->m_order.push_back(id);
        created = std::min(created, entry->objectData->updatedOn);
    }
    if (request.helperCacheSearch) {
        for (const auto& criteria : *request.helperCacheSearch) {
            for (const auto& [id, entry] : SearchEntries(criteria)) {
                answer->AddHelper(id, entry);
                created = std::min(created, entry->objectData->updatedOn);
            }
        }
    }
    answer->m_creationTime = created;
    AddRequest(item.cacheKey, answer);
    return answer;
}

std::vector<std::pair<std::string, CacheItemPtr>> ServerCache::SearchEntries(
    const Requests::CacheSearchCriteria& criteria) const {
    std::vector<std::pair<std::string, CacheItemPtr>> found;
    for (const auto& [key, entry] : m_cachedObjects) {
        if (!entry || !entry->objectData || !criteria.MatchesType(*entry->objectData)) continue;
        bool matches = true;
        for (const auto& [field, expected] : criteria.fieldData) {
            JsonValue value = entry->objectData->GetMappedValue(field);
            // Only string values can match: an expected "5" does not match the number 5. Criteria
            // without fields match every record of the type.
            if (!value.IsString() || value.AsString() != expected) {
                matches = false;
                break;
            }
        }
        if (matches) found.emplace_back(key, entry);
    }
    return found;
}

std::vector<RecordPtr> ServerCache::SearchCache(const Requests::CacheSearchCriteria& criteria) const {
    std::vector<RecordPtr> records;
    for (auto& [key, entry] : SearchEntries(criteria)) records.push_back(entry->objectData);
    return records;
}

void ServerCache::Clear() {
    // Erase returns the following position, so the loop steps forward itself only when it keeps an
    // entry. Null entries are erased as well.
    for (auto it = m_cachedObjects.begin(); it != m_cachedObjects.end();)
        it = (it->second && it->second->isImportant) ? std::next(it) : m_cachedObjects.Erase(it);
    for (auto it = m_requestCache.begin(); it != m_requestCache.end();)
        it = (it->second && (it->second->m_important || it->second->m_writeToDisk)) ? std::next(it)
                                                                                   : m_requestCache.Erase(it);
}

void ServerCache::ClearAll() {
    m_cachedObjects.Clear();
    m_requestCache.Clear();
}

// The counter separates ids made in the same millisecond: at time 5000 the first two calls give
// "temp_5000_1" and "temp_5000_2".
std::string ServerCache::NextTempId() {
    return "temp_" + std::to_string(ZDCore::Utils::TimeUtils::GetEpochTimeMills()) + "_" +
           std::to_string(++m_tempCounter);
}

}  // namespace ZDServer::Server
