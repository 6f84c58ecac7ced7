/*
 * Sends the settings request and routes its outcome back to one delegate. GetGameSettings wraps
 * the delegate in three callbacks, and the static request class builds the GET and puts it in the
 * backend client's queue. Exactly which callback runs is up to that queue.
 */
#include "game_settings/GameSettingsServer.h"

#include "core/Umbrella.h"
#include "game_settings/GameSettings.h"

namespace ZDServer::Requests {

Request GameSettingsRequest::MakeRequest(const BaseOptions& options) {
    Request request = Request::Make("GET", ENDPOINT, options.GetArgs());
    request.cacheToDisk = true;
    request.cacheObjectIDs = std::vector<std::string>{ZDGameSettings::GameSettings::OBJECT_ID};
    return request;
}

std::string GameSettingsRequest::RequestGameSettings(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                                     Server::ResponseCallback successCallback,
                                                     Server::ResponseCallback cacheCallback) {
    auto* server = ZDCore::Umbrella::Instance().Server();
    // The callbacks are dropped unrun here, so the empty key is the caller's one sign that no
    // outcome will follow.
    if (!server) return {};
    return server->AddRequest(MakeRequest(options), options.Group(), std::move(errorCallback),
                              std::move(successCallback), std::move(cacheCallback), options.cacheTimeOut, -1.f);
}

GameSettingsServer::GameSettingsServer(IDelegate* iDelegate)
    : BaseServer("ZDServer.Requests.GameSettingsServer"), m_delegate(iDelegate) {}

std::string GameSettingsServer::GetGameSettings(int64_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // The callbacks capture a raw this, so each tests this weak copy before touching a member.
    // Capturing m_alive itself would keep the flag alive after the wrapper is gone, and the test
    // would then pass on a dead object.
    std::weak_ptr<bool> alive = m_alive;
    return GameSettingsRequest::RequestGameSettings(
        options,
        [this, alive](const ZDCore::Utils::JsonTable&) {
            // The error table is ignored: the delegate learns that the request failed, not why.
            if (!alive.expired() && m_delegate) m_delegate->GetGameSettingsFail();
        },
        [this, alive](const Server::ResponsePtr& objHandler) {
            if (!alive.expired() && m_delegate) m_delegate->GetGameSettingsSuccess(objHandler);
        },
        [this, alive](const Server::ResponsePtr& objHandler) {
            if (!alive.expired() && m_delegate) m_delegate->GetGameSettingsCache(objHandler);
        });
}

}  // namespace ZDServer::Requests
