/*
 * Builds the backend client's objects in dependency order and passes pause and quit on to the
 * client. The player handler comes last because it is given both the client and the A/B test
 * system. This step owns all three and hands them out as raw pointers.
 */
#include "server/ServerStartUp.h"

#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "core/VendorID.h"
#include "core/ui/PopUpBase.h"
#include "server/ClientABTestSystem.h"
#include "server/PlayerHandler.h"
#include "server/PlayersRequest.h"
#include "server/Server.h"
#include "server/PopupForceUpgrade.h"
#include "server/ServerInterface.h"

namespace ZDServer {

ServerStartUp::ServerStartUp() = default;
// Defined here because destroying the unique_ptr members needs their complete types, which the
// header only forward-declares.
ServerStartUp::~ServerStartUp() = default;

void ServerStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    ZDServer::Server::ServerInterface* configuration = bootstrap.GetConfiguration().serverInterface;
    // HTTP 426 opens the force-upgrade popup as a popup of the UI framework (counted, above the screens).
    UI::PopupForceUpgrade::RegisterTemplate();
    // Set before the client exists, so that the presenter is in place for its first request.
    Server::Server::SetForceUpgradePresenter([](const Engine::Template* popup) {
        ZDCore::PopUpBase::ShowPopup<UI::PopupForceUpgrade>(popup);
    });
    m_clientABTestSystem = std::make_unique<ClientAB::ClientABTestSystem>();
    m_clientABTestSystem->Initialise(configuration);
    // The registration sends the core's device identity.
    Requests::PlayersRequest::SetVendorIdProvider([] { return ZDCore::VendorID::get(); });
    m_server = std::make_unique<Server::Server>();
    m_server->Initialise(configuration);
    ZDCore::Umbrella::Instance().InitialiseServerUmbrella(m_server.get(), m_clientABTestSystem.get());
    m_playerHandler = std::make_unique<Player::PlayerHandler>();
    m_playerHandler->Initialise(m_server.get(), bootstrap.GetDeviceSettingsManager(), m_clientABTestSystem.get());
}

void ServerStartUp::OnApplicationPause(bool paused) {
    // Null until Run has created the client; a pause before that is dropped.
    if (m_server) m_server->OnApplicationPause(paused);
}

void ServerStartUp::OnApplicationQuit() {
    if (m_server) m_server->OnApplicationQuit();
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({ServerStartUp::NAME, ZDCore::StartUpPlace::SERVER, ZDCore::PausePlace::SERVER,
               [] { return std::make_unique<ServerStartUp>(); }});
}

}  // namespace ZDServer
