/*
 * Translates player operations into PlayersRequest calls and hands the outcomes to the delegate.
 * Fetches and updates share one success handler that ends in HandlePlayer, while registration has
 * its own that ends in PlayerCreated. The single-field updates all go through Update. Apart from
 * the acquisition upload, callbacks test a weak liveness token before using the wrapper.
 */
#include "server/PlayerServer.h"

#include "core/Umbrella.h"
#include "core/access/CoreAccess.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/ResponseObjectHandler.h"

namespace ZDServer::Requests {

PlayerServer::PlayerServer(IDelegate* delegate) : BaseServer("ZDServer.Requests.PlayerServer"), m_delegate(delegate) {}

// The delegate gets the first hit as the player, or null when there is no answer, and the answer
// itself beside it for its other records.
Server::ResponseCallback PlayerServer::OnPlayer() {
    return [this, alive = std::weak_ptr<bool>(m_alive)](const Server::ResponsePtr& answer) {
        if (!alive.expired() && m_delegate) m_delegate->HandlePlayer(answer ? answer->GetHitFromIndex<Player::Player>(0) : nullptr, answer);
    };
}

Server::ErrorCallback PlayerServer::OnError() {
    return [this, alive = std::weak_ptr<bool>(m_alive)](const JsonTable&) {
        if (!alive.expired() && m_delegate) m_delegate->Error();
    };
}

void PlayerServer::GetPlayer(Server::Server& server, const std::string& authPlayerID) {
    UsersOptions options({authPlayerID});
    PlayersRequest::GetUsers(server, authPlayerID, options, OnError(), OnPlayer(), nullptr);
}

void PlayerServer::CreatePlayer(Server::Server& server, const std::optional<JsonTable>& clientABGroups) {
    // Stays empty when no core service is available, and registration goes ahead all the same.
    std::string locale;
    if (auto* core = ZDCore::Umbrella::Instance().Core()) locale = core->DeviceGetLanguageCode();
    // OnPlayer isn't used here because a new player must reach PlayerCreated, which also sets the
    // analytics id and announces the player.
    PlayersRequest::CreateUser(
        server, locale, OnError(),
        [this, alive = std::weak_ptr<bool>(m_alive)](const Server::ResponsePtr& answer) {
            if (!alive.expired() && m_delegate) m_delegate->PlayerCreated(answer ? answer->GetHitFromIndex<Player::Player>(0) : nullptr);
        },
        nullptr, clientABGroups);
}

// Each caller fills one value and passes the others empty: UpdatePlayer with "NL" sets only the
// country.
void PlayerServer::Update(const std::string& authPlayerID, std::string country, std::string token,
                          std::string advertisingID, std::string vendorID) {
    // The arguments are positional, all of them strings, so a swapped pair would still compile.
    // The four empty ones sit between country and token.
    UpdateOptions options(std::move(country), "", "", "", "", std::move(token), std::move(advertisingID),
                          std::move(vendorID));
    PlayersRequest::UpdateUser(authPlayerID, options, OnError(), OnPlayer(), nullptr);
}

void PlayerServer::UpdatePlayer(const std::string& authPlayerID, const std::string& countryCode) {
    Update(authPlayerID, countryCode, "", "", "");
}

void PlayerServer::UpdatePlayerAdvertisingID(const std::string& authPlayerID, const std::string& advertisingID) {
    Update(authPlayerID, "", "", advertisingID, "");
}

void PlayerServer::UpdatePlayerNotificationToken(const std::string& authPlayerID, const std::string& token) {
    Update(authPlayerID, "", token, "", "");
}

void PlayerServer::UpdatePlayerVendorID(const std::string& authPlayerID, const std::string& vendorID) {
    Update(authPlayerID, "", "", "", vendorID);
}

void PlayerServer::UpdateAcquisition(const std::string& playerID,
                                     const std::shared_ptr<Player::Acquisition>& acquisition) {
    UpdatePlayerAcquisitionDataOptions options(playerID, acquisition);
    // The outcome is dropped on purpose: these callbacks capture nothing, so they need no liveness
    // token and the delegate hears of neither success nor failure.
    PlayersRequest::UpdatePlayerAcquisitionData(options, [](const JsonTable&) {}, [](const Server::ResponsePtr&) {});
}

}  // namespace ZDServer::Requests
