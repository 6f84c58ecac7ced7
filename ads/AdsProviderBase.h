#pragma once
// AdsProviderBase: the adapter between the ads manager and one ad network, and the plain provider the
// manager makes for a provider name it does not know. The plain provider does nothing and answers yes to
// every readiness and availability query (so a show through it never ends; the manager's watchdog ends it).
//
// Provider events are static: one set shared by every provider object, so the manager subscribes once.
// Each has a protected raiser; raising with no subscribers does nothing. Main thread only.
#include <cstdint>
#include <string>

#include "core/Event.h"

namespace Engine {
class GameObject;
}

namespace ZDAds::Ads {

/// Banner edge. Values are fixed (the SDK uses the same numbers).
enum class BannerPosition : int { TOP = 1, BOTTOM = 2 };

/// The reward a provider reports with a rewarded or playable video; passed through, never read.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int32_t rewardAmount = 0;
};

/// Base and plain provider. Ownership: owned (shared) by the ads manager.
class AdsProviderBase {
public:
    virtual ~AdsProviderBase() = default;

    /// Serves interstitials.
    void DealInterstial() { m_dealInterstitials = true; }
    /// Serves rewarded videos.
    void DealRewards() { m_dealRewards = true; }
    /// Serves banners.
    void DealBanners() { m_dealBanners = true; }
    /// Serves playable ads.
    void DealPlayable() { m_dealPlayable = true; }
    bool DealsInterstitials() const { return m_dealInterstitials; }
    bool DealsRewards() const { return m_dealRewards; }
    bool DealsBanners() const { return m_dealBanners; }
    bool DealsPlayable() const { return m_dealPlayable; }

    // ---- the operations, in slot order (plain provider's answers) ----
    /// Once, with the manager's object (nothing).
    virtual void Init(Engine::GameObject& managerObject) { (void)managerObject; }
    /// The manager's component was enabled (nothing).
    virtual void OnManagerEnabled() {}
    /// The manager's component was disabled (nothing).
    virtual void OnManagerDisabled() {}
    /// Loads an interstitial (nothing).
    virtual void LoadInterstitial() {}
    /// True.
    virtual bool IsInterstitialReady() { return true; }
    /// Shows an interstitial (nothing).
    virtual void ShowInterstitial(const std::string& location) { (void)location; }
    /// False.
    virtual bool IsInterstitialPlacementCapped(const std::string& location) { (void)location; return false; }
    /// True.
    virtual bool IsRewardedVideoAvailable(const std::string& location) { (void)location; return true; }
    /// Shows a rewarded video (nothing).
    virtual void ShowRewardedVideo(const std::string& location) { (void)location; }
    /// True.
    virtual bool IsPlayableVideoAvailable(const std::string& location) { (void)location; return true; }
    /// Shows a playable ad (nothing).
    virtual void ShowPlayableVideo(const std::string& location) { (void)location; }
    /// Pause state (nothing).
    virtual void OnAppPaused(bool paused) { (void)paused; }
    /// Loads a banner (nothing).
    virtual void LoadBanner() {}
    /// Where the next banner goes (nothing).
    virtual void SetBannerPosition(BannerPosition position) { (void)position; }
    /// Removes the banner (nothing).
    virtual void DestroyBanner() {}
    /// Consent flag (nothing).
    virtual void SetConsent(bool consented) { (void)consented; }

    // ---- provider events (static, shared by every provider) ----
    static inline ZDCore::Event<> OnInterstitialAdReadyEvent;
    static inline ZDCore::Event<std::string> OnInterstitialAdLoadFailedEvent;
    static inline ZDCore::Event<> OnInterstitialAdShowSucceededEvent;
    static inline ZDCore::Event<std::string> OnInterstitialAdShowFailedEvent;
    static inline ZDCore::Event<> OnInterstitialAdClickedEvent;
    static inline ZDCore::Event<> OnInterstitialAdOpenedEvent;
    static inline ZDCore::Event<std::string> OnInterstitialAdClosedEvent;
    static inline ZDCore::Event<> OnBannerAdLoadedEvent;
    static inline ZDCore::Event<std::string> OnBannerAdLoadFailedEvent;
    static inline ZDCore::Event<> OnBannerAdClickedEvent;
    static inline ZDCore::Event<> OnBannerAdScreenPresentedEvent;
    static inline ZDCore::Event<> OnBannerAdScreenDismissedEvent;
    static inline ZDCore::Event<> OnBannerAdLeftApplicationEvent;
    static inline ZDCore::Event<> OnRewardedVideoAdOpenedEvent;
    static inline ZDCore::Event<AdPlacement> OnRewardedVideoAdRewardedEvent;
    static inline ZDCore::Event<bool> OnRewardedVideoAvailabilityChangedEvent;
    static inline ZDCore::Event<> OnRewardedVideoAdClosedEvent;
    static inline ZDCore::Event<> OnRewardedVideoAdStartedEvent;
    static inline ZDCore::Event<> OnRewardedVideoAdEndedEvent;
    static inline ZDCore::Event<int32_t, std::string> OnRewardedVideoAdShowFailedEvent;
    static inline ZDCore::Event<AdPlacement> OnRewardedVideoAdClickedEvent;
    static inline ZDCore::Event<> OnPlayableVideoAdStartedEvent;
    static inline ZDCore::Event<> OnPlayableVideoAdClosedEvent;
    static inline ZDCore::Event<AdPlacement> OnPlayableVideoAdRewardedEvent;
    static inline ZDCore::Event<AdPlacement> OnPlayableVideoAdClickedEvent;
    static inline ZDCore::Event<int32_t, std::string> OnPlayableVideoAdShowFailedEvent;

    /// Removes every subscription of every provider event (tests).
    static void ClearAllEventsForTests();

protected:
    static void OnInterstitialAdReady() { OnInterstitialAdReadyEvent.Raise(); }
    static void OnInterstitialAdLoadFailed(const std::string& error) { OnInterstitialAdLoadFailedEvent.Raise(error); }
    static void OnInterstitialAdShowSucceeded() { OnInterstitialAdShowSucceededEvent.Raise(); }
    static void OnInterstitialAdShowFailed(const std::string& error) { OnInterstitialAdShowFailedEvent.Raise(error); }
    static void OnInterstitialAdClicked() { OnInterstitialAdClickedEvent.Raise(); }
    static void OnInterstitialAdOpened() { OnInterstitialAdOpenedEvent.Raise(); }
    static void OnInterstitialAdClosed(const std::string& adUnit) { OnInterstitialAdClosedEvent.Raise(adUnit); }
    static void OnBannerAdLoaded() { OnBannerAdLoadedEvent.Raise(); }
    static void OnBannerAdLoadFailed(const std::string& error) { OnBannerAdLoadFailedEvent.Raise(error); }
    static void OnBannerAdClicked() { OnBannerAdClickedEvent.Raise(); }
    static void OnBannerAdScreenPresented() { OnBannerAdScreenPresentedEvent.Raise(); }
    static void OnBannerAdScreenDismissed() { OnBannerAdScreenDismissedEvent.Raise(); }
    static void OnBannerAdLeftApplication() { OnBannerAdLeftApplicationEvent.Raise(); }
    static void OnRewardedVideoAdOpened() { OnRewardedVideoAdOpenedEvent.Raise(); }
    static void OnRewardedVideoAdRewarded(const AdPlacement& placement) { OnRewardedVideoAdRewardedEvent.Raise(placement); }
    static void OnRewardedVideoAvailabilityChanged(bool available) { OnRewardedVideoAvailabilityChangedEvent.Raise(available); }
    static void OnRewardedVideoAdClosed() { OnRewardedVideoAdClosedEvent.Raise(); }
    static void OnRewardedVideoAdStarted() { OnRewardedVideoAdStartedEvent.Raise(); }
    static void OnRewardedVideoAdEnded() { OnRewardedVideoAdEndedEvent.Raise(); }
    static void OnRewardedVideoAdShowFailed(int32_t code, const std::string& error) { OnRewardedVideoAdShowFailedEvent.Raise(code, error); }
    static void OnRewardedVideoAdClicked(const AdPlacement& placement) { OnRewardedVideoAdClickedEvent.Raise(placement); }
    static void OnPlayableVideoAdStarted() { OnPlayableVideoAdStartedEvent.Raise(); }
    static void OnPlayableVideoAdClosed() { OnPlayableVideoAdClosedEvent.Raise(); }
    static void OnPlayableVideoAdRewarded(const AdPlacement& placement) { OnPlayableVideoAdRewardedEvent.Raise(placement); }
    static void OnPlayableVideoAdClicked(const AdPlacement& placement) { OnPlayableVideoAdClickedEvent.Raise(placement); }
    static void OnPlayableVideoAdShowFailed(int32_t code, const std::string& error) { OnPlayableVideoAdShowFailedEvent.Raise(code, error); }

    bool m_dealInterstitials = false;
    bool m_dealRewards = false;
    bool m_dealBanners = false;
    bool m_dealPlayable = false;
};

}  // namespace ZDAds::Ads
