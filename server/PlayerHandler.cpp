/*
 * Fetches or registers the player, keeps the latest record and sends device values back when they
 * differ from it. Requests go out through the PlayerServer, whose answers return to HandlePlayer
 * or PlayerCreated, and both end in SetPlayer. SetPlayer may start platform lookups, whose results
 * lead to updates, and the answers to those updates pass through SetPlayer again. Initialise must
 * run first, since it supplies the server and creates the PlayerServer.
 */
#include "server/PlayerHandler.h"

#include <algorithm>
#include <cctype>

#include "core/Crypto.h"
#include "core/DeviceSettingsManager.h"
#include "core/Umbrella.h"
#include "core/access/AnalyticsAccess.h"
#include "platform/AdvertisingId.h"
#include "platform/PushToken.h"
#include "server/ClientABTestSystem.h"
#include "server/Player.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerEvents.h"

namespace ZDServer::Player {

namespace {
// Shared by all handlers, and created on first use so that it can be set before any handler
// exists.
PlayerHandler::ConsentForwarder& Forwarder() {
    static PlayerHandler::ConsentForwarder forwarder;
    return forwarder;
}
}  // namespace

PlayerHandler::PlayerHandler() = default;

PlayerHandler::~PlayerHandler() {
    *m_alive = false;
    // Both registrations captured a raw `this` and are keyed by it, so they must go before the
    // object does.
    Platform::PushToken::RemoveListener(this);
    ZDCore::DeviceSettings::RecievedCountryCode.Unsubscribe(this);
}

void PlayerHandler::SetConsentForwarder(ConsentForwarder forwarder) { Forwarder() = std::move(forwarder); }

// The request comes last because CreateOrGetPlayer returns at once without the server and the
// PlayerServer. The PlayerServer also exists before the listeners that use it are added.
void PlayerHandler::Initialise(Server::Server* server, ZDCore::DeviceSettingsManager* deviceSettingsManager,
                               ClientAB::ClientABTestSystem* clientABTestSystem) {
    m_server = server;
    m_deviceSettingsManager = deviceSettingsManager;
    m_playerServer = std::make_unique<Requests::PlayerServer>(this);
    Platform::PushToken::AddListener(this, [this](const std::string& token) { GotNotificationToken(token); });
    ZDCore::DeviceSettings::RecievedCountryCode.Subscribe(
        this, [this](const std::string& code) { HandleRecievedCountryCode(code); });
    CreateOrGetPlayer(clientABTestSystem);
}

std::string PlayerHandler::PlayerId() const { return m_server ? m_server->GetAuthDetails().authPlayerId : ""; }

void PlayerHandler::CreateOrGetPlayer(ClientAB::ClientABTestSystem* clientABTestSystem) {
    if (!m_server || !m_playerServer) return;
    const std::string id = PlayerId();
    if (id.empty()) {
        // Stays unset without an A/B system, which differs from passing an empty table of groups.
        std::optional<ZDCore::Utils::JsonTable> groups;
        if (clientABTestSystem) groups = clientABTestSystem->AssignGroups();
        m_playerServer->CreatePlayer(*m_server, groups);
    } else {
        m_playerServer->GetPlayer(*m_server, id);
    }
}

void PlayerHandler::RefreshPlayer() {
    const std::string id = PlayerId();
    if (m_server && m_playerServer && !id.empty()) m_playerServer->GetPlayer(*m_server, id);
}

// The record stores the hash, so the comparison is made on hashes. Upper-casing first gives "ab-1"
// and "AB-1" the same hash, and so no needless update.
void PlayerHandler::GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled,
                                             const std::string&) {
    if (!trackingEnabled) return;
    std::string upper = advertisingId;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string hashed = ZDCore::Utils::Encryption::CalculateMD5Hash(upper);
    if (m_player && m_player->advertisingID != hashed && m_playerServer)
        m_playerServer->UpdatePlayerAdvertisingID(PlayerId(), hashed);
}

// The flag is set before the request goes out, so later codes in the same run are ignored.
void PlayerHandler::HandleRecievedCountryCode(const std::string& countryCode) {
    if (m_sentCountryCode || countryCode.empty() || !m_playerServer) return;
    m_sentCountryCode = true;
    m_playerServer->UpdatePlayer(PlayerId(), countryCode);
}

void PlayerHandler::GotNotificationToken(const std::string& token) {
    if (m_player && m_player->pushNotificationToken != token && m_playerServer)
        m_playerServer->UpdatePlayerNotificationToken(PlayerId(), token);
}

void PlayerHandler::HandlePlayer(const std::shared_ptr<Player>& player, const Server::ResponsePtr& answer) {
    SetPlayer(player);
    // The record is already stored when the forwarder runs. An empty std::function throws when
    // called, hence the second test.
    if (m_gdprManager && Forwarder()) Forwarder()(m_gdprManager, answer);
}

void PlayerHandler::PlayerCreated(const std::shared_ptr<Player>& player) {
    // The id comes from the server's auth details, not from the record, and is set before
    // NewPlayer is raised so that listeners find analytics ready.
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics()) analytics->SetPlayerID(PlayerId());
    SetPlayer(player);
    Events::ServerEvents::NewPlayer.Raise(player);
}

void PlayerHandler::SetPlayer(const std::shared_ptr<Player>& player) {
    if (!player) return;
    // Compares with the previous record, so it must precede the assignment. If the first record
    // has no country and the answer to the country update says "NL", the event is raised then.
    if (m_player && m_player->country != player->country) Events::ServerEvents::ServerRecievedCountryCode.Raise();
    m_player = player;
    // The record is stored before the platform is asked, because GotAdvertisingIdentifier needs it
    // for its comparison.
    if (!m_requestedAdvertisingIDThisBoot) {
        m_requestedAdvertisingIDThisBoot = true;
        Platform::AdvertisingId::Request(
            [this, alive = std::weak_ptr<bool>(m_alive)](const std::string& id, bool tracking, const std::string& error) {
                if (!alive.expired()) GotAdvertisingIdentifier(id, tracking, error);
            });
    }
    if (player->country.empty())
        if (auto* settings = m_deviceSettingsManager.Get()) settings->Settings().RequestProductLocale("");
}

}  // namespace ZDServer::Player
