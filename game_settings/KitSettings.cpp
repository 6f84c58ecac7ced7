#include "game_settings/KitSettings.h"

namespace ZDGameSettings {

void WebImageSettings::AddMappings() { AddMapping("imageCacheTimeout", &WebImageSettings::imageCacheTimeout); }

void PushNotificationInfo::AddMappings() {
    AddMapping("timeInMilliSeconds", &PushNotificationInfo::timeInMilliSeconds);
    AddMapping("title", &PushNotificationInfo::title);
    AddMapping("message", &PushNotificationInfo::message);
}

void Links::AddMappings() {
    AddMapping("appstoreIOSURL", &Links::appstoreIOSURL);
    AddMapping("appstoreAndroidURL", &Links::appstoreAndroidURL);
    AddMapping("publishingLink", &Links::publishingLink);
}

void ForceConnectionSettings::AddMappings() {
    AddMapping("showAfterXBoots", &ForceConnectionSettings::showAfterXBoots);
    AddMapping("showAfterXSessions", &ForceConnectionSettings::showAfterXSessions);
    AddMapping("showAfterXGames", &ForceConnectionSettings::showAfterXGames);
    AddMapping("enabled", &ForceConnectionSettings::enabled);
}

void CrossPromotionSettings::AddMappings() {
    AddMapping("maxAdDownloadTime", &CrossPromotionSettings::maxAdDownloadTime);
    AddMapping("imageBackupDisplayTime", &CrossPromotionSettings::ambientImageBackupDisplayTime);
    AddMapping("videoCacheExpireTime", &CrossPromotionSettings::videoCacheExpireTime);
}

void RatingsSettings::AddMappings() {
    AddMapping("iosNative", &RatingsSettings::iosNative);
    AddMapping("iosEnabled", &RatingsSettings::iosEnabled);
    AddMapping("androidEnabled", &RatingsSettings::androidEnabled);
    AddMapping("ratingReviewThreshold", &RatingsSettings::ratingReviewThreshold);
    AddMapping("showAfterXGames", &RatingsSettings::showAfterXGames);
}

void MutationHistorySettings::AddMappings() {
    AddMapping("defaultTimeOut", &MutationHistorySettings::defaultTimeOut);
    AddMapping("defaultPositiveMutationsCount", &MutationHistorySettings::defaultPositiveMutationsCount);
}

void AnalyticsSamplingSettings::List::AddMappings() {
    AddMapping("isWhiteList", &List::isWhiteList);
    AddMapping("providers", &List::providers);
    AddMapping("events", &List::events);
}

void AnalyticsSamplingSettings::AddMappings() {
    AddMapping("nimboMandatoryEvents", &AnalyticsSamplingSettings::nimboMandatoryEvents);
    AddMapping("samplingLists", &AnalyticsSamplingSettings::samplingLists);
}

const std::vector<std::string>& GDPR::DefaultEUCountries() {
    static const std::vector<std::string> s_countries = {
        "GB", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
        "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "CH", "AT"};
    return s_countries;
}

void GDPR::AddMappings() {
    AddMapping("enabled", &GDPR::enabled);
    AddMapping("allowNoConsent", &GDPR::allowNoConsent);
    AddMapping("euCountries", &GDPR::euCountries);
    AddMapping("useAltText", &GDPR::useAltText);
    AddMapping("nativeRating", &GDPR::nativeRating);
    AddMapping("useOneTapGDPRPopUp", &GDPR::useOneTapGDPRPopUp);
    AddMapping("showGDPRReminderEveryX", &GDPR::showGDPRReminderEveryX);
    AddMapping("isReminderLocationTopOfScreen", &GDPR::isReminderLocationTopOfScreen);
    AddMapping("isReminderLocationMiddleOfScreen", &GDPR::isReminderLocationMiddleOfScreen);
    AddMapping("isGDPRReminderAutoClose", &GDPR::isGDPRReminderAutoClose);
    AddMapping("gdprAutoCloseTimer", &GDPR::gdprAutoCloseTimer);
    AddMapping("interstitialGlobalCoolDownNoConsentMultiplier", &GDPR::interstitialGlobalCoolDownNoConsentMultiplier);
    AddMapping("privacyPolicyLink", &GDPR::privacyPolicyLink);
}

void InterstitialLocation::AddMappings() {
    AddMapping("location", &InterstitialLocation::location);
    AddMapping("canShow", &InterstitialLocation::canShow);
    AddMapping("cooldown", &InterstitialLocation::cooldown);
}

void AdSettings::AddMappings() {
    AddMapping("interstitialGlobalCoolDown", &AdSettings::interstitialGlobalCoolDown);
    AddMapping("rewardAdInterstitialCooldown", &AdSettings::rewardAdInterstitialCooldown);
    AddMapping("firstTimeInterstitialStartDelay", &AdSettings::firstTimeInterstitialStartDelay);
    AddMapping("interstitialStartDelay", &AdSettings::interstitialStartDelay);
    AddMapping("bannerCountUpTime", &AdSettings::bannerCountUpTime);
    AddMapping("interstitialLocationSettings", &AdSettings::interstitialLocationSettings);
}

void AdsPlacementProvider::AddMappings() {
    AddMapping("interstitial", &AdsPlacementProvider::interstitial);
    AddMapping("playable", &AdsPlacementProvider::playable);
    AddMapping("reward", &AdsPlacementProvider::reward);
    AddMapping("banner", &AdsPlacementProvider::banner);
}

void NimboSettings::AddMappings() { AddMapping("productCodeForLocaleIOS", &NimboSettings::productCodeForLocaleIOS); }

}  // namespace ZDGameSettings
