/*
 * Binds the JSON keys of the settings blocks to the fields that receive their values. Each
 * AddMappings override pairs a key with a member pointer, and numeric fields also pass a range
 * whose type matches the field: int32_t, int64_t or float. Text, flags and arrays pass none. Array
 * elements that are records, such as InterstitialLocation, declare their keys in their own
 * override.
 */
#include "game_settings/KitSettings.h"

#include "game_settings/SettingsRanges.h"

namespace ZDGameSettings {

using namespace Ranges;

// DURATION_MS tops out at 3650 days of 86,400,000 ms, which is 315,360,000,000, so the fields it
// bounds have to be 64-bit.
void WebImageSettings::AddMappings() { AddMapping("imageCacheTimeout", &WebImageSettings::imageCacheTimeout, DURATION_MS); }

void PushNotificationInfo::AddMappings() {
    AddMapping("timeInMilliSeconds", &PushNotificationInfo::timeInMilliSeconds, DURATION_MS);
    AddMapping("title", &PushNotificationInfo::title);
    AddMapping("message", &PushNotificationInfo::message);
}

void Links::AddMappings() {
    AddMapping("appstoreIOSURL", &Links::appstoreIOSURL);
    AddMapping("appstoreAndroidURL", &Links::appstoreAndroidURL);
    AddMapping("publishingLink", &Links::publishingLink);
}

void ForceConnectionSettings::AddMappings() {
    AddMapping("showAfterXBoots", &ForceConnectionSettings::showAfterXBoots, COUNT);
    AddMapping("showAfterXSessions", &ForceConnectionSettings::showAfterXSessions, COUNT);
    AddMapping("showAfterXGames", &ForceConnectionSettings::showAfterXGames, COUNT);
    AddMapping("enabled", &ForceConnectionSettings::enabled);
}

void CrossPromotionSettings::AddMappings() {
    AddMapping("maxAdDownloadTime", &CrossPromotionSettings::maxAdDownloadTime, DURATION_MS);
    // The key differs from the field name here: renaming the field changes nothing for documents,
    // while changing the string would leave the field at its default of 0 for documents that use
    // the present key.
    AddMapping("imageBackupDisplayTime", &CrossPromotionSettings::ambientImageBackupDisplayTime, DURATION_MS);
    AddMapping("videoCacheExpireTime", &CrossPromotionSettings::videoCacheExpireTime, DURATION_MS);
}

void RatingsSettings::AddMappings() {
    AddMapping("iosNative", &RatingsSettings::iosNative);
    AddMapping("iosEnabled", &RatingsSettings::iosEnabled);
    AddMapping("androidEnabled", &RatingsSettings::androidEnabled);
    // The threshold is a number of stars, so it gets bounds of 0 and 5; COUNT would also admit
    // 100.
    AddMapping("ratingReviewThreshold", &RatingsSettings::ratingReviewThreshold, Range<int32_t>{0, 5});
    AddMapping("showAfterXGames", &RatingsSettings::showAfterXGames, COUNT);
}

void MutationHistorySettings::AddMappings() {
    // COUNT matches the int32_t field; the upper bound of DURATION_MS, 315,360,000,000, would not
    // fit in 32 bits.
    AddMapping("defaultTimeOut", &MutationHistorySettings::defaultTimeOut, COUNT);
    AddMapping("defaultPositiveMutationsCount", &MutationHistorySettings::defaultPositiveMutationsCount, COUNT);
}

void AnalyticsSamplingSettings::List::AddMappings() {
    AddMapping("isWhiteList", &List::isWhiteList);
    AddMapping("providers", &List::providers);
    AddMapping("events", &List::events);
}

void AnalyticsSamplingSettings::AddMappings() {
    AddMapping("nimboMandatoryEvents", &AnalyticsSamplingSettings::nimboMandatoryEvents);
    // Each element is a shared List record with its keys declared in List::AddMappings, so a new
    // per-list key belongs there and not here.
    AddMapping("samplingLists", &AnalyticsSamplingSettings::samplingLists);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The default initialiser of euCountries calls this, which works even during static
// initialisation because the vector is local to the function.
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
    AddMapping("showGDPRReminderEveryX", &GDPR::showGDPRReminderEveryX, COUNT);
    AddMapping("isReminderLocationTopOfScreen", &GDPR::isReminderLocationTopOfScreen);
    AddMapping("isReminderLocationMiddleOfScreen", &GDPR::isReminderLocationMiddleOfScreen);
    AddMapping("isGDPRReminderAutoClose", &GDPR::isGDPRReminderAutoClose);
    // Unlike the millisecond durations this is a float in seconds: 86400 is 24 * 60 * 60, one day.
    AddMapping("gdprAutoCloseTimer", &GDPR::gdprAutoCloseTimer, Range<float>{0.f, 86400.f});
    // FACTOR spans 0 to 1000, and the field's default of 1 is neutral for a multiplier.
    AddMapping("interstitialGlobalCoolDownNoConsentMultiplier", &GDPR::interstitialGlobalCoolDownNoConsentMultiplier, FACTOR);
    AddMapping("privacyPolicyLink", &GDPR::privacyPolicyLink);
}

void InterstitialLocation::AddMappings() {
    AddMapping("location", &InterstitialLocation::location);
    AddMapping("canShow", &InterstitialLocation::canShow);
    AddMapping("cooldown", &InterstitialLocation::cooldown, DURATION_MS);
}

void AdSettings::AddMappings() {
    AddMapping("interstitialGlobalCoolDown", &AdSettings::interstitialGlobalCoolDown, DURATION_MS);
    AddMapping("rewardAdInterstitialCooldown", &AdSettings::rewardAdInterstitialCooldown, DURATION_MS);
    AddMapping("firstTimeInterstitialStartDelay", &AdSettings::firstTimeInterstitialStartDelay, DURATION_MS);
    AddMapping("interstitialStartDelay", &AdSettings::interstitialStartDelay, DURATION_MS);
    AddMapping("bannerCountUpTime", &AdSettings::bannerCountUpTime, DURATION_MS);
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
