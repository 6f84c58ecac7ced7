/*
 * Creates the consent manager at start-up and connects it to the Umbrella slot, to the player
 * handler that delivers the backend's consent record, and to the ads manager. Run makes these
 * links first and initialises the manager last. Later pause changes are passed on to it.
 */
#include "gdpr/GDPRStartUp.h"

#include "ads/AdsManager.h"
#include "core/Bootstrap.h"
#include "core/access/AdsAccess.h"
#include "core/Umbrella.h"
#include "gdpr/GDPRInterface.h"
#include "gdpr/GDPRManager.h"
#include "server/GDPRServer.h"
#include "server/PlayerHandler.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerStartUp.h"

namespace ZDGDPR::GDPR {

// Both are defined here because the header only forward-declares GDPRManager, and unique_ptr needs
// the full type to delete it.
GDPRStartUp::GDPRStartUp() = default;
GDPRStartUp::~GDPRStartUp() = default;

void GDPRStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    m_gdprManager = std::make_unique<GDPRManager>();
    ZDCore::Umbrella::Instance().InitialiseGDPRUmbrella(m_gdprManager.get());
    ZDServer::Player::PlayerHandler::SetConsentForwarder(
        [](GDPRManager* manager, const ZDServer::Server::ResponsePtr& answer) {
            if (manager == nullptr || !answer) return;
            // An answer without a consent record leaves the manager's current record in place.
            if (auto record = answer->GetHelperObject<ZDServer::Requests::GDPRConsentRecord>())
                manager->SetConsentRecord(std::move(record));
        });
    if (auto* server = bootstrap.FindStep<ZDServer::ServerStartUp>(ZDServer::ServerStartUp::NAME))
        if (auto* players = server->GetPlayerHandler()) {
            players->SetGDPRManager(m_gdprManager.get());
            m_gdprManager->SetRecordRefresher([players] { players->RefreshPlayer(); });
        }
    // The ads manager started before us: it takes consent from us, and asks us for the pacing rules.
    if (auto* ads = ZDCore::Umbrella::Instance().Ads()) {
        if (auto* adsManager = ads->GetAdsManager()) {
            m_gdprManager->SetAdsManager(adsManager);
            adsManager->SetGDPRManager(m_gdprManager.get());
        }
    }
    // Comes last because Initialise may already show the popup, and the answer needs the ads link
    // set above.
    m_gdprManager->Initialise(bootstrap.GetConfiguration().gdprInterface);
}

void GDPRStartUp::OnApplicationPause(bool paused) {
    // The manager is null until Run, so a pause before then is ignored.
    if (m_gdprManager) m_gdprManager->DoOnApplicationPause(paused);
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({GDPRStartUp::NAME, ZDCore::StartUpPlace::GDPR, ZDCore::PausePlace::GDPR,
               [] { return std::make_unique<GDPRStartUp>(); }});
}

}  // namespace ZDGDPR::GDPR
