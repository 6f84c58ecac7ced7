// The start-up step of the backend client: the client A/B test system, the backend client itself (from
// the scene's server configuration), the Server slot of the Umbrella, then the player handler, which
// registers this install or fetches its player.
#include "core/Bootstrap.h"
#include "core/VendorID.h"
#include "core/Umbrella.h"
#include "server/ClientABTestSystem.h"
#include "server/PlayerHandler.h"
#include "server/PlayersRequest.h"
#include "server/Server.h"
#include "server/ServerInterface.h"

namespace ZDCore {

void Bootstrap::CreateServer() {
    m_clientABTestSystem = std::make_unique<ZDServer::ClientAB::ClientABTestSystem>();
    m_clientABTestSystem->Initialise(m_serverInterface);
    // The registration sends the core's device identity.
    ZDServer::Requests::PlayersRequest::SetVendorIdProvider([] { return VendorID::get(); });
    m_server = std::make_unique<ZDServer::Server::Server>();
    m_server->Initialise(m_serverInterface);
    Umbrella::Instance().InitialiseServerUmbrella(m_server.get(), m_clientABTestSystem.get());
    m_playerHandler = std::make_unique<ZDServer::Player::PlayerHandler>();
    m_playerHandler->Initialise(m_server.get(), m_deviceSettingsManager.Get(), m_clientABTestSystem.get());
}

}  // namespace ZDCore
