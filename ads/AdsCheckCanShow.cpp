/*
 * Decides whether an interstitial may show, from the remote settings, the time since launch and
 * the times of earlier adverts. The check for a location first asks the general check, which in
 * turn asks for the global cool-down; each reads the settings afresh. The times compared against
 * are written by the ad event handlers the constructor subscribes, and being static they outlive
 * the instance.
 */
#include "ads/AdsCheckCanShow.h"

#include "ads/AdEvents.h"
#include "ads/AdsHooks.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "engine/Time.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsExtensions.h"

namespace ZDAds::Ads {

namespace {

std::shared_ptr<ZDGameSettings::GameSettings> Settings() {
    auto* access = ZDCore::Umbrella::Instance().GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

int64_t Now() { return ZDCore::Utils::TimeUtils::GetEpochTimeMills(); }

// Seconds become whole milliseconds, 12.5 giving 12500, so that they compare directly with the
// delays in the settings.
int64_t SinceStartMs() { return static_cast<int64_t>(static_cast<double>(Engine::Time::realtimeSinceStartup()) * 1000.0); }

// Without the core or its statistics the answer is 0, which counts as a first boot, so the
// first-time start delay applies too.
int Boots() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    ZDCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    return stats ? stats->GetNumberOfBoots() : 0;
}

}  // namespace

// The handlers capture this, so the destructor has to remove them. Cross-promotion interstitials
// feed the same record as network ones and so use up the same cool-downs.
AdsCheckCanShow::AdsCheckCanShow() {
    AdEvents::InterstitialAdShown.Subscribe(this, [this](const std::string& l) { UpdateLastInterstialAdTime(l); });
    AdEvents::CrossPromotionAdShown.Subscribe(this, [this](const std::string& l) { UpdateLastInterstialAdTime(l); });
    AdEvents::RewardAdShown.Subscribe(this, [this](const std::string& l) { UpdateLastRewardAdTime(l); });
}

AdsCheckCanShow::~AdsCheckCanShow() {
    AdEvents::InterstitialAdShown.Unsubscribe(this);
    AdEvents::CrossPromotionAdShown.Unsubscribe(this);
    AdEvents::RewardAdShown.Unsubscribe(this);
}

bool AdsCheckCanShow::CanShowAnyInterstitial() const {
    auto settings = Settings();
    auto ads = ZDGameSettings::GameSettingsExtensions::GetAdSettings(settings);
    if (!ads) return false;
    const int64_t sinceStart = SinceStartMs();
    const int64_t now = Now();
    // With delays of 30000 and 120000, 60 seconds after launch is enough from the second boot on,
    // but not on the first.
    const bool startDelayPassed = ads->interstitialStartDelay < sinceStart &&
                                  (Boots() >= 2 || ads->firstTimeInterstitialStartDelay < sinceStart);
    if (!startDelayPassed) return false;
    // Despite its name the field holds the moment of the last reward, not a duration. While it is
    // 0 the difference is the whole epoch time, so no reward yet means no waiting for any ordinary
    // cool-down.
    if (!(now - s_timeSinceLastRewardAd > ads->rewardAdInterstitialCooldown)) return false;
    return now - s_timeSinceLastInterstitial > GetInterstitialGlobalCoolDown();
}

int64_t AdsCheckCanShow::GetInterstitialGlobalCoolDown() const {
    auto settings = Settings();
    auto ads = ZDGameSettings::GameSettingsExtensions::GetAdSettings(settings);
    if (!ads) return 0;
    const int64_t coolDown = ads->interstitialGlobalCoolDown;
    const auto& gdpr = settings->gdpr;
    if (gdpr && gdpr->enabled && m_gdprManager != nullptr && m_gdprManager->HasAnsweredConsent() &&
        !m_gdprManager->HasGivenConsent()) {
        // A cool-down of 60000 with a multiplier of 1.5 becomes 90000. An unanswered consent
        // question leaves the plain value.
        return static_cast<int64_t>(static_cast<double>(coolDown) *
                                    static_cast<double>(gdpr->interstitialGlobalCoolDownNoConsentMultiplier));
    }
    return coolDown;
}

bool AdsCheckCanShow::CanShowInterstitialAtLocation(const std::string& location) const {
    auto settings = Settings();
    auto ads = ZDGameSettings::GameSettingsExtensions::GetAdSettings(settings);
    if (!ads || !CanShowAnyInterstitial()) return false;
    if (!ads->interstitialLocationSettings || ads->interstitialLocationSettings->empty()) return false;
    for (const auto& entry : *ads->interstitialLocationSettings) {
        // The first entry with this location decides; a later duplicate is not read.
        if (!entry || entry->location != location) continue;
        if (!entry->canShow) return false;
        auto found = s_timeSinceLastInterstitialAtLocation.find(location);
        // Nothing closed here since launch, so the entry's own cool-down has nothing to count
        // from.
        if (found == s_timeSinceLastInterstitialAtLocation.end()) return true;
        return Now() - found->second > entry->cooldown;
    }
    return false;
}

void AdsCheckCanShow::UpdateLastInterstialAdTime(const std::string& location) {
    const int64_t now = Now();
    s_timeSinceLastInterstitial = now;
    s_timeSinceLastInterstitialAtLocation[location] = now;
}

// The location is ignored: a reward holds back interstitials everywhere.
void AdsCheckCanShow::UpdateLastRewardAdTime(const std::string&) { s_timeSinceLastRewardAd = Now(); }

void AdsCheckCanShow::ResetForTests() {
    s_timeSinceLastRewardAd = 0;
    s_timeSinceLastInterstitial = 0;
    s_timeSinceLastInterstitialAtLocation.clear();
}

}  // namespace ZDAds::Ads
