#pragma once
// Umbrella: the service locator. Start-up hands every service it creates to one Initialise...Umbrella
// operation, which wraps the service(s) in a small access object and keeps it in that service's slot. All
// other code reaches a service only through its slot's access object (or the static facade Zandor, which
// forwards to them):
//
//   if (auto* core = ZDCore::Umbrella::Instance().Core()) core->SetInt("num_drops", 3);
//
// A slot is empty (nullptr) until its start-up step ran. An access object whose service is absent (never
// created in this build, or a scene-component service that was destroyed) answers the caller's default,
// false for boolean queries, and does nothing for other calls, so the rest of the game keeps running.
//
// Initialise rules: Core, Ads, Analytics, GameSettings, GDPR, Haptics, Localisation and Rating keep their
// first access object (a second call does nothing); Audio, CrossPromotion, Market and Server always store a
// fresh one.
//
// Main thread only; Instance() creates the locator lazily without locking.
#include <memory>

#include "core/ServiceForwards.h"
#include "engine/Object.h"

namespace ZDCore {

/// The service locator (a process-wide plain object).
/// Ownership: owns the twelve access objects; the services themselves are owned by Bootstrap and its steps.
class Umbrella {
public:
    class AdsAccess;
    class AnalyticsAccess;
    class AudioAccess;
    class CoreAccess;
    class CrossPromotionAccess;
    class GameSettingsAccess;
    class GDPRAccess;
    class HapticsAccess;
    class LocalisationAccess;
    class MarketAccess;
    class RatingAccess;
    class ServerAccess;

    /// The locator, created on first use.
    static Umbrella& Instance();

    // ---- slots (nullptr until their start-up step) ----
    /// The ads access object.
    AdsAccess* Ads() const { return m_ads.get(); }
    /// The analytics access object.
    AnalyticsAccess* Analytics() const { return m_analytics.get(); }
    /// The audio access object.
    AudioAccess* Audio() const { return m_audio.get(); }
    /// The core access object (save store, use statistics, device, notifications, core UI, network).
    CoreAccess* Core() const { return m_core.get(); }
    /// The cross-promotion access object.
    CrossPromotionAccess* CrossPromotion() const { return m_crossPromotion.get(); }
    /// The game-settings access object.
    GameSettingsAccess* GameSettings() const { return m_gameSettings.get(); }
    /// The GDPR access object.
    GDPRAccess* GDPR() const { return m_gdpr.get(); }
    /// The haptics access object.
    HapticsAccess* Haptics() const { return m_haptics.get(); }
    /// The localisation access object.
    LocalisationAccess* Localisation() const { return m_localisation.get(); }
    /// The market access object.
    MarketAccess* Market() const { return m_market.get(); }
    /// The rating access object.
    RatingAccess* Rating() const { return m_rating.get(); }
    /// The backend client's access object.
    ServerAccess* Server() const { return m_server.get(); }

    // ---- start-up: each called once by Bootstrap at its step ----
    /// Fills the Core slot (kept if already filled).
    void InitialiseCoreUmbrella(SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
                                Engine::WeakRef<DeviceSettingsManager> deviceSettingsManager,
                                LocalPushNotification* localPushNotification, CoreUI* coreUI,
                                NetworkSettingsManager* networkSettingsManager);
    /// Fills the Server slot (always replaced).
    void InitialiseServerUmbrella(ZDServer::Server::Server* server, ZDServer::ClientAB::ClientABTestSystem* clientABTestSystem);
    /// Fills the Localisation slot (kept if already filled).
    void InitialiseLocalisationUmbrella(ZDLocalisation::TextManager* textManager);
    /// Fills the GameSettings slot (kept if already filled).
    void InitialiseGameSettingsUmbrella(ZDGameSettings::GameSettingsManager* gameSettingsManager);
    /// Fills the Analytics slot (kept if already filled).
    void InitialiseAnalyticsUmbrella(ZDAnalytics::Analytics::AnalyticsHandler* analyticsHandler);
    /// Fills the Ads slot (kept if already filled). The ads manager is a scene component: once destroyed it
    /// counts as absent.
    void InitialiseAdsUmbrella(Engine::WeakRef<ZDAds::Ads::AdsManager> adsManager);
    /// Fills the GDPR slot (kept if already filled).
    void InitialiseGDPRUmbrella(ZDGDPR::GDPR::GDPRManager* gdprManager);
    /// Fills the CrossPromotion slot (always replaced).
    void InitialiseCrossPromotionUmbrella(ZDCrossPromotion::CrossPromotion::CrossPromotionManager* crossPromotionManager,
                                          ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* crossPromotionDisplay);
    /// Fills the Market slot (always replaced).
    void InitialiseMarketUmbrella(ZDMarket::MarketManager* marketManager);
    /// Fills the Rating slot (kept if already filled).
    void InitialiseRatingUmbrella(ZDRating::Rating::RatingsManager* ratingsManager);
    /// Fills the Audio slot (always replaced).
    void InitialiseAudioUmbrella(ZDAudio::AudioManager* audioManager);
    /// Fills the Haptics slot (kept if already filled). A scene component: absent once destroyed.
    void InitialiseHapticsUmbrella(Engine::WeakRef<ZDHaptics::HapticsManager> hapticsManager);

    /// Empties every slot. Called when the owning Bootstrap goes away (so no slot outlives its services)
    /// and by tests.
    void Clear();

    ~Umbrella();

private:
    Umbrella();

    std::unique_ptr<AdsAccess> m_ads;
    std::unique_ptr<AnalyticsAccess> m_analytics;
    std::unique_ptr<AudioAccess> m_audio;
    std::unique_ptr<CoreAccess> m_core;
    std::unique_ptr<CrossPromotionAccess> m_crossPromotion;
    std::unique_ptr<GameSettingsAccess> m_gameSettings;
    std::unique_ptr<GDPRAccess> m_gdpr;
    std::unique_ptr<HapticsAccess> m_haptics;
    std::unique_ptr<LocalisationAccess> m_localisation;
    std::unique_ptr<MarketAccess> m_market;
    std::unique_ptr<RatingAccess> m_rating;
    std::unique_ptr<ServerAccess> m_server;
};

}  // namespace ZDCore

// The access classes, so that including Umbrella.h is enough to use any slot.
#include "core/access/AdsAccess.h"
#include "core/access/AnalyticsAccess.h"
#include "core/access/AudioAccess.h"
#include "core/access/CoreAccess.h"
#include "core/access/CrossPromotionAccess.h"
#include "core/access/GDPRAccess.h"
#include "core/access/GameSettingsAccess.h"
#include "core/access/HapticsAccess.h"
#include "core/access/LocalisationAccess.h"
#include "core/access/MarketAccess.h"
#include "core/access/RatingAccess.h"
#include "core/access/ServerAccess.h"
