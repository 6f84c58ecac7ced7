#pragma once
// AdsManager: runs every advert the game shows. Interstitials between moments of play (paced by
// AdsCheckCanShow, arbitrated with the cross-promotion display), rewarded videos the player asks for (one
// VideoResult per request), a banner kept loaded with a doubling retry delay and swapped for a
// cross-promotion banner on a timer, and playable ads (a slot and a show operation; nothing requests one).
// Providers are chosen per kind from the settings' "adsPlacementProviders" block.
//
// Start-up makes it a component of a persistent object "AdsManager", calls Initialise, cross-links the
// consent source and the cross-promotion display, wraps it in AdsAccess and issues the first
// LoadInterstitial. Game code reaches it only through AdsAccess and Zandor.
//
// Consent before the first load: the networks (the providers' Init, which starts the SDK and its own
// rewarded-video loading) start in Start, before the manager's first frame, once every start-up step has
// run. A consent source that will know the player's answer (the consent region) holds them first
// (HoldNetworksUntilConsent); they then start when that answer has been handed over (SetConsent, then
// ConsentKnown). Loads asked for before the networks start (the first interstitial, a banner) are
// remembered and issued when they start. Outside the region nothing is held.
//
// Rewarded video outcome: the provider reports the reward and the close in either order; the second one
// decides Finished. A close without a reward reports Skipped after REWARD_FAILED_WAIT seconds unless the
// reward arrives first. A show failure answers Failed (FailedNoInternet for code 520). A new request while a
// skip report is pending answers that report (Skipped) first, and a new request while an earlier video never
// reported its close answers that one first (Finished if its reward came, else Skipped), so no caller is left
// without its answer.
//
// Watchdog: a show whose end the network never reports (no close within AD_SHOW_WATCHDOG_TIME real
// seconds of its start or of the network's last report on it: opened, video started or ended) is ended as if
// it had closed, so the game's continuation, the sound and the pacing never stall on a lost callback. A
// close that still arrives for an interstitial ended that way is ignored (it was counted once).
//
// Banner retries: one wait at a time; the delay starts at AD_RELOAD_WAIT_TIME, doubles after each wait up
// to MAX_BANNER_RELOAD_WAIT, and returns to the start after a banner loads. No retry is issued while an
// advert is on screen.
//
// All waits run on unscaled time. Callbacks from game code that throw are caught and logged; the state is
// cleaned as if they had returned. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsProviderBase.h"
#include "core/VideoResult.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace ZDAds::Ads {

class AdsCheckCanShow;
class AdsProviderIronSource;
class ICrossPromotionDisplay;
class IConsentStatus;

/// The ads manager. Ownership: owned by its object; owns (shares) its providers and the pacing rules;
/// refers to the cross-promotion display and the consent source without owning them.
class AdsManager final : public Engine::Component {
public:
    /// Provider name selecting the ad-mediation provider (compared case-insensitively).
    static constexpr const char* IRONSOURCE_NAME = "IronSource";
    /// Default provider name for playable ads.
    static constexpr const char* APPONBOARD_NAME = "AppOnBoard";
    /// Seconds between a rewarded video closing without its reward and reporting Skipped.
    static constexpr float REWARD_FAILED_WAIT = 2.f;
    /// First banner retry delay and the interstitial reload delay, seconds.
    static constexpr float AD_RELOAD_WAIT_TIME = 5.f;
    /// Longest banner retry delay, seconds.
    static constexpr float MAX_BANNER_RELOAD_WAIT = 160.f;
    /// Real seconds after which a show that never reported its end is ended by the manager.
    static constexpr float AD_SHOW_WATCHDOG_TIME = 45.f;
    /// Provider error code reported to the game as FailedNoInternet.
    static constexpr int ERROR_CODE_NO_INTERNET = 520;
    /// The save-data counter of closed network interstitials.
    static constexpr const char* INTERSTITIALS_WATCHED_KEY = "interstitials_watched";

    AdsManager();
    ~AdsManager() override;

    /// Creates the pacing rules, selects the providers and subscribes to their events; the providers are
    /// initialised when the networks start (see the file comment).
    void Initialise();
    /// The cross-promotion display (may be null: no cross-promotion).
    void SetCrossPromotionDisplay(ICrossPromotionDisplay* display) { m_crossPromotionCheckCanShow = display; }
    /// The consent source, here and in the pacing rules (may be null).
    void SetGDPRManager(IConsentStatus* gdprManager);

    // ---- interstitials ----
    /// Loads an interstitial through its provider.
    void LoadInterstitial();
    /// The provider's readiness.
    bool IsInterstitialReady();
    /// Pacing allows `location`, the provider is ready and the placement is not capped.
    bool CanShowIntersitial(const std::string& location);
    /// Shows an interstitial (or a cross-promotion interstitial) when allowed; `onFinish` runs once: at
    /// once when nothing shows, else when the advert ends.
    void TryToShowInterstitial(const std::string& location, std::function<void()> onFinish);

    // ---- rewarded videos and playable ads ----
    /// The reward provider's availability at `location` (no pacing).
    bool CanShowUserRequestedAd(const std::string& location);
    /// Shows a rewarded video; `onFinish` receives at most one result.
    void ShowUserRequestedAd(const std::string& location, std::function<void(VideoResult)> onFinish);
    /// The playable provider's availability.
    bool CanShowPlayableAd(const std::string& location);
    /// Shows a playable ad.
    void ShowPlayableAd(std::function<void(VideoResult)> onFinish, const std::string& location);

    // ---- banner ----
    /// When the value changes, stores it and runs LoadBanner.
    void EnableBannerAds(bool enabled);
    /// Whether the game wants a banner.
    bool AreBannerAdsEnabled() const { return m_bannerAdsEnabled; }
    /// The banner state machine's step (see the file comment).
    void LoadBanner();
    /// Removes the banner (network and cross-promotion).
    void DestroyBanner();
    /// The banner provider's next position.
    void SetBannerPosition(BannerPosition position);

    // ---- consent, pause ----
    /// Consent on every provider; provider failures are ignored.
    void SetConsent(bool consented);
    /// The consent source will know the player's answer: keep the networks from starting (and from loading
    /// anything) until ConsentKnown. Called during start-up, before the manager's first frame; ignored once
    /// the networks run.
    void HoldNetworksUntilConsent();
    /// The answer has been handed over with SetConsent: starts the networks if they were held.
    void ConsentKnown();
    /// True once the providers were initialised (the SDK started).
    bool NetworksStarted() const { return m_networksStarted; }
    /// Starts the networks unless they are held for consent.
    void Start() override;
    /// Pause state to every provider, in list order.
    void DoOnApplicationPause(bool paused);

    /// True while an advert is on screen.
    bool AdStarted() const { return m_adStarted; }
    /// The current banner retry delay, seconds.
    float GetAdReloadTime() const { return m_adReloadTime; }
    /// Providers.
    AdsProviderBase* GetBannerAdsProvider() const { return m_bannerAdsProvider.get(); }
    AdsProviderBase* GetInterstitialAdsProvider() const { return m_interstitialAdsProvider.get(); }
    AdsProviderBase* GetRewardsAdsProvider() const { return m_rewardAdsProvider.get(); }
    AdsProviderBase* GetPlayableAdsProvider() const { return m_playableAdsProvider.get(); }
    /// Each distinct provider once: interstitial, reward, banner, playable.
    const std::vector<std::shared_ptr<AdsProviderBase>>& GetAllProviders() const { return m_allProviders; }
    /// The pacing rules (null before Initialise).
    AdsCheckCanShow* GetAdsCheckCanShow() const { return m_adsCheckCanShow.get(); }

    /// Provider notifications.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void InitProviders();
    std::shared_ptr<AdsProviderBase> ClasifyPlacementProvider(const std::string& name);
    void SubscribeProviderEvents();
    void UnsubscribeProviderEvents();
    void SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> params = {});

    // interstitial handlers
    void InterstitialReadyEvent();
    void InterstitialLoadFailedEvent(const std::string& error);
    void InterstitialShowSuccessEvent();
    void InterstitialShowFailEvent(const std::string& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent(const std::string& adUnit);
    void CallInterstitialCallback();
    Engine::Routine WaitLoadInterstitial();
    void StartNetworks();

    // rewarded handlers
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdRewardedEvent(const AdPlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdShowFailedEvent(int32_t code, const std::string& error);
    void FinishRewardVideo();
    void ReportRewardSkipped();
    void CallRewardCallback(VideoResult result);
    Engine::Routine WaitRewardAdSkipped();

    // playable handlers
    void PlayableAdStartedEvent();
    void PlayableAdRewardedEvent(const AdPlacement& placement);
    void PlayableAdClosedEvent();
    void PlayableAdShowFailedEvent(int32_t code, const std::string& error);
    void CallPlayableCallback(VideoResult result);

    // banner
    void StartWaitLoadBanner();
    Engine::Routine WaitLoadBanner();
    void StartBannerCountDownTimer();
    void StopBannerCountDownTimer();
    Engine::Routine BannerCountDownTimer();
    void BannerAdLoadedEvent();
    void FailedLoadBanner(const std::string& error);
    void BannerDisplayedSuccess();
    void FailedLoadCrossPromoBanner();

    // watchdog
    enum class ShowKind { NONE, INTERSTITIAL, REWARDED, PLAYABLE };
    void StartWatchdog(ShowKind kind);
    void StopWatchdog(ShowKind kind);
    void RefreshWatchdog(ShowKind kind);
    Engine::Routine Watchdog(ShowKind kind);

    std::shared_ptr<AdsProviderBase> m_interstitialAdsProvider;
    std::shared_ptr<AdsProviderBase> m_rewardAdsProvider;
    std::shared_ptr<AdsProviderBase> m_bannerAdsProvider;
    std::shared_ptr<AdsProviderBase> m_playableAdsProvider;
    std::vector<std::shared_ptr<AdsProviderBase>> m_allProviders;
    std::shared_ptr<AdsProviderIronSource> m_ironsourceProvider;
    std::unique_ptr<AdsCheckCanShow> m_adsCheckCanShow;
    ICrossPromotionDisplay* m_crossPromotionCheckCanShow = nullptr;
    IConsentStatus* m_gdprManager = nullptr;

    std::function<void()> m_interstitialCallback;
    std::function<void(VideoResult)> m_userRequestedVideoCallback;
    std::function<void(VideoResult)> m_playableAdVideoCallback;
    bool m_adStarted = false;
    std::string m_currentInterstitialLocation;
    std::string m_currentAdRewardLocation;
    std::string m_currentPlayableAdLocation;

    bool m_bannerAdsEnabled = false;
    bool m_bannerLoadingOrShowing = false;
    bool m_bannerLoaded = false;
    bool m_firstTimeBannerInit = true;
    float m_adReloadTime = AD_RELOAD_WAIT_TIME;
    bool m_forceCheckForCrossPromoCounter = false;

    bool m_rewardAdRewarded = false;
    bool m_rewardAdClosed = false;
    bool m_playableAdRewarded = false;

    Engine::RoutineHandle m_rewardSkipRoutine;
    Engine::RoutineHandle m_bannerCountDownRoutine;
    Engine::RoutineHandle m_bannerWaitRoutine;
    Engine::RoutineHandle m_interstitialReloadRoutine;
    Engine::RoutineHandle m_watchdogRoutine;
    ShowKind m_watchedShow = ShowKind::NONE;
    bool m_interstitialEndedByWatchdog = false;
    bool m_initialised = false;
    bool m_subscribed = false;
    bool m_networksStarted = false;
    bool m_heldForConsent = false;
    bool m_interstitialLoadHeld = false;  // asked for before the networks started
    bool m_bannerLoadHeld = false;
};

}  // namespace ZDAds::Ads
