#pragma once
// AdsCheckCanShow: the interstitial pacing rules, read from the remote settings each time they are asked.
//
// An interstitial may show at a location when (all comparisons strict, times in milliseconds):
//  - the settings carry an ad block ("adSettingsAndroid", else "adSettings");
//  - interstitialStartDelay < time since launch, and either this is the device's second boot or later or
//    firstTimeInterstitialStartDelay < time since launch;
//  - now − last rewarded video finished > rewardAdInterstitialCooldown;
//  - now − last interstitial closed > the global cool-down (interstitialGlobalCoolDown, multiplied by the
//    "gdpr" block's no-consent multiplier when consent is enabled, answered and refused);
//  - the location is listed in interstitialLocationSettings with canShow, and now − its last interstitial
//    > its cooldown. An unlisted location never shows.
// "Time since launch" is unscaled real time (Engine::Time::realtimeSinceStartup), "now" the epoch clock
// (TimeUtils), so the action replay's slow motion never stretches the pacing.
//
// The three recorded times are process-wide and in memory only: every launch starts from zero. Each
// instance subscribes to the shown events when created and unsubscribes when destroyed.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>

namespace ZDAds::Ads {

class IConsentStatus;

/// Pacing rules. Ownership: owned by the ads manager; refers to the consent source weakly (not owned).
class AdsCheckCanShow {
public:
    /// Subscribes to InterstitialAdShown, CrossPromotionAdShown and RewardAdShown.
    AdsCheckCanShow();
    ~AdsCheckCanShow();
    AdsCheckCanShow(const AdsCheckCanShow&) = delete;
    AdsCheckCanShow& operator=(const AdsCheckCanShow&) = delete;

    /// The consent source (may be null).
    void SetGDPRManager(IConsentStatus* gdprManager) { m_gdprManager = gdprManager; }
    /// The start-delay, reward cool-down and global cool-down rules.
    bool CanShowAnyInterstitial() const;
    /// The global cool-down in milliseconds (0 without settings).
    int64_t GetInterstitialGlobalCoolDown() const;
    /// Every rule, for `location`.
    bool CanShowInterstitialAtLocation(const std::string& location) const;
    /// Records an interstitial closed at `location` now.
    void UpdateLastInterstialAdTime(const std::string& location);
    /// Records a rewarded video finished now.
    void UpdateLastRewardAdTime(const std::string& location);

    /// Forgets the recorded times (tests; a launch starts from zero anyway).
    static void ResetForTests();

private:
    static inline int64_t s_timeSinceLastRewardAd = 0;
    static inline int64_t s_timeSinceLastInterstitial = 0;
    static inline std::map<std::string, int64_t> s_timeSinceLastInterstitialAtLocation;

    IConsentStatus* m_gdprManager = nullptr;
};

}  // namespace ZDAds::Ads
