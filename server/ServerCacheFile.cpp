// The cache files of the record store: reading at start-up with its fallbacks, renewal on a version
// change, the shipped differences, and the crash-safe write. File layout in ServerCache.h.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/Debugger.h"
#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "core/TimeUtils.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "server/Server.h"
#include "server/ServerCache.h"

namespace ZDServer::Server {

using ZDCore::Debugger;
using ZDCore::Subsystem;

namespace {

// An empty folder gives the bare name, without a leading slash that would point at the file system
// root.
std::string PathIn(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

bool Exists(const std::string& path) { return ZDCore::Utils::DurableFile::Exists(path); }

std::optional<std::string> ReadFile(const std::string& path) { return ZDCore::Utils::DurableFile::Read(path); }

// The error code overload does not throw on a file system error, and the result is dropped, so
// removing an absent file is harmless.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Gz(1) gives "nimbo_cache.dat.gz1".
std::string Gz(int generation) {
    return std::string(ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP) + std::to_string(generation);
}

// The n of "saved_request_n", or -1 for a key of another form.
long long SavedRequestNumber(const std::string& key) {
    const std::string prefix = ServerCache::SAVED_REQUEST;
    // At most 18 digits are accepted, so the sum below cannot overflow a 64-bit number. The bare
    // prefix without digits is refused too.
    if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size() || key.size() > prefix.size() + 18) return -1;
    long long n = 0;
    for (size_t i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        // For "saved_request_12" n goes from 0 to 1 and then to 12.
        n = n * 10 + (key[i] - '0');
    }
    return n;
}

}  // namespace

// ---- reading ----

void ServerCache::LoadCache() {
    const std::string folder = Engine::Application::PersistentDataPath();
    // The JSON cache is used only when there is neither a local binary file nor a shipped framed
    // one. A single local file of any generation or older name is enough to take the binary way.
    const bool anyLocal = Exists(PathIn(folder, SAVE_CACHE_SERIALIZED)) ||
                          Exists(PathIn(folder, SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP)) ||
                          Exists(PathIn(folder, Gz(1))) || Exists(PathIn(folder, Gz(2)));
    if (!anyLocal && !Engine::Resources::LoadText(BAKED_CACHE_SERIALIZED_RESOURCE)) {
        LoadCacheJSON();
        return;
    }
    if (!LoadCacheSerialized()) {
        // A local file that does not decode: start again from what the app ships.
        NukeLocalCache();
        // With the local files gone, the second pass reads the shipped cache, or the JSON one when
        // no framed cache is shipped. It ends there, because LoadCacheSerialized answers false
        // only after trying a local file.
        LoadCache();
    }
}

std::optional<CacheSerializer> ServerCache::ReadGenerations(const std::string& folder) {
    int generation = m_fileToLoad;
    const int requested = Engine::Preferences::GetInt(FILE_TO_LOAD, -1);
    // The preference works once: it is set back to -1, meaning no request, before the file is
    // read, so a generation that fails to load is not asked for again at the next start.
    if (requested != -1) {
        generation = requested;
        Engine::Preferences::SetInt(FILE_TO_LOAD, -1);
    }
    // Two rounds cover both generations. A file that is absent moves on silently, while one that
    // is present but does not decode is logged first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::optional<std::string> file = ReadFile(PathIn(folder, Gz(generation)))) {
            if (std::optional<std::string> bytes = CacheSerializer::Unframe(*file)) {
                // The record is new in each round, so whatever a damaged file filled in before
                // failing does not mix with the other generation.
                CacheSerializer record;
                if (CacheSerializer::Deserialize(*bytes, record)) return record;
            }
            Debugger::Warning("cache file " + Gz(generation) + " is damaged; trying the other generation",
                              Subsystem::Server);
        }
        // The other generation (a damaged ".gz1" falls back to ".gz2" and the other way round).
        generation = generation == 1 ? 2 : 1;
        // The member follows the switch: when 1 fails and 2 loads, it stays at 2, and
        // CleanAndLoadCache then reads its kept records from generation 2.
        m_fileToLoad = generation;
    }
    return std::nullopt;
}

// False only when a local file was chosen and did not decode.
bool ServerCache::LoadCacheSerialized() {
    const std::string folder = Engine::Application::PersistentDataPath();
    std::optional<CacheSerializer> record;
    // Remembers that a local file was read or at least present, which separates a damaged local
    // cache from having none.
    bool localTried = false;
    if (Exists(PathIn(folder, Gz(1))) || Exists(PathIn(folder, Gz(2)))) {
        localTried = true;
        record = ReadGenerations(folder);
    }
    // The flag tells whether the file is framed; the plain ".dat" holds the serialized bytes
    // directly. These files are read only if no generation gave a record, and the first one that
    // decodes ends the search.
    const std::pair<const char*, bool> olderFiles[] = {{SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP, true},
                                                       {SAVE_CACHE_SERIALIZED, false}};
    for (const auto& [name, framed] : olderFiles) {
        if (record) break;
        std::optional<std::string> file = ReadFile(PathIn(folder, name));
        if (!file) continue;
        localTried = true;
        std::optional<std::string> bytes = framed ? CacheSerializer::Unframe(*file) : file;
        CacheSerializer decoded;
        // Decoding goes into a separate object that is moved over only on success, so a half-read
        // file never counts as a record.
        if (bytes && CacheSerializer::Deserialize(*bytes, decoded)) record = std::move(decoded);
    }
    // This false makes LoadCache remove the local files and start again. The shipped cache is not
    // read here, since the damaged files would still be in place at the next start.
    if (!record && localTried) return false;
    if (!record) {
        std::optional<std::string> shipped = Engine::Resources::LoadText(BAKED_CACHE_SERIALIZED_RESOURCE);
        std::optional<std::string> bytes = shipped ? CacheSerializer::Unframe(*shipped) : std::nullopt;
        CacheSerializer decoded;
        if (!bytes || !CacheSerializer::Deserialize(*bytes, decoded)) {
            Debugger::Warning("the shipped cache does not decode; starting with an empty store", Subsystem::Server);
            // True although nothing was loaded: false would send LoadCache back to the same
            // shipped data without end.
            return true;
        }
        record = std::move(decoded);
    }
    ApplyRecord(*record);
    return true;
}

// The three parts depend on their order. Records go in first, because the answers at the end look
// up their ids in the store and would find no entries otherwise.
void ServerCache::ApplyRecord(CacheSerializer& record) {
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    for (auto& [id, object] : record.cacheObjects) {
        if (!object) continue;
        object->SetWriteToDisk(true);
        // Set is called directly, without the store rule, so a loaded record takes the place of
        // one already held, newer or not. The entry time is the time of loading, as the file's
        // records come without one here.
        m_cachedObjects.Set(id, std::make_shared<CacheItem>(CacheItem{object, false, now}));
    }
    // Saved requests go back in the order they were queued: by the number of their key, not the key's text
    // (which would put "saved_request_10" before "saved_request_2").
    std::stable_sort(record.localCache.begin(), record.localCache.end(), [](const auto& a, const auto& b) {
        // Keys of another form count as -1 and come first; the stable sort keeps them in file
        // order among themselves.
        return SavedRequestNumber(a.first) < SavedRequestNumber(b.first);
    });
    for (auto& [key, request] : record.localCache) {
        // Without this mark BuildCacheRecord would leave the request out of the next file, and a
        // second restart before it was sent would lose it.
        request.retryRequestFromDisk = true;
        if (m_server) m_server->QueueRequest(std::move(request), "", {}, {}, {}, 0, -1.f);
    }
    for (auto& [key, saved] : record.cacheRequests) {
        auto answer = std::make_shared<ResponseObjectHandler>(this);
        answer->m_creationTime = saved.creationTime;
        answer->m_creationKey = saved.creationKey.value_or("");
        answer->m_order = std::move(saved.order);
        // An id whose record is not in the store is kept as a bare id. GetCachedObjectHandler
        // looks the ids up again later and fills in the entry if the record has arrived by then.
        for (const auto& id : saved.hitIDs) {
            if (CacheItemPtr entry = GetObject(id))
                answer->AddHit(id, entry);
            else
                answer->m_hitObjectIDs.Add(id);
        }
        for (const auto& id : saved.helperIDs) {
            if (CacheItemPtr entry = GetObject(id))
                answer->AddHelper(id, entry);
            else
                answer->m_helperObjectIDs.Add(id);
        }
        // The mark puts the answer into the next file again and also lets it survive Clear.
        answer->m_writeToDisk = true;
        answer->SetObjectsAsImportant(true);
        AddRequest(key, answer);
    }
}

// Gives null when "object_type" is missing or not a string, or when the factory makes no record
// for it; callers skip such an object and go on. The disk mark is needed because BuildCacheRecord
// writes only marked records.
RecordPtr ServerCache::RecordFromTable(const JsonTable& table) {
    const JsonValue* type = table.Find("object_type");
    if (!type || !type->IsString()) return nullptr;
    RecordPtr record = Requests::ServerObjectFactory::CreateInstance(type->AsString());
    if (!record) return nullptr;
    record->ParseResponse(table, true);
    record->SetWriteToDisk(true);
    return record;
}

void ServerCache::LoadCacheJSON() {
    const std::string path = PathIn(Engine::Application::PersistentDataPath(), SAVE_FILE);
    // The choice depends on whether the local file exists, not on its content: the shipped JSON is
    // not tried after a local file that is empty or does not parse.
    std::optional<std::string> text = Exists(path) ? ReadFile(path) : Engine::Resources::LoadText(BAKED_CACHE_JSON_RESOURCE);
    if (!text || text->empty()) return;
    bool ok = false;
    JsonValue root = ZDCore::Utils::JsonSerializer::JsonDecode(*text, ok);
    const JsonTable* table = ok ? root.TryTable() : nullptr;
    if (!table) return;
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    if (const JsonTable* objects = table->GetTable("cached_objects")) {
        for (const auto& [id, value] : *objects) {
            const JsonTable* object = value.TryTable();
            // Unlike ApplyRecord, an id that is already in the store keeps its entry.
            if (!object || GetObject(id)) continue;
            if (RecordPtr record = RecordFromTable(*object))
                m_cachedObjects.Set(id, std::make_shared<CacheItem>(CacheItem{record, false, now}));
        }
    }
    // Without a server there is no queue to put the requests in, so this part is passed over.
    if (const JsonTable* queue = table->GetTable("cached_queue"); queue && m_server) {
        for (const auto& [key, value] : *queue) {
            const JsonTable* saved = value.TryTable();
            if (!saved) continue;
            Requests::Request request;
            request.method = saved->GetString("method", "GET");
            request.endpoint = saved->GetString("endpoint");
            request.uriObject = saved->GetString("uri_object");
            request.action = saved->GetString("action");
            request.requestHash = saved->GetString("request_hash");
            if (const JsonTable* data = saved->GetTable("request_data"))
                request.requestData = Requests::RequestData::FromHashtable(*data);
            request.retryRequestFromDisk = true;
            // The offset is the one known now; the saved table is not asked for its own.
            request.utcOffset = GetServerTimeOffset();
            m_server->QueueRequest(std::move(request), "", {}, {}, {}, 0, -1.f);
        }
    }
    if (const JsonTable* answers = table->GetTable("cached_requests")) {
        // Only the answers are filled in, so the record and request loops of ApplyRecord have
        // nothing to do and its last loop ties the ids to entries. This has to follow the
        // "cached_objects" loop above, which creates those entries.
        CacheSerializer record;
        for (const auto& [key, value] : *answers) {
            const JsonTable* saved = value.TryTable();
            if (!saved) continue;
            SerializedAnswer answer;
            answer.creationTime = saved->GetInt64("creation_time");
            if (const JsonValue* ck = saved->Find("creation_key"); ck && ck->IsString()) answer.creationKey = ck->AsString();
            // A missing list gives an empty one, and elements that are not strings are dropped:
            // "a", 5, "b" becomes "a", "b".
            auto texts = [&](const char* name) {
                std::vector<std::string> out;
                if (const JsonList* list = saved->GetList(name))
                    for (const auto& v : *list)
                        if (v.IsString()) out.push_back(v.AsString());
                return out;
            };
            answer.order = texts("order");
            answer.hitIDs = texts("hit_ids");
            answer.helperIDs = texts("helper_object_ids");
            record.cacheRequests.emplace_back(key, std::move(answer));
        }
        ApplyRecord(record);
    }
}

// ---- renewal and differences ----

std::optional<int> ServerCache::CompareVersions(const std::string& a, const std::string& b) {
    auto parse = [](const std::string& text) -> std::optional<std::vector<long long>> {
        std::vector<long long> parts;
        if (text.empty()) return std::nullopt;
        std::string part;
        std::istringstream in(text);
        while (std::getline(in, part, '.')) {
            // Nine digits at most keep std::stoll within range, so it cannot throw. The empty part
            // in "1..2" is refused here.
            if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), ::isdigit)) return std::nullopt;
            parts.push_back(std::stoll(part));
        }
        // std::getline yields no empty part after a final dot, so "1.2." would pass as two parts
        // without the check on the last character.
        if (parts.empty() || parts.size() > 4 || text.back() == '.') return std::nullopt;
        parts.resize(4, 0);
        return parts;
    };
    auto pa = parse(a), pb = parse(b);
    if (!pa || !pb) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if ((*pa)[i] != (*pb)[i]) return (*pa)[i] < (*pb)[i] ? -1 : 1;
    return 0;
}

void ServerCache::CleanAndLoadCache(const std::vector<std::string>& objectTypesToKeep,
                                    const std::vector<std::string>& diffsToApplyForFrozen) {
    // While requests are frozen the local cache is loaded as usual and the differences go on top,
    // in list order, so a later one overrides an earlier one where both set the same value.
    if (m_server && m_server->GetRequestsFrozen()) {
        LoadCache();
        for (const auto& diff : diffsToApplyForFrozen) LoadAndApplyDiff(diff);
        WriteOutSerializeCache(false);
        return;
    }
    const std::string folder = Engine::Application::PersistentDataPath();
    // The records to keep must be read out before NukeLocalCache, which removes the files they
    // come from. The shared pointers in this list then carry them across the reload.
    std::vector<std::pair<std::string, RecordPtr>> kept;
    auto keep = [&](const std::optional<std::string>& bytes) {
        if (!bytes) return;
        CacheSerializer record;
        CacheSerializer::Deserialize(*bytes, record);  // a damaged file gives what came before the damage
        for (auto& [id, object] : record.cacheObjects) {
            if (!object || std::find(objectTypesToKeep.begin(), objectTypesToKeep.end(), object->objectType) ==
                               objectTypesToKeep.end())
                continue;
            if (std::none_of(kept.begin(), kept.end(), [&id = id](const auto& k) { return k.first == id; }))
                kept.emplace_back(id, object);
        }
    };
    if (auto file = ReadFile(PathIn(folder, SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP))) keep(CacheSerializer::Unframe(*file));
    if (auto file = ReadFile(PathIn(folder, Gz(m_fileToLoad)))) keep(CacheSerializer::Unframe(*file));
    NukeLocalCache();
    LoadCache();
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    // Done after loading, so that a kept record replaces the shipped copy with the same id
    // whichever is newer. In the other order ApplyRecord would overwrite it.
    for (auto& [id, object] : kept) {
        object->SetWriteToDisk(true);
        m_cachedObjects.Set(id, std::make_shared<CacheItem>(CacheItem{object, false, now}));
    }
    // The local files were removed above, so until this write the kept records exist only in
    // memory.
    WriteOutSerializeCache(false);
}

void ServerCache::LoadAndApplyDiff(const std::string& fileName) {
    std::optional<std::string> text = Engine::Resources::LoadText(DIFFS_FOLDER + fileName);
    // A difference that is absent, empty or not a JSON table changes nothing and is not reported.
    if (!text || text->empty()) return;
    bool ok = false;
    JsonValue root = ZDCore::Utils::JsonSerializer::JsonDecode(*text, ok);
    const JsonTable* table = ok ? root.TryTable() : nullptr;
    const JsonTable* objects = table ? table->GetTable("cached_objects") : nullptr;
    if (!objects) return;
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    for (const auto& [id, value] : *objects) {
        const JsonTable* object = value.TryTable();
        if (id.empty() || !object) continue;
        if (CacheItemPtr held = GetObject(id); held && held->objectData) {
            // The record is filled before the difference is applied, so the new values land on
            // complete data. It is changed in place, and every answer sharing this record sees the
            // change at once.
            held->objectData->Populate();
            held->objectData->ParseResponseInternal(*object, false);
        } else if (RecordPtr record = RecordFromTable(*object)) {
            // For an id not yet in the store the difference must carry an "object_type", or
            // RecordFromTable gives null and the object is skipped.
            m_cachedObjects.Set(id, std::make_shared<CacheItem>(CacheItem{record, false, now}));
        }
    }
}

void ServerCache::NukeLocalCache() {
    // Important entries go as well, unlike with Clear. Requests already in the server's queue are
    // not touched.
    ClearAll();
    const std::string folder = Engine::Application::PersistentDataPath();
    for (const std::string& name : {std::string(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP), Gz(1), Gz(2),
                                    std::string(SAVE_CACHE_SERIALIZED)})
        RemoveFile(PathIn(folder, name));
}

// ---- writing ----

CacheSerializer ServerCache::BuildCacheRecord() {
    CacheSerializer record;
    if (m_server) {
        // Counts only the requests that are saved, so the keys have no gaps: of three marked
        // requests with the second finished, the others become "saved_request_0" and
        // "saved_request_1". ApplyRecord sorts by this number to restore the queue order.
        long long n = 0;
        for (const auto& [key, item] : m_server->GetRequestQueue())
            // Answered or cancelled requests are done; every other state (also one that ran out of retries
            // while the network was gone) goes out again after a restart.
            if (item && item->request.retryRequestFromDisk && item->status != QueueStatus::FINISHED &&
                item->status != QueueStatus::CANCELED)
                record.localCache.emplace_back(SAVED_REQUEST + std::to_string(n++), item->request);
    }
    // This loop has to run before the one over the records. It marks the records its answers refer
    // to, and the later loop writes only marked ones; the other way round, the file would hold
    // answers whose records are missing.
    for (auto& [key, answer] : m_requestCache) {
        if (!answer || !answer->m_writeToDisk) continue;
        SerializedAnswer saved;
        saved.creationTime = answer->m_creationTime;
        saved.creationKey = answer->m_creationKey;
        saved.order = answer->m_order;
        for (const auto& id : answer->m_hitObjectIDs) saved.hitIDs.push_back(id);
        for (const auto& id : answer->m_helperObjectIDs) saved.helperIDs.push_back(id);
        for (const auto* ids : {&saved.hitIDs, &saved.helperIDs})
            for (const auto& id : *ids)
                if (CacheItemPtr entry = GetObject(id); entry && entry->objectData) entry->objectData->SetWriteToDisk(true);
        // An answer can still hold entries that Clear dropped from the store. They are put back
        // under the store rule, so the record loop below finds them, while a newer copy in the
        // store stays.
        for (auto& [id, entry] : answer->m_cacheFallback) {
            if (!entry || !entry->objectData) continue;
            entry->objectData->SetWriteToDisk(true);
            SetCacheItem(id, entry);
        }
        record.cacheRequests.emplace_back(key, std::move(saved));
    }
    for (const auto& [id, entry] : m_cachedObjects) {
        if (!entry || !entry->objectData || !entry->objectData->ShouldWriteToDisk()) continue;
        // Through the reference typeid gives the record's actual class, not the pointer's declared
        // type. Classes the factory has not registered are left out of the file.
        const auto& stored = *entry->objectData;
        if (!Requests::ServerObjectFactory::IsRegisteredType(typeid(stored))) continue;
        // Filled now because the bytes are made from this record right after the return.
        entry->objectData->Populate();
        record.cacheObjects.emplace_back(id, entry->objectData);
    }
    return record;
}

bool ServerCache::WriteOutSerializeCache(bool threaded) {
    // The bytes are made here, on the main thread, while nothing else touches the records.
    std::optional<std::string> framed = CacheSerializer::Frame(BuildCacheRecord().Serialize());
    if (!framed) {
        Debugger::Error("Failed to serialize. Reason: compression failed", Subsystem::Server);
        return false;
    }
    const std::string folder = Engine::Application::PersistentDataPath();
    if (threaded) {
        // The worker owns its copy of the path and the bytes and does not read the maps, so the
        // main thread may go on changing records. A failed write shows only in the log, as the
        // caller has already been told true.
        std::thread([this, folder, bytes = std::move(*framed)] { ProcessFileCacheWrite(folder, bytes); }).detach();
        return true;
    }
    return ProcessFileCacheWrite(folder, *framed);
}

bool ServerCache::ProcessFileCacheWrite(const std::string& dataPath, const std::string& framed) {
    // All writes use the same temporary name, so two at once would overwrite each other's data and
    // mix up the renames.
    std::lock_guard<std::mutex> guard(m_cacheWriteLock);
    const std::string gz1 = PathIn(dataPath, Gz(1));
    const std::string gz2 = PathIn(dataPath, Gz(2));
    const std::string tmp = gz1 + ".tmp";
    // Removes the temporary file, logs the reason and returns false, so each failing step can
    // simply return its result.
    auto fail = [&](const std::string& why) {
        ::unlink(tmp.c_str());
        Debugger::Error("Failed to serialize. Reason: " + why, Subsystem::Server);
        return false;
    };
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, the write below fails and
    // reports it.
    if (!dataPath.empty()) std::filesystem::create_directories(dataPath, ec);
    std::string error;
    if (!ZDCore::Utils::DurableFile::WriteSynced(tmp, framed, error)) return fail(error);
    // Only now, with the new generation whole on disk, does the current one move aside.
    if (Exists(gz1) && ::rename(gz1.c_str(), gz2.c_str()) != 0) return fail("cannot move " + gz1 + ": " + std::strerror(errno));
    // If this step fails after the old file has moved, only ".gz2" is left. ReadGenerations then
    // finds no ".gz1" and loads that one, so the previous state is still there.
    if (::rename(tmp.c_str(), gz1.c_str()) != 0) return fail("cannot rename " + tmp + ": " + std::strerror(errno));
    ZDCore::Utils::DurableFile::CommitRenames(dataPath);
    return true;
}

}  // namespace ZDServer::Server
