/*
 * Queues backend requests, sends them from a timed routine and turns their answers into records
 * and callbacks. QueueRequest first tries the record cache, then joins or adds an item in
 * m_requestQueue; CheckQueue sends open items through AuthRequest, and ProcessResponseRecieved and
 * HandleDecodedAnswer finish, fail or repeat them. The item's status links these steps, and each
 * of them relies on the earlier one having set it. Initialise has to run before requests are
 * queued, because it sets the base address, the identity, the record types and the cache.
 * Callbacks that can outlive the server hold a weak reference to m_alive and do nothing once it
 * has expired.
 */
#include "server/Server.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "core/Crypto.h"
#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "core/RoutineHost.h"
#include "core/TimeUtils.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "game_settings/GameSettings.h"
#include "server/CrossPromotionServer.h"
#include "server/EconomyRecords.h"
#include "server/GDPRServer.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/ServerSettings.h"

namespace ZDServer::Server {

using ZDCore::Debugger;
using ZDCore::Subsystem;

namespace {

std::function<void(const Engine::Template*)>& ForceUpgradePresenter() {
    // A function-local static is built on first use, so the presenter can be set before a Server
    // exists, and all instances share it.
    static std::function<void(const Engine::Template*)> presenter;
    return presenter;
}

// Runs a caller's callback; an exception it throws is logged and the flow goes on as if it had returned.
template <class F, class... A>
void SafeCall(const F& callback, const char* what, A&&... args) {
    if (!callback) return;
    try {
        callback(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Debugger::Error(std::string(what) + " callback threw: " + e.what(), Subsystem::Server);
    } catch (...) {
        Debugger::Error(std::string(what) + " callback threw", Subsystem::Server);
    }
}

// The text a payload value takes in a query string.
std::string QueryText(const JsonValue& value) {
    if (value.IsNull()) return "null";
    if (value.IsString()) return value.AsString();
    if (value.IsBool()) return value.AsBool() ? "true" : "false";
    // Numbers, tables and lists take their JSON text; a value that cannot be encoded becomes an
    // empty text.
    return JSON::JsonEncode(value).value_or("");
}

// Both decode stages of an answer, run together off the main thread: on the transport's thread for a small
// answer, else on a worker thread.
struct DecodedAnswer {
    JsonValue outer;  // the body
    JsonValue inner;  // the body's "response" text, decoded (null when there is none)
};

// Answers up to this size are decoded on the transport's thread as soon as they arrive (a few tens of
// microseconds there cost less than waking a worker and waiting a frame for it); larger ones (settings,
// catalogues) go to a worker thread so the transport keeps moving other transfers.
constexpr std::size_t EARLY_DECODE_MAX_BYTES = 32 * 1024;

// The answer is JSON inside JSON: the body holds a text member "response", which is decoded a
// second time. A body with "message" is an error for HandleDecodedAnswer, so the second stage is
// skipped.
DecodedAnswer DecodeAnswer(const std::string& body) {
    DecodedAnswer d;
    d.outer = JSON::JsonDecode(body);
    if (const JsonTable* table = d.outer.TryTable(); table && !table->Contains("message")) {
        if (const JsonValue* response = table->Find("response"); response && response->IsString())
            d.inner = JSON::JsonDecode(response->AsString());
    }
    return d;
}

}  // namespace

// Shared by the transport hook and the completion callback of one send. An empty value tells
// ProcessResponseRecieved that the body still has to be decoded.
struct Server::EarlyAnswer {
    std::optional<DecodedAnswer> decoded;  // written on the transport's thread before the hand-off
};

// The cache reads the offset through this function on each call, so it follows corrections made
// when later answers arrive.
Server::Server() : m_serverCache(std::make_unique<ServerCache>([this] { return m_lastServerTimeOffset; })) {
    m_serverCache->SetServer(this);
}

Server::~Server() {
    *m_alive = false;
    m_queueActive = false;
    // The routines run on this object's members, so they are stopped before those members are
    // destroyed.
    StopRoutines();
}

void Server::StopRoutines() {
    for (auto handle : m_routines) ZDCore::RoutineHost::Stop(handle);
    m_routines.clear();
}

// Starts a routine and remembers its handle so that StopRoutines can end it. Routines that use
// this object should be started here rather than directly on the host.
Engine::RoutineHandle Server::Run(Engine::Routine routine) {
    // Finished handles are swept out once more than 64 have gathered, which keeps the list short
    // without a sweep on each start.
    if (m_routines.size() > 64) {
        m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                        [](Engine::RoutineHandle h) { return !ZDCore::RoutineHost::IsRunning(h); }),
                         m_routines.end());
    }
    Engine::RoutineHandle handle = ZDCore::RoutineHost::Start(std::move(routine));
    // A routine that ended during its start needs no later stop, so its handle is not kept.
    if (handle && ZDCore::RoutineHost::IsRunning(handle)) m_routines.push_back(handle);
    return handle;
}

void Server::SetForceUpgradePresenter(std::function<void(const Engine::Template*)> presenter) {
    ForceUpgradePresenter() = std::move(presenter);
}

// ---- start-up ----

void Server::Initialise(IDelegate* delegate) {
    // Must be set before RegisterServerObjectTypes, which asks the delegate for the project's own
    // types.
    m_delegate = delegate;
    m_objectTypesToKeepInCache.clear();

    int environment = Engine::Preferences::GetInt(ENVIRONMENT_KEY, 0);
    // Zero stands for no stored choice. LIVE is then written back, so later starts read a real
    // value.
    if (environment == 0) {
        environment = static_cast<int>(ServerEnviromentID::LIVE);
        Engine::Preferences::SetInt(ENVIRONMENT_KEY, environment);
    }
    m_currentEnviroment = static_cast<ServerEnviromentID>(environment);
    SetBaseURIFromEnvironment();

    m_authDetails.LoadFromPlayerPreferences();
    if (m_authDetails.authPlayerId.empty()) CreateNewIdentity();

    // Registration comes before InitialiseCache, since the factory gives no record for a type it
    // does not know.
    RegisterServerObjectTypes();
    // The queue routine begins with a wait, so its first pass comes after one refresh interval.
    StartQueue();
    // These types are handed to CleanAndLoadCache when the app version has changed, so the list
    // must be filled before InitialiseCache.
    m_objectTypesToKeepInCache = {"base_inventory", "bank"};
    InitialiseCache();
    // The callback is held outside this object and may be called after it is gone; the weak
    // reference then stops it. Otherwise it saves the identity carried by the answer.
    Requests::PlayersRequest::SetNewUserCreatedServerCallback(
        [this, alive = std::weak_ptr<bool>(m_alive)](const ResponsePtr& answer) {
            if (!alive.expired() && answer) m_authDetails.SaveAuth(*answer);
        });
}

void Server::SetBaseURIFromEnvironment() {
    const ServerSettings& settings = ServerSettings::Current();
    // LIVE has its own address; every other environment, STAGING included, uses the uat one.
    m_baseURI = m_currentEnviroment == ServerEnviromentID::LIVE ? settings.liveBaseURL : settings.uatBaseURL;
}

void Server::CreateNewIdentity() {
    // Scales the random value to a whole number: 0.25 gives 25000000.
    auto seed = static_cast<int32_t>(Engine::Random::Value() * 100000000.f);
    m_authDetails.initAuthInstallId(seed);
    m_authDetails.authGameEditionId = GAME_EDITION_ID;
}

void Server::RegisterServerObjectTypes() {
    // The delegate is optional; the kit's own types are registered with or without it.
    if (m_delegate) m_delegate->RegisterServerObjects();
    RegisterKitServerObjectTypes();
}

void Server::RegisterKitServerObjectTypes() {
    // The kit's record types, in this order. Each subsystem that owns a record type adds its line here.
    Requests::ServerObjectFactory::RegisterType<Player::Player>("player");
    Requests::ServerObjectFactory::RegisterType<ZDGameSettings::GameSettings>(ZDGameSettings::GameSettings::OBJECT_TYPE);
    Requests::ServerObjectFactory::RegisterType<Product>("product");
    Requests::ServerObjectFactory::RegisterType<Bank>("bank");
    Requests::ServerObjectFactory::RegisterType<Currency>("currency");
    Requests::ServerObjectFactory::RegisterType<ProductCategory>("product_category");
    Requests::ServerObjectFactory::RegisterType<InventoryItem>("inventory_item");
    Requests::ServerObjectFactory::RegisterType<Inventory>("base_inventory");
    Requests::ServerObjectFactory::RegisterType<InventoryGroup>("inventory_group");
    Requests::ServerObjectFactory::RegisterType<InventoryCategory>("inventory_item_category");
    Requests::ServerObjectFactory::RegisterType<PurchaseRule>("purchase_rule");
    Requests::ServerObjectFactory::RegisterType<ItemRarity>("item_rarity");
    Requests::ServerObjectFactory::RegisterType<MutationHistoryData>("mutation_history_data");
    Requests::ServerObjectFactory::RegisterType<ZDCrossPromotion::CrossPromotion::CrossPromotionAd>("cross_promotion_ad");
    Requests::ServerObjectFactory::RegisterType<ZDCrossPromotion::CrossPromotion::CrossPromotionLocationInfo>(
        "cross_promotion_location");
    Requests::ServerObjectFactory::RegisterType<Requests::GDPRConsentRecord>(Requests::GDPRConsentRecord::OBJECT_TYPE);
}

void Server::RegisterProjectServerObject(const std::string& objectTypeName) {
    // For types that need no class of their own: their records are plain ServerObjectDocument
    // objects.
    Requests::ServerObjectFactory::RegisterType<ServerObjectDocument>(objectTypeName);
}

// The cache files: the same version reads them; a new version renews them (keeping bank and inventory, or
// patching the shipped cache with the shipped differences while requests are frozen).
void Server::InitialiseCache() {
    const std::string version = Engine::Application::Version();
    const std::string stored = m_authDetails.authGameEditionVersion;
    // While this is set, QueueRequest does not write the cache out, so requests queued during
    // loading do not overwrite the file being read.
    m_restoringCache = true;
    if (stored == version) {
        m_serverCache->LoadCache();
        m_restoringCache = false;
        return;
    }
    // No stored version means that the app has not completed this step before.
    m_isNewInstallation = stored.empty();
    if (m_isNewInstallation)
        Engine::Preferences::SetString(INSTALLED_ON_VERSION_KEY, version);
    else if (!Engine::Preferences::HasKey(INSTALLED_ON_VERSION_KEY))
        Engine::Preferences::SetString(INSTALLED_ON_VERSION_KEY, stored);
    std::vector<std::string> diffs;
    // Differences are gathered just for an upgrade made while requests are frozen. A missing
    // resource reads as empty text and gives none.
    if (!m_isNewInstallation && GetRequestsFrozen()) {
        std::istringstream lines(Engine::Resources::LoadText(ServerCache::DIFF_VERSIONS_RESOURCE).value_or(""));
        std::string line;
        while (std::getline(lines, line)) {
            // Files with Windows line ends leave a carriage return after getline, which would
            // spoil the version comparison.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::optional<int> order = ServerCache::CompareVersions(line, stored);
            if (order && *order > 0) diffs.push_back(line);
        }
    }
    m_isNewVersion = true;
    m_serverCache->CleanAndLoadCache(m_objectTypesToKeepInCache, diffs);
    m_restoringCache = false;
    // The version is saved after the cache has been renewed, so a start cut short before this
    // point renews it again next time.
    m_authDetails.authGameEditionVersion = version;
    m_authDetails.SaveToPlayerPreferences();
}

void Server::WriteOutCache(bool threaded) { m_serverCache->WriteOutSerializeCache(threaded); }

void Server::NukeLocalCache() { m_serverCache->NukeLocalCache(); }

// ---- queueing ----

std::string Server::QueueRequest(Requests::Request request, const std::string& groupId, ErrorCallback errorCallback,
                                 ResponseCallback finishedCallback, ResponseCallback cacheCallback, int64_t cacheTimeout,
                                 float responseTimeout) {
    request.utcOffset = m_lastServerTimeOffset;
    // Without a player id only a forced request may go out, which lets the request that creates
    // the player through.
    const bool mayGoOut = request.forceDoRequest || !m_authDetails.authPlayerId.empty();

    auto item = std::make_shared<QueueItem>();
    // Built before the request is moved into the item on the next line. It has no query yet, as
    // the queue key is made from it.
    item->uri = CreateAuthURLPrefix(request);
    item->request = std::move(request);
    item->cacheTimeout = cacheTimeout;
    item->responseTimeout = responseTimeout;
    item->callbacks.push_back(
        QueueCallbacks{std::move(finishedCallback), std::move(errorCallback), std::move(cacheCallback), groupId});
    item->status = QueueStatus::NEW_REQUEST;
    item->cacheKey = CreateQueueKey(item->uri, item->request.requestData);
    const bool frozenOut = GetRequestsFrozen() && !item->request.ignoreFrozenRequestsFlag;

    if (ResponsePtr answer = m_serverCache->GetCachedObjectHandler(*item)) {
        answer->SetWriteToDisk(item->request.cacheToDisk);
        // With a timeout of 60000 ms, an answer 45000 ms old goes to the finished callback and
        // ends the call. One 75000 ms old goes to the cache callback as a preview, and the request
        // continues. When frozen, any age counts as fresh, since no newer answer will be fetched.
        bool fresh = GetServerAdjustedEpochTimeMills() - answer->GetCreationTime() < cacheTimeout || frozenOut;
        bool anyFinished = false;
        std::vector<QueueCallbacks> callbacks = item->callbacks;
        for (const auto& entry : callbacks) {
            if (fresh) {
                if (entry.finished) {
                    SafeCall(entry.finished, "finished", answer);
                    anyFinished = true;
                }
            } else {
                SafeCall(entry.cache, "cache", answer);
            }
        }
        // Ends the call only if a finished callback actually ran; a caller that gave none still
        // gets its request sent.
        if (anyFinished) {
            item->status = QueueStatus::FINISHED;
            return item->cacheKey;
        }
    }

    // The request ends here without being queued, and the error callback is not called.
    if (!mayGoOut || frozenOut) return item->cacheKey;

    // An open item with the same key takes over the new callbacks, so equal requests share one
    // transfer. The first request's timeout and flags stay in force and those of the new one are
    // dropped.
    if (QueueItemPtr* existing = m_requestQueue.Find(item->cacheKey); existing && *existing && IsActive((*existing)->status)) {
        (*existing)->callbacks.push_back(item->callbacks.front());
        return item->cacheKey;
    }
    // The key is copied and the flag below is read before the item is moved into the map. An item
    // under this key that is no longer active is replaced.
    std::string key = item->cacheKey;
    const bool mustSurvive = item->request.retryRequestFromDisk;
    m_requestQueue.Set(key, std::move(item));
    // A request that must survive a restart is on disk before this call returns (unless it is being
    // restored from the cache right now).
    if (mustSurvive && !m_restoringCache) WriteOutCache(false);
    return key;
}

// Clears the callbacks of every caller that joined this item; CancelGroupRequest removes those of
// one group. Unless the item is marked as trashable, the request itself still runs.
void Server::UnqueueRequest(const std::string& queueKey) {
    QueueItemPtr* item = m_requestQueue.Find(queueKey);
    if (!item || !*item || !IsActive((*item)->status)) return;
    (*item)->callbacks.clear();
    if ((*item)->ditchRequestIfCanceled) (*item)->status = QueueStatus::CANCELED;
}

void Server::CancelGroupRequest(const std::string& groupId) {
    for (auto& [key, item] : m_requestQueue) {
        if (!item) continue;
        auto& callbacks = item->callbacks;
        // Walks backwards so that an erase does not shift entries still to be visited. For groups
        // A, B, A and a cancel of A, positions 2 and 0 go and B stays.
        for (size_t i = callbacks.size(); i-- > 0;)
            if (callbacks[i].group == groupId) callbacks.erase(callbacks.begin() + static_cast<std::ptrdiff_t>(i));
        // The request is given up only when no caller is left, so one group cannot cancel a
        // transfer that another still waits for.
        if (item->ditchRequestIfCanceled && callbacks.empty() && IsActive(item->status))
            item->status = QueueStatus::CANCELED;
    }
}

void Server::MarkRequestAsTrashable(const std::string& queueKey, bool ditch) {
    if (QueueItemPtr* item = m_requestQueue.Find(queueKey); item && *item) (*item)->ditchRequestIfCanceled = ditch;
}

void Server::FlushQueue() {
    if (!m_queuePaused) CheckQueue();
}

void Server::OnApplicationPause(bool paused) {
    if (!paused) return;
    // Written on the calling thread, because the system may suspend or end the app soon after the
    // pause.
    WriteOutCache(false);
    if (!m_queuePaused) CheckQueue();
}

int64_t Server::GetServerAdjustedEpochTimeMills() const {
    // The offset is server time minus device time, so adding it to the device clock gives server
    // time. It is 500 when the server is half a second ahead.
    return ZDCore::Utils::TimeUtils::GetEpochTimeMills() + m_lastServerTimeOffset;
}

// ---- tick ----

void Server::StartQueue() {
    // A second routine would check the queue twice per interval.
    if (m_queueActive) return;
    m_queueActive = true;
    Run(QueueRoutine());
}

Engine::Routine Server::QueueRoutine() {
    while (m_queueActive) {
        // The interval is chosen anew each round, so a change in m_networkLoss takes effect from
        // the next wait.
        co_await Engine::WaitForSecondsRealtime(m_networkLoss ? QUEUE_REFRESH_TIME_NO_NETWORK : QUEUE_REFRESH_TIME);
        if (!m_queuePaused) CheckQueue();
    }
}

void Server::CheckQueue() {
    if (m_requestQueue.empty()) return;
    bool anyInProgress = false;
    bool anySent = false;
    // Sending never changes the map's shape, but hold the items so a callback-free pass is safe anyway.
    std::vector<QueueItemPtr> items;
    items.reserve(m_requestQueue.size());
    for (auto& [key, item] : m_requestQueue) items.push_back(item);
    for (const auto& item : items) {
        if (!item) continue;
        switch (item->status) {
            case QueueStatus::NEW_REQUEST:
            case QueueStatus::REPEAT:
            case QueueStatus::REFRESH:
                anySent = true;
                // A failure is caught per item so that the others are still sent. If it came
                // before AuthRequest changed the status, the item is tried again on the next pass.
                try {
                    AuthRequest(item);
                } catch (const std::exception& e) {
                    Debugger::Error(std::string("sending a request failed: ") + e.what(), Subsystem::Server);
                } catch (...) {
                    Debugger::Error("sending a request failed", Subsystem::Server);
                }
                break;
            case QueueStatus::IN_PROGRESS: anyInProgress = true; break;
            default: break;
        }
    }
    // Closed items stay in the map until a pass finds nothing open; then the whole map is cleared
    // at once.
    if (!anyInProgress && !anySent) m_requestQueue.Clear();
}

// ---- wire format ----

std::string Server::CreateAuthURLPrefix(const Requests::Request& request) const {
    // Joins the parts with slashes and leaves out empty ones: endpoint "items", object "7" and
    // action "buy" give the base address followed by items/7/buy.
    std::string prefix = m_baseURI + request.endpoint;
    if (!request.uriObject.empty()) prefix += "/" + request.uriObject;
    if (!request.action.empty()) prefix += "/" + request.action;
    return prefix;
}

// The key is a hash of the encoded arguments, keyed with the address, so equal arguments sent to
// the same address give the same key. Missing arguments are encoded as null.
std::string Server::CreateQueueKey(const std::string& urlPrefix, const Requests::RequestData& requestData) {
    JsonValue args = requestData.args ? JsonValue(*requestData.args) : JsonValue();
    std::optional<std::string> text = JSON::JsonEncode(args);
    if (!text) return {};
    return ZDCore::Utils::Crypto::GetHMAC(urlPrefix, *text);
}

JsonTable Server::CreateAuthPayload(Requests::Request& request) {
    // The address is part of the request data and so of the signed text; it must be set before
    // GetJson is called.
    request.requestData.uri = CreateAuthURLPrefix(request);
    const std::string requestDataText = request.requestData.GetJson();
    const AuthDetails& auth = m_authDetails;

    JsonTable payload;
    payload.Reserve(10);
    payload.Set("install_id", auth.authInstallId);
    payload.Set("game_id", GAME_ID);
    payload.Set("game_edition_id", auth.authGameEditionId.empty() ? std::string(GAME_EDITION_ID) : auth.authGameEditionId);
    payload.Set("game_edition_version", Engine::Application::Version());
    payload.Set("auth_resource_variant", auth.authResourceVariant.empty() ? JsonValue() : JsonValue(auth.authResourceVariant));
    payload.Set("utc_offset", request.utcOffset);
    payload.Set("request_data", requestDataText);

    // A resend reuses its signature, unless the signed text changed meanwhile (a redirect moves the URL
    // prefix inside the request data): then, with a creation key, it is signed again.
    if (!request.requestHash.empty() && (request.signedRequestData == requestDataText || !auth.HasCreationKey())) {
        payload.Set("request_data_hash", request.requestHash);
    } else if (const std::string& key = m_authDetails.CreationKey(); !key.empty()) {
        request.requestHash = ZDCore::Utils::Crypto::GetHMAC(key, requestDataText);
        // Stored with the hash so that the next send can tell whether the text has changed.
        request.signedRequestData = requestDataText;
        payload.Set("request_data_hash", request.requestHash);
    }
    if (!auth.authPlayerId.empty()) payload.Set("auth_player_id", auth.authPlayerId);
    // Added last, after the hash, which covers "request_data" alone.
    if (request.unAuthPayload)
        for (const auto& [key, value] : *request.unAuthPayload) payload.Set(key, value);
    return payload;
}

std::string Server::UrlEncode(const std::string& text) {
    std::string out;
    AppendUrlEncoded(out, text);
    return out;
}

void Server::AppendUrlEncoded(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    // Written in place into room for the worst case (every byte escaped), then cut to what was written: a
    // signed request's payload is a few hundred bytes, mostly escaped JSON, encoded on every send.
    const std::size_t start = out.size();
    // For "a b/" this reserves 12 bytes; the loop writes a+b%2F, six bytes, and the final resize
    // cuts the rest.
    out.resize(start + text.size() * 3);
    char* w = out.data() + start;
    // The unsigned type matters: a byte above 127 in a signed char would give a negative index
    // into the hex digits. The UTF-8 bytes C3 A9 come out as %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            *w++ = static_cast<char>(c);
        } else if (c == ' ') {
            *w++ = '+';
        } else {
            *w++ = '%';
            *w++ = hex[c >> 4];
            *w++ = hex[c & 15];
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

std::string Server::SerializePayload(const JsonTable& payload) {
    std::string query;
    for (const auto& [key, value] : payload) {
        if (!query.empty()) query.push_back('&');
        AppendUrlEncoded(query, key);
        query.push_back('=');
        // Text values are encoded straight from the table, which saves the copy that QueryText
        // would make.
        if (value.IsString())
            AppendUrlEncoded(query, value.AsString());
        else
            AppendUrlEncoded(query, QueryText(value));
    }
    return query;
}

// ---- sending ----

void Server::AuthRequest(const QueueItemPtr& item) {
    Requests::Request& request = item->request;
    const std::string prefix = CreateAuthURLPrefix(request);
    // Also stores the hash and the signed text in the item's request, so a repeat of the same text
    // is sent with the same signature.
    JsonTable payload = CreateAuthPayload(request);
    std::shared_ptr<HTTP::Request> http;
    if (request.method == "GET") {
        // A GET request carries the whole payload in the query. Other methods carry it in the body
        // and add just the player id, when known, to the address.
        item->uri = prefix + "?" + SerializePayload(payload);
        http = std::make_shared<HTTP::Request>(request.method, item->uri);
    } else {
        item->uri = m_authDetails.authPlayerId.empty() ? prefix
                                                       : prefix + "?auth_player_id=" + UrlEncode(m_authDetails.authPlayerId);
        http = std::make_shared<HTTP::Request>(request.method, item->uri, payload);
    }
    // Set before Send, so an answer that arrives at once is not overwritten by this status, and
    // before the timeout routine, which stops when the item is not active.
    item->status = QueueStatus::IN_PROGRESS;
    if (item->responseTimeout > 0.f) item->timeoutRoutine = Run(TimeoutRoutine(item));
    auto early = std::make_shared<EarlyAnswer>();
    // Runs on the transport's thread, so it touches the response and the shared holder but neither
    // the server nor the item.
    http->onTransportThread = [early](const Engine::WebResponse& response) {
        if (response.result != Engine::WebResult::ConnectionError && response.body.size() <= EARLY_DECODE_MAX_BYTES)
            early->decoded = DecodeAnswer(response.body);
    };
    // The captured item stays alive until the answer arrives, even if the queue map has been
    // cleared or the entry replaced.
    http->Send([this, alive = std::weak_ptr<bool>(m_alive), item, early](const std::shared_ptr<HTTP::Request>& done) {
        if (alive.expired()) return;
        Run(ProcessResponseRecieved(done, item, early));
    });
}

// The item is taken by value because the routine outlives the caller's frame.
Engine::Routine Server::TimeoutRoutine(QueueItemPtr item) {
    co_await Engine::WaitForSecondsRealtime(item->responseTimeout);
    if (!IsActive(item->status)) co_return;
    // This status makes ProcessResponseRecieved drop an answer that arrives later.
    item->status = QueueStatus::TIMEOUT;
    JsonTable error = ErrorTable(REQUEST_TIMEOUT, std::string("Max specified timeout reached"));
    // Works on a copy, because a callback may call CancelGroupRequest, which erases entries from
    // the item's own list.
    std::vector<QueueCallbacks> callbacks = item->callbacks;
    for (const auto& entry : callbacks) SafeCall(entry.error, "error", error);
}

Engine::Routine Server::UnpauseAfter(float seconds) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    UnPauseQueue();
}

// ---- answers ----

bool Server::CheckServerKnownErrors(int status, const QueueItemPtr& item) {
    // Returns true when the status has been dealt with here, and the caller then reads no further
    // into the answer. Retries made here are forced, so they are not cut off by MAX_RETRIES.
    switch (status) {
        case PROCESSING:
            PauseQueue();
            // The pause ends by itself after PROCESSING_PAUSE_TIME, and the item marked for repeat
            // goes out with a later pass.
            Run(UnpauseAfter(PROCESSING_PAUSE_TIME));
            RetryQueueItem(item, true);
            return true;
        case LIVE_REDIRECT_ERROR:
            ProcessRedirect();
            RetryQueueItem(item, true);
            return true;
        case VERSION_ERROR:
            PauseQueue();
            ShowForceUpgradePopUp();
            return true;
        case MAINTENANCE_ERROR:
        case SOFT_SERVER_MAINTENANCE:
            // No timer is started here: the item waits as REPEAT until something else unpauses the
            // queue.
            PauseQueue();
            RetryQueueItem(item, true);
            return true;
        case LOCKED:
            PauseQueue();
            return true;
        default: return false;
    }
}

Engine::Routine Server::ProcessResponseRecieved(std::shared_ptr<HTTP::Request> http, QueueItemPtr item,
                                                std::shared_ptr<EarlyAnswer> early) {
    if (item->status == QueueStatus::TIMEOUT) co_return;  // a late answer is ignored
    // The timer of this send is stopped first; left running, it could time out the item during a
    // later repeat.
    if (item->responseTimeout > 0.f) ZDCore::RoutineHost::Stop(item->timeoutRoutine);
    if (item->status == QueueStatus::CANCELED) co_return;

    const HTTP::Response& response = http->response;
    if (!m_queuePaused && CheckServerKnownErrors(response.status, item)) co_return;
    // No complete HTTP answer (also a transfer cut off after its status): the network is lost.
    if (response.networkError) {
        // Makes QueueRoutine use its no-network interval until a complete HTTP answer comes in.
        m_networkLoss = true;
        RetryQueueItem(item, false);
        co_return;
    }
    m_networkLoss = false;

    const int httpStatus = response.status;
    const std::optional<std::string> message = response.message;
    // A small body was already decoded on the transport's thread, so it is handled in this step
    // without waiting for a worker.
    if (early && early->decoded) {
        HandleDecodedAnswer(item, httpStatus, message, std::move(early->decoded->outer),
                            std::move(early->decoded->inner));
        co_return;
    }
    // The text is moved into a shared block, so the worker owns what it reads and the body is not
    // copied.
    auto body = std::make_shared<const std::string>(std::move(http->response.bytes));
    // The awaitable is a named local: GCC 12 destroys a lambda temporary inside a co_await expression
    // twice (its captures are released twice).
    auto decode = Engine::RunOnWorker([body] { return DecodeAnswer(*body); });
    DecodedAnswer decoded = co_await decode;
    HandleDecodedAnswer(item, httpStatus, message, std::move(decoded.outer), std::move(decoded.inner));
}

void Server::HandleDecodedAnswer(const QueueItemPtr& item, int httpStatus, const std::optional<std::string>& message,
                                 JsonValue outer, JsonValue inner) {
    if (outer.IsNull() || (outer.IsString() && outer.AsString().empty())) {
        // There is no usable body here, so the HTTP status and message become the error.
        QueueItemError(item, ErrorTable(httpStatus, message));
        return;
    }
    if (const JsonTable* envelope = outer.TryTable(); envelope && envelope->Contains("message")) {
        const JsonValue* text = envelope->Find("message");
        // The error code comes from the body's own "status" member, not from the HTTP status.
        QueueItemError(item, ErrorTable(envelope->GetInt32("status"),
                                        text && text->IsString() ? std::optional<std::string>(text->AsString())
                                                                 : std::nullopt));
        return;
    }

    // A missing or malformed inner answer becomes an empty table, which gives NO_CODE_RETURNED
    // below instead of a crash.
    JsonTable answer = inner.IsTable() ? std::move(inner.AsTable()) : JsonTable{};
    if (const JsonValue* time = answer.Find("time"); time && time->IsNumber())
        m_lastServerTimeOffset = time->GetInt64() - ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    const JsonTable* status = answer.GetTable("status");
    const int32_t code = status && status->Contains("code") ? status->GetInt32("code") : NO_CODE_RETURNED;
    std::optional<std::string> statusMessage;
    if (status)
        if (const JsonValue* m = status->Find("message"); m && m->IsString()) statusMessage = m->AsString();
    JsonTable resources;
    // Moved out instead of copied, as it may be large. Just one of the two branches below uses it.
    if (JsonValue* r = answer.Find("resources"); r && r->IsTable()) resources = std::move(r->AsTable());

    if (IsSuccessCode(code)) {
        // Marked as done before the callbacks run, so a callback that queues the same request
        // again does not join this finished item.
        item->status = QueueStatus::FINISHED;
        // Set from each successful answer, so one without the marker lifts an earlier freeze.
        m_authDetails.freezeRequests = ShouldFreezeRequests(resources);
        if (m_authDetails.freezeRequests && !item->request.ignoreFrozenRequestsFlag) return;
        ResponsePtr handler = m_serverCache->CreateObjectHandler(std::move(resources), *item);
        const Requests::Request& request = item->request;
        // Cached records join the answer before the callbacks see it, and only if the request
        // asked for that.
        if (request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse)
            handler->SearchCache(request.hitCacheSearch, request.helperCacheSearch);
        std::vector<QueueCallbacks> callbacks = item->callbacks;
        for (const auto& entry : callbacks) SafeCall(entry.finished, "finished", handler);
        // Answered: the saved copy goes, so a restart does not send it again.
        if (request.retryRequestFromDisk) WriteOutCache(false);
        return;
    }
    if (code == NOTHING) return;
    JsonTable error = ErrorTable(code, statusMessage);
    // The resources travel with the error so that a callback can read details from them.
    error.Set("resources", std::move(resources));
    QueueItemError(item, error);
}

bool Server::ShouldFreezeRequests(const JsonTable& resources) {
    const JsonTable* extra = resources.GetTable("extra_data");
    // The presence of the key decides; its value is not read.
    return extra && extra->Contains("freeze_requests");
}

JsonTable Server::ErrorTable(int32_t code, const std::optional<std::string>& status) {
    JsonTable error;
    error.Set("code", code);
    error.Set("status", status ? JsonValue(*status) : JsonValue());
    return error;
}

void Server::QueueItemError(const QueueItemPtr& item, const JsonTable& error) {
    // Closes the item, so later passes do not send it again.
    item->status = QueueStatus::ERROR;
    std::vector<QueueCallbacks> callbacks = item->callbacks;
    for (const auto& entry : callbacks) SafeCall(entry.error, "error", error);
}

void Server::RetryQueueItem(const QueueItemPtr& item, bool forced) {
    // With MAX_RETRIES at 3, counts of 0, 1 and 2 give another try, and the next unforced failure
    // reports NETWORK_LOSS. Forced retries are not limited but still raise the count, so they use
    // up tries for later network failures.
    if (forced || item->numRetries < MAX_RETRIES) {
        item->status = QueueStatus::REPEAT;
        ++item->numRetries;
        return;
    }
    QueueItemError(item, ErrorTable(NETWORK_LOSS, std::string("Max retries exceeded")));
}

void Server::ProcessRedirect() {
    PauseQueue();
    // Each call moves one step, LIVE to UAT or UAT to STAGING; from STAGING it stays. The else
    // matters: two separate tests would carry LIVE straight on to STAGING.
    if (m_currentEnviroment == ServerEnviromentID::LIVE)
        m_currentEnviroment = ServerEnviromentID::UAT;
    else if (m_currentEnviroment == ServerEnviromentID::UAT)
        m_currentEnviroment = ServerEnviromentID::STAGING;
    // Saved, so the next start goes directly to the environment the server pointed to.
    Engine::Preferences::SetInt(ENVIRONMENT_KEY, static_cast<int>(m_currentEnviroment));
    UnPauseQueue();
    SetBaseURIFromEnvironment();
}

void Server::ShowForceUpgradePopUp() {
    const Engine::Template* popup = m_delegate ? m_delegate->GetForceUpgradePopUp() : nullptr;
    Debugger::Warning(std::string("backend: this app version is too old (HTTP 426); the queue pauses") +
                          (popup ? " behind the force-upgrade popup" : " (no force-upgrade popup configured)"),
                      Subsystem::Server);
    if (!popup) return;
    // A registered presenter takes charge of showing the popup; without one the template is
    // instantiated directly.
    if (ForceUpgradePresenter())
        ForceUpgradePresenter()(popup);
    else
        Engine::Instantiate(popup);
}

}  // namespace ZDServer::Server
