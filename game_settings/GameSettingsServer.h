#pragma once
// The settings endpoint: GET "games-settings", cached to disk, answerable from the stored record "settings".
// GameSettingsRequest builds and queues the request; GameSettingsServer is the wrapper the settings manager
// owns, turning the three outcomes into its delegate's calls.
//
// The backend decides the variant (A/B group, country); the request carries no variant arguments. A
// network answer carries the document as the helper object "settings" (the record store turns it into the
// "game" record "settings"); a stored answer holds that record as its hit.
//
// Ownership: the wrapper is owned by the GameSettingsManager; the delegate outlives it, and answers that
// arrive after the wrapper is gone reach nobody. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "server/BaseServer.h"
#include "server/QueueItem.h"
#include "server/Request.h"

namespace ZDServer::Requests {

/// Builds and queues the settings request. Static only.
class GameSettingsRequest {
public:
    /// The endpoint.
    static constexpr const char* ENDPOINT = "games-settings";

    /// The request: GET "games-settings", cacheToDisk, cacheObjectIDs ["settings"], args = `options`' keys.
    static Request MakeRequest(const BaseOptions& options);
    /// Queues the request through the backend access (group = the options' group, cache timeout = the
    /// options' cacheTimeOut ms, no response timeout). Answers the queue key ("" without a backend client:
    /// then no callback ever runs).
    static std::string RequestGameSettings(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                           Server::ResponseCallback successCallback,
                                           Server::ResponseCallback cacheCallback);
};

/// The settings endpoint wrapper.
class GameSettingsServer : public BaseServer {
public:
    /// Where the outcomes go. Main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// A network answer, or a stored answer younger than the cache timeout.
        virtual void GetGameSettingsSuccess(const Server::ResponsePtr& objHandler) = 0;
        /// A stored answer older than the cache timeout, handed over while the request goes to the network.
        virtual void GetGameSettingsCache(const Server::ResponsePtr& objHandler) = 0;
        /// The request failed.
        virtual void GetGameSettingsFail() = 0;
    };

    /// A wrapper reporting to `iDelegate`.
    explicit GameSettingsServer(IDelegate* iDelegate);
    ~GameSettingsServer() override = default;
    GameSettingsServer(const GameSettingsServer&) = delete;
    GameSettingsServer& operator=(const GameSettingsServer&) = delete;

    /// Asks for the settings; a stored answer up to `cacheTimeout` ms old counts as fresh. Answers the queue
    /// key ("" when the request could not be queued).
    std::string GetGameSettings(int64_t cacheTimeout);

private:
    IDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // its weak copies in the callbacks expire with it
};

}  // namespace ZDServer::Requests
