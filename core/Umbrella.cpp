/*
 * Fills and empties the locator's slots. Start-up passes in services, each call wraps them in a
 * new access object, and the header's getters hand out raw pointers to it. Those pointers are
 * valid only until the slot is replaced or cleared, so callers should fetch them afresh instead of
 * storing them.
 */
#include "core/Umbrella.h"

namespace ZDCore {

// Defined here and not inside the class, because deleting through the unique_ptr members needs the
// access classes complete, and the class body only forward-declares them.
Umbrella::Umbrella() = default;
Umbrella::~Umbrella() = default;

Umbrella& Umbrella::Instance() {
    static Umbrella s_instance;
    return s_instance;
}

void Umbrella::InitialiseCoreUmbrella(SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
                                      Engine::WeakRef<DeviceSettingsManager> deviceSettingsManager,
                                      LocalPushNotification* localPushNotification, CoreUI* coreUI,
                                      NetworkSettingsManager* networkSettingsManager) {
    // A second call drops all its arguments, even if the first passed null for some service; only
    // Clear() makes the slot fillable again.
    if (m_core) return;
    m_core = std::make_unique<CoreAccess>(saveDataManager, useStatsManager, std::move(deviceSettingsManager),
                                          localPushNotification, coreUI, networkSettingsManager);
}

void Umbrella::InitialiseServerUmbrella(ZDServer::Server::Server* server,
                                        ZDServer::ClientAB::ClientABTestSystem* clientABTestSystem) {
    // The assignment deletes the former access object, so a pointer obtained from Server() before
    // this call dangles.
    m_server = std::make_unique<ServerAccess>(server, clientABTestSystem);
}

void Umbrella::InitialiseLocalisationUmbrella(ZDLocalisation::TextManager* textManager) {
    if (!m_localisation) m_localisation = std::make_unique<LocalisationAccess>(textManager);
}

void Umbrella::InitialiseGameSettingsUmbrella(ZDGameSettings::GameSettingsManager* gameSettingsManager) {
    if (!m_gameSettings) m_gameSettings = std::make_unique<GameSettingsAccess>(gameSettingsManager);
}

void Umbrella::InitialiseAnalyticsUmbrella(ZDAnalytics::Analytics::AnalyticsHandler* analyticsHandler) {
    if (!m_analytics) m_analytics = std::make_unique<AnalyticsAccess>(analyticsHandler);
}

void Umbrella::InitialiseAdsUmbrella(Engine::WeakRef<ZDAds::Ads::AdsManager> adsManager) {
    // The reference is moved from only when the slot is empty.
    if (!m_ads) m_ads = std::make_unique<AdsAccess>(std::move(adsManager));
}

void Umbrella::InitialiseGDPRUmbrella(ZDGDPR::GDPR::GDPRManager* gdprManager) {
    if (!m_gdpr) m_gdpr = std::make_unique<GDPRAccess>(gdprManager);
}

void Umbrella::InitialiseCrossPromotionUmbrella(
    ZDCrossPromotion::CrossPromotion::CrossPromotionManager* crossPromotionManager,
    ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* crossPromotionDisplay) {
    m_crossPromotion = std::make_unique<CrossPromotionAccess>(crossPromotionManager, crossPromotionDisplay);
}

void Umbrella::InitialiseMarketUmbrella(ZDMarket::MarketManager* marketManager) {
    m_market = std::make_unique<MarketAccess>(marketManager);
}

void Umbrella::InitialiseRatingUmbrella(ZDRating::Rating::RatingsManager* ratingsManager) {
    if (!m_rating) m_rating = std::make_unique<RatingAccess>(ratingsManager);
}

void Umbrella::InitialiseAudioUmbrella(ZDAudio::AudioManager* audioManager) {
    m_audio = std::make_unique<AudioAccess>(audioManager);
}

void Umbrella::InitialiseHapticsUmbrella(Engine::WeakRef<ZDHaptics::HapticsManager> hapticsManager) {
    if (!m_haptics) m_haptics = std::make_unique<HapticsAccess>(std::move(hapticsManager));
}

// Deletes the access objects but not the services they point to. Afterwards every getter returns
// nullptr, and the slots that keep their first object accept a new one, which lets a later
// start-up or the next test begin afresh.
void Umbrella::Clear() {
    m_ads.reset();
    m_analytics.reset();
    m_audio.reset();
    m_core.reset();
    m_crossPromotion.reset();
    m_gameSettings.reset();
    m_gdpr.reset();
    m_haptics.reset();
    m_localisation.reset();
    m_market.reset();
    m_rating.reset();
    m_server.reset();
}

}  // namespace ZDCore
