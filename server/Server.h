#pragma once
// The backend client: a signed request queue over HTTP(S) to Nimbo.
//
// Road of a request:
//   QueueRequest → queue key (HMAC of the URL prefix keyed ... see CreateQueueKey) at once. A fresh stored
//   answer (record store, ServerCache) answers through `finished` at once and nothing is sent; a stale one
//   goes to `cache` and the request is still sent. Identical requests (same URL prefix and arguments) share
//   one queue item and one network call. Requests wait for the tick: every 0.5 s (5 s while the network is
//   lost) CheckQueue sends the new items, each signed with the player's creation key. The answer is decoded
//   off the main thread; its resources become records; the callers' callbacks run on the main thread.
//
// Statuses of the answer:
//   HTTP 202  busy: the queue pauses for 30 s, the item is resent (not counted as a retry)
//   HTTP 421  the environment moves on (LIVE → UAT → STAGING) and the item is resent
//   HTTP 426  client too old: the queue pauses and the force-upgrade popup shows
//   HTTP 428/503  maintenance: the queue pauses (until restart or UnPauseQueue) and the item is resent
//   HTTP 423  player locked: the queue pauses
//   no HTTP answer: network-loss mode (5 s tick), two counted retries, then error -101
//   inner code 200/201/203/205: success; 0: nobody is called; any other: error with the resources
//   (the known statuses are not looked at while the queue is already paused)
//   "freeze_requests" in a success answer's "extra_data" (any value) freezes requests that do not ignore
//   the freeze: they are neither queued nor answered; the next success answer without it unfreezes.
//
// Errors reach the callers as a table {"code": int, "status": text or null[, "resources": table]}.
//
// Threads: everything here runs on the main thread, the routines on the kit's RoutineHost. JSON decoding
// of answers runs on the engine's worker threads; the network transfer on the engine's network thread.
//
// Ownership: created and owned by Bootstrap for the process (tests make their own); owns the queue, the
// record store and the identity. Its routines are stopped when it is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "server/AuthDetails.h"
#include "server/HTTP.h"
#include "server/OrderedMap.h"
#include "server/QueueItem.h"
#include "server/Request.h"
#include "server/ServerCache.h"

namespace ZDServer::Server {

/// The backend environments, as stored in the preference "currentServerEnviroment".
enum class ServerEnviromentID : int32_t { UNKNOWN = 0, STAGING = 1, UAT = 2, LIVE = 3, NUM = 4 };

/// The backend client.
class Server {
public:
    // ---- status codes ----
    static constexpr int32_t NO_CODE_RETURNED = -1;
    static constexpr int32_t NOTHING = 0;
    static constexpr int32_t REQUEST_SUCCESS = 200;
    static constexpr int32_t CREATE_SUCCESS = 201;
    static constexpr int32_t PROCESSING = 202;
    static constexpr int32_t UPDATE_SUCCESS = 203;
    static constexpr int32_t AUTH_SUCCESS = 205;
    static constexpr int32_t UNAUTHORIZED = 401;
    static constexpr int32_t FORBIDDEN = 403;
    static constexpr int32_t NOT_FOUND = 404;
    static constexpr int32_t CONFLICT = 409;
    static constexpr int32_t LIVE_REDIRECT_ERROR = 421;
    static constexpr int32_t LOCKED = 423;
    static constexpr int32_t FAILED_DEPENDENCY = 424;
    static constexpr int32_t VERSION_ERROR = 426;
    static constexpr int32_t SOFT_SERVER_MAINTENANCE = 428;
    static constexpr int32_t MAINTENANCE_ERROR = 503;
    static constexpr int32_t MAX_RETRIES = 2;
    static constexpr int32_t REQUEST_TIMEOUT = -100;
    static constexpr int32_t NETWORK_LOSS = -101;
    /// Tick interval in real seconds.
    static constexpr float QUEUE_REFRESH_TIME = 0.5f;
    /// Tick interval in real seconds while the network is lost.
    static constexpr float QUEUE_REFRESH_TIME_NO_NETWORK = 5.0f;
    /// Real seconds the queue pauses after HTTP 202.
    static constexpr float PROCESSING_PAUSE_TIME = 30.f;
    static constexpr const char* INSTALLED_ON_VERSION_KEY = "installed_on_version_key";
    /// The preference that keeps the environment across runs.
    static constexpr const char* ENVIRONMENT_KEY = "currentServerEnviroment";
    static constexpr const char* GAME_ID = "quibblet";
    static constexpr const char* GAME_EDITION_ID = "android";

    /// True for 200, 201, 203 and 205.
    static bool IsSuccessCode(int32_t code) {
        return code == REQUEST_SUCCESS || code == CREATE_SUCCESS || code == UPDATE_SUCCESS || code == AUTH_SUCCESS;
    }

    /// Hooks of the backend's scene configuration (ServerInterface). Called on the main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// Registers a game's own record types (before the kit's). Empty in this game.
        virtual void RegisterServerObjects() {}
        /// The template of the force-upgrade popup, or null for none.
        virtual const Engine::Template* GetForceUpgradePopUp() { return nullptr; }
        /// The template of a debug A/B-test selection view (never asked for).
        virtual const Engine::Template* GetClientABTestDebugView() { return nullptr; }
    };

    Server();
    /// Stops the queue and every routine of this client.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Start-up: store, environment, identity, record types, the tick, the cache, the new-player hook.
    void Initialise(IDelegate* delegate);

    /// Queues `request` (see the file comment); answers its queue key at once. `cacheTimeout` in ms,
    /// `responseTimeout` in seconds (not above 0 = none).
    std::string QueueRequest(Requests::Request request, const std::string& groupId, ErrorCallback errorCallback,
                             ResponseCallback finishedCallback, ResponseCallback cacheCallback, int64_t cacheTimeout,
                             float responseTimeout);
    /// When the key is active: drops all its callbacks, and cancels it when it is marked trashable.
    void UnqueueRequest(const std::string& queueKey);
    /// Removes the callbacks of `groupId` from every item; a trashable item left without callbacks is cancelled.
    void CancelGroupRequest(const std::string& groupId);
    /// Marks a queued item trashable (cancelled when its callbacks go) or not.
    void MarkRequestAsTrashable(const std::string& queueKey, bool ditch);
    /// Pauses the queue: the tick sends nothing.
    void PauseQueue() { m_queuePaused = true; }
    /// Resumes the queue.
    void UnPauseQueue() { m_queuePaused = false; }
    /// Runs CheckQueue now unless paused.
    void FlushQueue();
    /// App pause notification (from start-up): when pausing, writes the cache, then flushes the queue.
    void OnApplicationPause(bool paused);
    /// App quit notification: nothing.
    void OnApplicationQuit() {}

    /// Device epoch ms plus the measured server offset.
    int64_t GetServerAdjustedEpochTimeMills() const;
    /// Server clock minus device clock in ms (0 until the first answer with a time).
    int64_t GetUTCOffset() const { return m_lastServerTimeOffset; }
    /// True while talking to the live environment.
    bool IsCurrentEnvironmentLive() const { return m_currentEnviroment == ServerEnviromentID::LIVE; }
    /// The current environment.
    ServerEnviromentID GetCurrentEnvironment() const { return m_currentEnviroment; }
    /// The base URL in use (ends in "/").
    const std::string& GetBaseURI() const { return m_baseURI; }
    /// True while requests are frozen.
    bool GetRequestsFrozen() const { return m_authDetails.freezeRequests; }
    /// The identity.
    AuthDetails& GetAuthDetails() { return m_authDetails; }
    const AuthDetails& GetAuthDetails() const { return m_authDetails; }
    /// The identity (same object).
    AuthDetails* GetAuthPlayer() { return &m_authDetails; }
    /// True when this run started on a new application version.
    bool IsNewVersion() const { return m_isNewVersion; }
    /// True when this run is the first of the installation.
    bool IsNewInstallation() const { return m_isNewInstallation; }
    /// True while the network is lost (the last request got no HTTP answer).
    bool NetworkLoss() const { return m_networkLoss; }
    /// True while the queue is paused.
    bool IsQueuePaused() const { return m_queuePaused; }
    /// The queue.
    OrderedMap<QueueItemPtr>& GetRequestQueue() { return m_requestQueue; }
    /// The record and answer store.
    ServerCache& GetServerCache() { return *m_serverCache; }
    /// Record types kept when the cache is renewed.
    const std::vector<std::string>& GetObjectTypesToKeepInCache() const { return m_objectTypesToKeepInCache; }

    /// Writes the cache file: records and answers marked for it, and the queued requests marked to retry
    /// from disk (see ServerCache.h). Also runs whenever such a request is queued or answered.
    void WriteOutCache(bool threaded);
    /// Clears the record store (important entries stay).
    void ClearCache() { m_serverCache->Clear(); }
    /// Empties the record store and removes the local cache files.
    void NukeLocalCache();
    /// The stored record for `key` (filled first), or null.
    RecordPtr GetObjectFromCache(const std::string& key) const { return m_serverCache->GetRecord(key); }
    /// The stored record as T, or null when absent or of another type.
    template <class T>
    std::shared_ptr<T> GetObjectFromCache(const std::string& key) const {
        return m_serverCache->GetRecord<T>(key);
    }
    /// Removes a record from the store.
    void RemoveServerObject(const ServerObjectDocument& document) { m_serverCache->RemoveObject(document.objectID); }
    /// Sets a stored record's importance.
    void SetCacheItemImportant(const std::string& key, bool important) {
        m_serverCache->SetCacheItemImportant(key, important);
    }
    /// A temporary record (see ServerCache::CreateServerObject).
    template <class T>
    std::shared_ptr<T> CreateServerObject() {
        return m_serverCache->CreateServerObject<T>();
    }
    /// Registers `objectTypeName` for plain ServerObjectDocument records.
    void RegisterProjectServerObject(const std::string& objectTypeName);

    // ---- wire format (public for tests and tools) ----
    /// base URL + endpoint [+ "/" + uriObject] [+ "/" + action].
    std::string CreateAuthURLPrefix(const Requests::Request& request) const;
    /// The signed payload table of `request` (sets requestData.uri to the URL prefix and may store the
    /// signature in requestHash).
    JsonTable CreateAuthPayload(Requests::Request& request);
    /// The payload as a form-encoded query ("k=v&..."; null values as "null").
    static std::string SerializePayload(const JsonTable& payload);
    /// HMAC keyed by the URL prefix over the JSON text of the arguments; "" when they cannot be written.
    static std::string CreateQueueKey(const std::string& urlPrefix, const Requests::RequestData& requestData);
    /// Form encoding of UTF-8 text (unreserved characters kept, space as "+", the rest %XX).
    static std::string UrlEncode(const std::string& text);
    /// Appends the form encoding of `text` (as UrlEncode) to `out`.
    static void AppendUrlEncoded(std::string& out, std::string_view text);
    /// Runs one pass over the queue now (the tick's work), paused or not.
    void CheckQueue();
    /// True while the tick routine runs.
    bool IsQueueActive() const { return m_queueActive; }

    /// How the force-upgrade popup is shown (the UI framework installs its popup opener; without one the
    /// template is instantiated at the root of the scene).
    static void SetForceUpgradePresenter(std::function<void(const Engine::Template*)> presenter);

private:
    void StartQueue();
    void StopRoutines();
    Engine::Routine QueueRoutine();
    Engine::Routine UnpauseAfter(float seconds);
    Engine::Routine TimeoutRoutine(QueueItemPtr item);
    struct EarlyAnswer;  // an answer decoded on the transport's thread (Server.cpp)
    Engine::Routine ProcessResponseRecieved(std::shared_ptr<HTTP::Request> http, QueueItemPtr item,
                                            std::shared_ptr<EarlyAnswer> early);
    void AuthRequest(const QueueItemPtr& item);
    bool CheckServerKnownErrors(int status, const QueueItemPtr& item);
    void HandleDecodedAnswer(const QueueItemPtr& item, int httpStatus, const std::optional<std::string>& message,
                             JsonValue outer, JsonValue inner);
    void QueueItemError(const QueueItemPtr& item, const JsonTable& error);
    void RetryQueueItem(const QueueItemPtr& item, bool forced);
    void ProcessRedirect();
    void SetBaseURIFromEnvironment();
    void CreateNewIdentity();
    void RegisterServerObjectTypes();
    void InitialiseCache();
public:
    /// Registers the kit's own record types with the record factory (start-up does it after the
    /// project's; the fuzz targets call it alone). Registering twice changes nothing.
    static void RegisterKitServerObjectTypes();
private:
    void ShowForceUpgradePopUp();
    Engine::RoutineHandle Run(Engine::Routine routine);
    static bool ShouldFreezeRequests(const JsonTable& resources);
    static JsonTable ErrorTable(int32_t code, const std::optional<std::string>& status);

    std::vector<std::string> m_objectTypesToKeepInCache;
    OrderedMap<QueueItemPtr> m_requestQueue;
    bool m_queueActive = false;
    std::string m_baseURI;
    std::unique_ptr<ServerCache> m_serverCache;
    bool m_networkLoss = false;
    bool m_queuePaused = false;
    int64_t m_lastServerTimeOffset = 0;
    bool m_isNewVersion = false;
    bool m_isNewInstallation = false;
    bool m_restoringCache = false;  // saved requests are being queued again from the cache file
    ServerEnviromentID m_currentEnviroment = ServerEnviromentID::UNKNOWN;
    AuthDetails m_authDetails;
    IDelegate* m_delegate = nullptr;
    std::vector<Engine::RoutineHandle> m_routines;  // everything this client started on the host
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // seen by HTTP callbacks after destruction
};

}  // namespace ZDServer::Server
