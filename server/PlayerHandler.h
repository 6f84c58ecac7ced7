#pragma once
// Drives the player at start-up and keeps its record up to date.
//
//  - Start-up: without a stored player id the install registers (client A/B groups assigned first), else
//    the stored player is fetched.
//  - Every player record that arrives is kept; a record whose country differs from the previous one raises
//    ServerEvents::ServerRecievedCountryCode (the first record of a run never does). The first record of a
//    run also asks the platform for the advertising identifier; a record without a country asks the
//    device settings to look the country up.
//  - Upkeep, each a PUT on "users"/player id: the country once per run (never empty); the advertising id
//    (MD5 of its upper-cased text, only when tracking is allowed) when it differs from the record's; the
//    push token when it differs from the record's.
//  - A registration sets the analytics player id, keeps the player and raises ServerEvents::NewPlayer.
//  - Errors do nothing: the game goes on without a backend player.
//
// Ownership: owned by Bootstrap for the process (tests make their own); owns its PlayerServer; refers to
// the Server, the device settings (weakly) and the GDPR manager. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "core/ServiceForwards.h"
#include "engine/Object.h"
#include "server/PlayerServer.h"
#include "server/QueueItem.h"

namespace ZDServer::Player {

class Player;

/// The player's lifecycle against the backend.
class PlayerHandler : public Requests::PlayerServer::IDelegate {
public:
    /// Hands a player answer's consent record to the GDPR manager (installed by the consent service).
    using ConsentForwarder = std::function<void(ZDGDPR::GDPR::GDPRManager*, const Server::ResponsePtr&)>;

    PlayerHandler();
    ~PlayerHandler() override;
    PlayerHandler(const PlayerHandler&) = delete;
    PlayerHandler& operator=(const PlayerHandler&) = delete;

    /// Keeps the server and the device settings, listens for push tokens and country codes, then
    /// CreateOrGetPlayer.
    void Initialise(Server::Server* server, ZDCore::DeviceSettingsManager* deviceSettingsManager,
                    ClientAB::ClientABTestSystem* clientABTestSystem);
    /// Registers (no stored player id) or fetches the stored player.
    void CreateOrGetPlayer(ClientAB::ClientABTestSystem* clientABTestSystem);
    /// Fetches the registered player again (nothing before registration); its answer brings the current
    /// consent record, as at start-up.
    void RefreshPlayer();
    /// The GDPR manager that receives the consent record of player answers (may be null).
    void SetGDPRManager(ZDGDPR::GDPR::GDPRManager* gdprManager) { m_gdprManager = gdprManager; }
    /// How a consent record reaches the GDPR manager (the consent service installs it).
    static void SetConsentForwarder(ConsentForwarder forwarder);

    /// The platform's advertising identifier answer.
    void GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled, const std::string& error);
    /// The device's country code answer.
    void HandleRecievedCountryCode(const std::string& countryCode);
    /// A remote-notification token.
    void GotNotificationToken(const std::string& token);

    void HandlePlayer(const std::shared_ptr<Player>& player, const Server::ResponsePtr& answer) override;
    void PlayerCreated(const std::shared_ptr<Player>& player) override;
    void Error() override {}

    /// The last player record received, or null.
    const std::shared_ptr<Player>& GetPlayer() const { return m_player; }

private:
    void SetPlayer(const std::shared_ptr<Player>& player);
    std::string PlayerId() const;

    std::unique_ptr<Requests::PlayerServer> m_playerServer;
    std::shared_ptr<Player> m_player;
    bool m_requestedAdvertisingIDThisBoot = false;
    bool m_sentCountryCode = false;
    Server::Server* m_server = nullptr;
    Engine::WeakRef<ZDCore::DeviceSettingsManager> m_deviceSettingsManager;
    ZDGDPR::GDPR::GDPRManager* m_gdprManager = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ZDServer::Player
