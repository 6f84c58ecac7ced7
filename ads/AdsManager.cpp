/*
 * Runs the adverts between the game and the ad providers: a show request stores the caller's
 * callback, starts a watchdog and calls the provider, whose static events come back to handlers
 * that answer the callback, send analytics and raise AdEvents. Initialise picks providers and
 * subscribes to them before StartNetworks initialises them, and loads asked for earlier are
 * remembered until then. Interstitials, rewarded videos and playable ads each have a callback but
 * share one watchdog and the m_adStarted flag. Banners run as a loop of loading, counting down and
 * choosing again between network and cross-promotion, with growing waits after failures.
 */
#include "ads/AdsManager.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "ads/AdEvents.h"
#include "ads/AdsCheckCanShow.h"
#include "ads/AdsHooks.h"
#include "ads/AdsProviderIronSource.h"
#include "analytics/AnalyticsEvents.h"
#include "core/AnalyticsParam.h"
#include "core/Debugger.h"
#include "core/Umbrella.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsExtensions.h"

namespace ZDAds::Ads {

namespace {

using ZDAnalytics::Analytics::Events;
using ZDAnalytics::Analytics::Params;
using ZDCore::Debugger;
using ZDCore::Subsystem;

/// The provider's error text on a failed interstitial show.
constexpr const char* ADS_PROVIDER_ERROR = "ads_provider_error";

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::shared_ptr<ZDGameSettings::GameSettings> Settings() {
    auto* access = ZDCore::Umbrella::Instance().GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

/// Runs a game callback; an exception is logged and the flow goes on as if it had returned.
template <class F, class... Args>
void Guarded(const char* what, F& callback, Args... args) {
    if (!callback) return;
    // The callback is moved out and its slot emptied before the call. It therefore runs at most
    // once, and a callback that asks for another advert can store a new one in the same slot
    // without it being wiped on return.
    auto local = std::move(callback);
    callback = nullptr;
    try {
        local(args...);
    } catch (const std::exception& ex) {
        Debugger::Error(std::string(what) + " threw: " + ex.what(), Subsystem::Ads);
    } catch (...) {
        Debugger::Error(std::string(what) + " threw", Subsystem::Ads);
    }
}

}  // namespace

AdsManager::AdsManager() = default;

// Both OnDestroy and the destructor unsubscribe; m_subscribed turns the second call into a no-op.
AdsManager::~AdsManager() { UnsubscribeProviderEvents(); }

// Has to run before StartNetworks, which does nothing until m_initialised is set. Subscribing
// here, ahead of any provider's Init, means events raised during Init already find their handlers.
void AdsManager::Initialise() {
    if (m_initialised) return;
    m_initialised = true;
    m_adsCheckCanShow = std::make_unique<AdsCheckCanShow>();
    // Hands over a consent source that was set before the pacing rules existed; SetGDPRManager
    // covers the opposite order.
    m_adsCheckCanShow->SetGDPRManager(m_gdprManager);
    InitProviders();
    SubscribeProviderEvents();
}

void AdsManager::SetGDPRManager(IConsentStatus* gdprManager) {
    m_gdprManager = gdprManager;
    if (m_adsCheckCanShow) m_adsCheckCanShow->SetGDPRManager(gdprManager);
}

// ---- providers ----

void AdsManager::InitProviders() {
    // These names apply when the settings have no placement block. A block replaces all four at
    // once, not just the ones that differ.
    std::string interstitial = IRONSOURCE_NAME, banner = IRONSOURCE_NAME, reward = IRONSOURCE_NAME,
                playable = APPONBOARD_NAME;
    auto settings = Settings();
    if (settings && settings->adsPlacementProvider) {
        const auto& block = *settings->adsPlacementProvider;
        interstitial = block.interstitial;
        banner = block.banner;
        reward = block.reward;
        playable = block.playable;
    }
    // ClasifyPlacementProvider never returns null, so the four calls that follow need no check.
    // Slots that name ironSource get the same object, which is then told of each placement it has
    // to deal with.
    m_interstitialAdsProvider = ClasifyPlacementProvider(interstitial);
    m_bannerAdsProvider = ClasifyPlacementProvider(banner);
    m_rewardAdsProvider = ClasifyPlacementProvider(reward);
    m_playableAdsProvider = ClasifyPlacementProvider(playable);
    m_interstitialAdsProvider->DealInterstial();
    m_bannerAdsProvider->DealBanners();
    m_rewardAdsProvider->DealRewards();
    m_playableAdsProvider->DealPlayable();
    for (const auto& provider : {m_interstitialAdsProvider, m_rewardAdsProvider, m_bannerAdsProvider, m_playableAdsProvider}) {
        // A provider serving several slots is listed once. With interstitials, banners and rewards
        // all on ironSource, the three slots add one entry, so Init, consent and pause calls reach
        // it once instead of three times.
        if (std::find(m_allProviders.begin(), m_allProviders.end(), provider) == m_allProviders.end())
            m_allProviders.push_back(provider);
    }
}

void AdsManager::Start() {
    // While the networks are held this does nothing, and ConsentKnown starts them later.
    if (!m_heldForConsent) StartNetworks();
}

void AdsManager::HoldNetworksUntilConsent() {
    // Holding works only before the networks have started; afterwards the call has no effect.
    if (!m_networksStarted) m_heldForConsent = true;
}

void AdsManager::ConsentKnown() {
    // Without an earlier hold this is a no-op, so it cannot start the networks ahead of Start.
    if (!m_heldForConsent) return;
    m_heldForConsent = false;
    StartNetworks();
}

void AdsManager::StartNetworks() {
    // Start and ConsentKnown both lead here, and the flag keeps the providers from being
    // initialised twice.
    if (m_networksStarted || !m_initialised) return;
    m_networksStarted = true;
    for (const auto& provider : m_allProviders) provider->Init(gameObject());
    // Replays the loads asked for too early, after every provider's Init. m_networksStarted is
    // already true here, otherwise LoadInterstitial would only set its held flag again;
    // std::exchange clears each flag so that a request is replayed once.
    if (std::exchange(m_interstitialLoadHeld, false)) LoadInterstitial();
    if (std::exchange(m_bannerLoadHeld, false)) LoadBanner();
}

std::shared_ptr<AdsProviderBase> AdsManager::ClasifyPlacementProvider(const std::string& name) {
    // The comparison ignores case. The ironSource provider is created on first use and then
    // shared, while any other name gets a new plain AdsProviderBase of its own.
    if (Lower(name) == Lower(IRONSOURCE_NAME)) {
        if (!m_ironsourceProvider) m_ironsourceProvider = std::make_shared<AdsProviderIronSource>();
        return m_ironsourceProvider;
    }
    return std::make_shared<AdsProviderBase>();
}

void AdsManager::SubscribeProviderEvents() {
    if (m_subscribed) return;
    m_subscribed = true;
    using P = AdsProviderBase;
    // The events are static members of AdsProviderBase, so one subscription covers all providers,
    // whichever slot they serve. The handlers capture this, and an event added here needs its
    // counterpart in UnsubscribeProviderEvents, or it would call into a destroyed manager.
    P::OnInterstitialAdReadyEvent.Subscribe(this, [this] { InterstitialReadyEvent(); });
    P::OnInterstitialAdLoadFailedEvent.Subscribe(this, [this](const std::string& e) { InterstitialLoadFailedEvent(e); });
    P::OnInterstitialAdShowSucceededEvent.Subscribe(this, [this] { InterstitialShowSuccessEvent(); });
    P::OnInterstitialAdShowFailedEvent.Subscribe(this, [this](const std::string& e) { InterstitialShowFailEvent(e); });
    P::OnInterstitialAdClickedEvent.Subscribe(this, [this] { InterstitialAdClickedEvent(); });
    P::OnInterstitialAdOpenedEvent.Subscribe(this, [this] { InterstitialAdOpenedEvent(); });
    P::OnInterstitialAdClosedEvent.Subscribe(this, [this](const std::string& unit) { InterstitialAdClosedEvent(unit); });
    P::OnBannerAdLoadedEvent.Subscribe(this, [this] { BannerAdLoadedEvent(); });
    P::OnBannerAdLoadFailedEvent.Subscribe(this, [this](const std::string& e) { FailedLoadBanner(e); });
    P::OnBannerAdClickedEvent.Subscribe(this, [this] { SendEvent(Events::AD_BANNER_CLICKED); });
    P::OnBannerAdScreenPresentedEvent.Subscribe(this, [] {});
    // A dismissed banner screen counts as a banner that has had its turn: the next one is chosen
    // at once.
    P::OnBannerAdScreenDismissedEvent.Subscribe(this, [this] { BannerDisplayedSuccess(); });
    P::OnBannerAdLeftApplicationEvent.Subscribe(this, [] {});
    P::OnRewardedVideoAdOpenedEvent.Subscribe(this, [this] { RewardedVideoAdOpenedEvent(); });
    P::OnRewardedVideoAdRewardedEvent.Subscribe(this, [this](const AdPlacement& p) { RewardedVideoAdRewardedEvent(p); });
    P::OnRewardedVideoAvailabilityChangedEvent.Subscribe(this, [this](bool a) { RewardedVideoAvailabilityChangedEvent(a); });
    P::OnRewardedVideoAdClosedEvent.Subscribe(this, [this] { RewardedVideoAdClosedEvent(); });
    // Started and ended change nothing but show the network is alive: the watchdog counts from them.
    P::OnRewardedVideoAdStartedEvent.Subscribe(this, [this] { RefreshWatchdog(ShowKind::REWARDED); });
    P::OnRewardedVideoAdEndedEvent.Subscribe(this, [this] { RefreshWatchdog(ShowKind::REWARDED); });
    P::OnRewardedVideoAdShowFailedEvent.Subscribe(this, [this](int32_t c, const std::string& e) { RewardedVideoAdShowFailedEvent(c, e); });
    P::OnRewardedVideoAdClickedEvent.Subscribe(this, [](const AdPlacement&) {});
    P::OnPlayableVideoAdStartedEvent.Subscribe(this, [this] { PlayableAdStartedEvent(); });
    P::OnPlayableVideoAdClosedEvent.Subscribe(this, [this] { PlayableAdClosedEvent(); });
    P::OnPlayableVideoAdRewardedEvent.Subscribe(this, [this](const AdPlacement& p) { PlayableAdRewardedEvent(p); });
    P::OnPlayableVideoAdClickedEvent.Subscribe(this, [](const AdPlacement&) {});
    P::OnPlayableVideoAdShowFailedEvent.Subscribe(this, [this](int32_t c, const std::string& e) { PlayableAdShowFailedEvent(c, e); });
}

void AdsManager::UnsubscribeProviderEvents() {
    if (!m_subscribed) return;
    m_subscribed = false;
    using P = AdsProviderBase;
    P::OnInterstitialAdReadyEvent.Unsubscribe(this);
    P::OnInterstitialAdLoadFailedEvent.Unsubscribe(this);
    P::OnInterstitialAdShowSucceededEvent.Unsubscribe(this);
    P::OnInterstitialAdShowFailedEvent.Unsubscribe(this);
    P::OnInterstitialAdClickedEvent.Unsubscribe(this);
    P::OnInterstitialAdOpenedEvent.Unsubscribe(this);
    P::OnInterstitialAdClosedEvent.Unsubscribe(this);
    P::OnBannerAdLoadedEvent.Unsubscribe(this);
    P::OnBannerAdLoadFailedEvent.Unsubscribe(this);
    P::OnBannerAdClickedEvent.Unsubscribe(this);
    P::OnBannerAdScreenPresentedEvent.Unsubscribe(this);
    P::OnBannerAdScreenDismissedEvent.Unsubscribe(this);
    P::OnBannerAdLeftApplicationEvent.Unsubscribe(this);
    P::OnRewardedVideoAdOpenedEvent.Unsubscribe(this);
    P::OnRewardedVideoAdRewardedEvent.Unsubscribe(this);
    P::OnRewardedVideoAvailabilityChangedEvent.Unsubscribe(this);
    P::OnRewardedVideoAdClosedEvent.Unsubscribe(this);
    P::OnRewardedVideoAdStartedEvent.Unsubscribe(this);
    P::OnRewardedVideoAdEndedEvent.Unsubscribe(this);
    P::OnRewardedVideoAdShowFailedEvent.Unsubscribe(this);
    P::OnRewardedVideoAdClickedEvent.Unsubscribe(this);
    P::OnPlayableVideoAdStartedEvent.Unsubscribe(this);
    P::OnPlayableVideoAdClosedEvent.Unsubscribe(this);
    P::OnPlayableVideoAdRewardedEvent.Unsubscribe(this);
    P::OnPlayableVideoAdClickedEvent.Unsubscribe(this);
    P::OnPlayableVideoAdShowFailedEvent.Unsubscribe(this);
}

void AdsManager::OnEnable() {
    for (const auto& provider : m_allProviders) provider->OnManagerEnabled();
}

void AdsManager::OnDisable() {
    for (const auto& provider : m_allProviders) provider->OnManagerDisabled();
}

void AdsManager::OnDestroy() { UnsubscribeProviderEvents(); }

void AdsManager::SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> params) {
    auto* analytics = ZDCore::Umbrella::Instance().Analytics();
    if (analytics == nullptr) return;
    // An event without parameters goes through the overload that takes only a name, not through
    // one with an empty list.
    if (params.empty()) {
        analytics->SendEvent(name);
        return;
    }
    ZDAnalytics::Analytics::AnalyticsParams list;
    for (auto& [key, value] : params) list.emplace_back(key, ZDCore::Utils::JsonValue(std::move(value)));
    analytics->SendEvent(name, list);
}

// ---- interstitials ----

void AdsManager::LoadInterstitial() {
    // However many requests arrive before the networks start, they collapse into this one flag and
    // lead to a single load.
    if (!m_networksStarted) {
        m_interstitialLoadHeld = true;
        return;
    }
    if (m_interstitialAdsProvider) m_interstitialAdsProvider->LoadInterstitial();
}

bool AdsManager::IsInterstitialReady() { return m_interstitialAdsProvider && m_interstitialAdsProvider->IsInterstitialReady(); }

// The order matters: IsInterstitialReady is true only with a provider, so the cap check after it
// can use the pointer directly.
bool AdsManager::CanShowIntersitial(const std::string& location) {
    return m_adsCheckCanShow && m_adsCheckCanShow->CanShowInterstitialAtLocation(location) && IsInterstitialReady() &&
           !m_interstitialAdsProvider->IsInterstitialPlacementCapped(location);
}

// Either an advert starts and onFinish is kept for its end, or onFinish runs before this returns,
// so a caller can continue its flow from onFinish in both cases. When the pacing rules allow a
// show but nothing is loaded, a load is requested and a cross-promotion may step in; failing that,
// the missing advert is reported to analytics and the caller goes on.
void AdsManager::TryToShowInterstitial(const std::string& location, std::function<void()> onFinish) {
    const bool allowed = m_adsCheckCanShow && m_adsCheckCanShow->CanShowInterstitialAtLocation(location);
    // A stored callback marks a network interstitial still in progress and blocks a second one. An
    // empty location skips the cap check, but it must still pass the pacing rules.
    const bool open = m_interstitialAdsProvider && !m_interstitialCallback && allowed &&
                      (location.empty() || !m_interstitialAdsProvider->IsInterstitialPlacementCapped(location));
    if (open) {
        m_currentInterstitialLocation = location;
        ICrossPromotionDisplay* display = m_crossPromotionCheckCanShow;
        const bool crossPromo =
            display != nullptr && display->CanShowCrossPromotionInterstitial() && !display->IsCrossPromotionCoolingDown();
        if (m_interstitialAdsProvider->IsInterstitialReady()) {
            if (crossPromo) {
                // The cross-promotion display takes over the callback, so neither
                // m_interstitialCallback nor the watchdog is involved in this branch.
                display->ShowCrossPromotionInterstitial(std::move(onFinish), location);
            } else {
                // A caller without a callback gets an empty lambda, because a filled slot is what
                // marks the show as running here and in the watchdog.
                m_interstitialCallback = onFinish ? std::move(onFinish) : [] {};
                m_interstitialEndedByWatchdog = false;
                // Started before the provider is called, so that a failure reported from inside
                // ShowInterstitial finds a watchdog to stop.
                StartWatchdog(ShowKind::INTERSTITIAL);
                m_interstitialAdsProvider->ShowInterstitial(location);
                if (display != nullptr) display->OtherInsterstitialShown();
            }
            AdEvents::SendAdStartedShowEvent();
            return;
        }
        LoadInterstitial();
        if (crossPromo) {
            display->ShowCrossPromotionInterstitial(std::move(onFinish), location);
            AdEvents::SendAdStartedShowEvent();
            return;
        }
    }
    if (allowed && !IsInterstitialReady()) SendEvent(Events::AD_INTERSTITIAL_NOT_LOADED, {{Params::LOCATION, location}});
    Guarded("the interstitial's onFinish", onFinish);
}

void AdsManager::InterstitialReadyEvent() { AdEvents::SendInterstitialAdAvailabilityEvent(true); }

void AdsManager::InterstitialLoadFailedEvent(const std::string&) {
    CallInterstitialCallback();
    // One reload wait at a time: repeated failures must not pile up reload requests.
    if (m_interstitialReloadRoutine) return;
    // The handle doubles as the "already waiting" mark checked above.
    m_interstitialReloadRoutine = StartRoutine(WaitLoadInterstitial());
}

Engine::Routine AdsManager::WaitLoadInterstitial() {
    co_await Engine::WaitForSecondsRealtime{AD_RELOAD_WAIT_TIME};
    // Cleared before loading, so that a failure of this very load can begin the next wait.
    m_interstitialReloadRoutine = {};
    LoadInterstitial();
}

void AdsManager::InterstitialShowSuccessEvent() {
    AdEvents::SendInterstitialAboutToShowEvent();
    SendEvent(Events::AD_INTERSTITIAL_DISPLAYED, {{Params::LOCATION, m_currentInterstitialLocation}});
}

void AdsManager::InterstitialShowFailEvent(const std::string& error) {
    // The failed show needs no watching any more. The caller is answered like after a normal
    // close, as its callback carries no result, and a fresh load is requested for the next
    // opportunity.
    StopWatchdog(ShowKind::INTERSTITIAL);
    CallInterstitialCallback();
    LoadInterstitial();
    SendEvent(Events::AD_INTERSTITIAL_SHOW_FAILED, {{Params::LOCATION, m_currentInterstitialLocation}, {ADS_PROVIDER_ERROR, error}});
    m_adStarted = false;
    AdEvents::SendAdFailedShowEvent();
}

void AdsManager::InterstitialAdClickedEvent() {
    SendEvent(Events::AD_INTERSTITIAL_CLICKED, {{Params::LOCATION, m_currentInterstitialLocation}});
}

void AdsManager::InterstitialAdOpenedEvent() {
    m_adStarted = true;
    // The full watchdog time counts again from the moment the advert opened, so slow opening does
    // not shorten it.
    RefreshWatchdog(ShowKind::INTERSTITIAL);
}

void AdsManager::InterstitialAdClosedEvent(const std::string&) {
    if (m_interstitialEndedByWatchdog && !m_interstitialCallback) {
        // The close of a show the watchdog already ended: it was counted then.
        m_interstitialEndedByWatchdog = false;
        return;
    }
    // The watchdog ends a silent show through this same path, so such a show also raises the
    // watched counter, answers the caller and requests the next load.
    StopWatchdog(ShowKind::INTERSTITIAL);
    m_adStarted = false;
    if (auto* core = ZDCore::Umbrella::Instance().Core()) core->IncrementAndSetInt(INTERSTITIALS_WATCHED_KEY);
    CallInterstitialCallback();
    LoadInterstitial();
    SendEvent(Events::AD_INTERSTITIAL_CLOSED, {{Params::LOCATION, m_currentInterstitialLocation}});
    // This event is what the pacing rules record: the global cool-down and the one for this
    // location count from here. AdShown follows for listeners that do not care about the kind of
    // advert.
    AdEvents::SendInterstitialAdShownEvent(m_currentInterstitialLocation);
    AdEvents::SendAdShownEvent(m_currentInterstitialLocation);
}

void AdsManager::CallInterstitialCallback() { Guarded("the interstitial callback", m_interstitialCallback); }

// ---- rewarded videos ----

bool AdsManager::CanShowUserRequestedAd(const std::string& location) {
    return m_rewardAdsProvider && m_rewardAdsProvider->IsRewardedVideoAvailable(location);
}

// Only one rewarded video is tracked at a time, so an unanswered earlier one is settled before the
// new one takes over the callback, the location and the flags.
void AdsManager::ShowUserRequestedAd(const std::string& location, std::function<void(VideoResult)> onFinish) {
    // The earlier video's skip report is due: answer it now rather than drop its caller.
    if (m_rewardSkipRoutine) {
        // The wait must end here, or it could wake during the new video and report that one as
        // skipped.
        StopRoutine(m_rewardSkipRoutine);
        m_rewardSkipRoutine = {};
        if (m_rewardAdClosed && m_userRequestedVideoCallback) ReportRewardSkipped();
        m_rewardAdClosed = false;
        m_rewardAdRewarded = false;
    } else if (m_userRequestedVideoCallback) {
        // The earlier video never reported its close (the player could not ask for another one while it
        // was on screen): it is over; answer it by what it reported.
        StopWatchdog(ShowKind::REWARDED);
        // If the reward was reported but the close never came, the earlier caller gets Finished;
        // without a reward it gets Skipped.
        if (m_rewardAdRewarded) {
            m_rewardAdRewarded = false;
            FinishRewardVideo();
        } else {
            ReportRewardSkipped();
        }
    }
    // Set only after the earlier video is settled, since FinishRewardVideo and ReportRewardSkipped
    // read this field for their events.
    m_currentAdRewardLocation = location;
    SendEvent(Events::AD_REWARD_DISPLAYED, {{Params::LOCATION, location}});
    m_adStarted = true;
    // The callback, the started event and the watchdog are all in place before the provider is
    // called, so a failure reported from inside ShowRewardedVideo is answered and raised after the
    // start.
    m_userRequestedVideoCallback = std::move(onFinish);
    AdEvents::SendAdStartedShowEvent();
    StartWatchdog(ShowKind::REWARDED);
    if (m_rewardAdsProvider) m_rewardAdsProvider->ShowRewardedVideo(location);
}

void AdsManager::RewardedVideoAdOpenedEvent() { m_adStarted = true; }

void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) { AdEvents::SendRewardAdAvailabilityEvent(available); }

void AdsManager::RewardedVideoAdRewardedEvent(const AdPlacement&) {
    SendEvent(Events::AD_REWARD_REWARDED, {{Params::LOCATION, m_currentAdRewardLocation}});
    // Reward and close may arrive in either order, and the second one finishes the video. Close
    // first: m_rewardAdClosed is set and the reward finishes it here. Reward first: it is only
    // noted, and RewardedVideoAdClosedEvent finishes.
    if (m_rewardAdClosed) {
        FinishRewardVideo();
        m_rewardAdClosed = false;
    } else {
        m_rewardAdRewarded = true;
    }
}

void AdsManager::RewardedVideoAdClosedEvent() {
    StopWatchdog(ShowKind::REWARDED);
    SendEvent(Events::AD_REWARD_CLOSED, {{Params::LOCATION, m_currentAdRewardLocation}});
    if (m_rewardAdRewarded) {
        FinishRewardVideo();
        m_rewardAdRewarded = false;
        return;
    }
    // Closed without a reward so far, which is not yet a skip: the reward may still follow within
    // REWARD_FAILED_WAIT. A repeated close restarts that wait instead of adding a second one.
    m_rewardAdClosed = true;
    if (m_rewardSkipRoutine) StopRoutine(m_rewardSkipRoutine);
    m_rewardSkipRoutine = StartRoutine(WaitRewardAdSkipped());
}

void AdsManager::RewardedVideoAdShowFailedEvent(int32_t code, const std::string& error) {
    StopWatchdog(ShowKind::REWARDED);
    // The message is the code directly followed by the text: code 7 with "timeout" gives
    // "7timeout".
    SendEvent(Events::AD_REWARD_FAILED, {{Params::LOCATION, m_currentAdRewardLocation}, {Params::MESSAGE, std::to_string(code) + error}});
    // A missing connection gets its own result, so the caller can tell it from other failures.
    CallRewardCallback(code == ERROR_CODE_NO_INTERNET ? VideoResult::FailedNoInternet : VideoResult::Failed);
    m_adStarted = false;
    AdEvents::SendAdFailedShowEvent();
}

void AdsManager::FinishRewardVideo() {
    // Ends the wait begun at the close, so a late reward is not followed by a skip report.
    if (m_rewardSkipRoutine) {
        StopRoutine(m_rewardSkipRoutine);
        m_rewardSkipRoutine = {};
    }
    CallRewardCallback(VideoResult::Finished);
    // The pacing rules take the time of this event as the start of the reward cool-down for
    // interstitials. AdShown alone would not do that.
    AdEvents::SendRewardAdShownEvent(m_currentAdRewardLocation);
    AdEvents::SendAdShownEvent(m_currentAdRewardLocation);
    m_adStarted = false;
}

Engine::Routine AdsManager::WaitRewardAdSkipped() {
    co_await Engine::WaitForSecondsRealtime{REWARD_FAILED_WAIT};
    // Cleared before reporting, because the game's callback may ask for another video and
    // ShowUserRequestedAd would otherwise stop the routine it is being called from.
    m_rewardSkipRoutine = {};
    if (m_rewardAdClosed && m_userRequestedVideoCallback) {
        ReportRewardSkipped();
    } else {
        // Nobody waits (the close came after its answer): a stale close must not finish the next video
        // at its reward before that video closed.
        m_rewardAdClosed = false;
    }
}

void AdsManager::ReportRewardSkipped() {
    // A copy is needed: the callback may start another video, which overwrites
    // m_currentAdRewardLocation, while the events below belong to this one.
    const std::string location = m_currentAdRewardLocation;
    CallRewardCallback(VideoResult::Skipped);
    m_rewardAdClosed = false;
    m_rewardAdRewarded = false;
    AdEvents::SendRewardAdSkipped(location);
    AdEvents::SendAdShownEvent(location);
    SendEvent(Events::AD_REWARD_SKIPPED, {{Params::LOCATION, location}});
    m_adStarted = false;
}

// Guarded empties the slot, so once a video has been answered, further reports about it reach no
// caller.
void AdsManager::CallRewardCallback(VideoResult result) { Guarded("the rewarded video callback", m_userRequestedVideoCallback, result); }

// ---- playable ads ----

bool AdsManager::CanShowPlayableAd(const std::string& location) {
    return m_playableAdsProvider && m_playableAdsProvider->IsPlayableVideoAvailable(location);
}

void AdsManager::ShowPlayableAd(std::function<void(VideoResult)> onFinish, const std::string& location) {
    m_currentPlayableAdLocation = location;
    SendEvent(Events::AD_PLAYABLE_DISPLAYED, {{Params::LOCATION, location}});
    m_adStarted = true;
    // As with rewarded videos, everything the handlers need is stored before the provider is asked
    // to show.
    m_playableAdVideoCallback = std::move(onFinish);
    AdEvents::SendAdStartedShowEvent();
    StartWatchdog(ShowKind::PLAYABLE);
    if (m_playableAdsProvider) m_playableAdsProvider->ShowPlayableVideo(location);
}

void AdsManager::PlayableAdStartedEvent() { m_adStarted = true; }

void AdsManager::PlayableAdRewardedEvent(const AdPlacement&) {
    SendEvent(Events::AD_PLAYABLE_REWARDED, {{Params::LOCATION, m_currentPlayableAdLocation}});
    // Only noted here; the caller gets the answer when the advert closes.
    m_playableAdRewarded = true;
}

void AdsManager::PlayableAdClosedEvent() {
    StopWatchdog(ShowKind::PLAYABLE);
    m_adStarted = false;
    SendEvent(Events::AD_PLAYABLE_CLOSED, {{Params::LOCATION, m_currentPlayableAdLocation}});
    // The flag is read and reset before the callback runs, so the reward cannot carry over to a
    // playable ad started from there. A close without a reward answers Failed, not Skipped.
    const bool rewarded = m_playableAdRewarded;
    m_playableAdRewarded = false;
    CallPlayableCallback(rewarded ? VideoResult::Finished : VideoResult::Failed);
    AdEvents::SendPlayableAdShownEvent();
    AdEvents::SendAdShownEvent(m_currentPlayableAdLocation);
}

void AdsManager::PlayableAdShowFailedEvent(int32_t code, const std::string& error) {
    StopWatchdog(ShowKind::PLAYABLE);
    SendEvent(Events::AD_PLAYABLE_FAILED, {{Params::LOCATION, m_currentPlayableAdLocation}, {Params::MESSAGE, std::to_string(code) + error}});
    // The slot is emptied by this answer, so the watchdog has no playable caller left to end.
    CallPlayableCallback(code == ERROR_CODE_NO_INTERNET ? VideoResult::FailedNoInternet : VideoResult::Failed);
    AdEvents::SendAdFailedShowEvent();
    m_adStarted = false;
}

void AdsManager::CallPlayableCallback(VideoResult result) { Guarded("the playable ad callback", m_playableAdVideoCallback, result); }

// ---- watchdog ----

void AdsManager::StartWatchdog(ShowKind kind) {
    // There is one watchdog for all kinds of show: starting it for a new show drops the count for
    // the previous one.
    if (m_watchdogRoutine) StopRoutine(m_watchdogRoutine);
    m_watchedShow = kind;
    m_watchdogRoutine = StartRoutine(Watchdog(kind));
}

void AdsManager::RefreshWatchdog(ShowKind kind) {
    // Only the show being watched is renewed, so a late report from one that has already ended
    // does not bring its watchdog back.
    if (m_watchedShow == kind) StartWatchdog(kind);
}

void AdsManager::StopWatchdog(ShowKind kind) {
    // A report about another kind of advert must not switch off the watchdog of the one on screen.
    if (m_watchedShow != kind) return;
    if (m_watchdogRoutine) StopRoutine(m_watchdogRoutine);
    m_watchdogRoutine = {};
    m_watchedShow = ShowKind::NONE;
}

Engine::Routine AdsManager::Watchdog(ShowKind kind) {
    co_await Engine::WaitForSecondsRealtime{AD_SHOW_WATCHDOG_TIME};
    // Both fields are reset before any handler runs. The handlers call StopWatchdog, which then
    // returns early instead of stopping the routine it is called from.
    m_watchdogRoutine = {};
    m_watchedShow = ShowKind::NONE;
    Debugger::Warning("the ad network never reported the end of a show; ending it", Subsystem::Ads);
    switch (kind) {
        case ShowKind::INTERSTITIAL:
            // A stored callback means the show is still unanswered; without one there is nothing
            // left to end.
            if (m_interstitialCallback) {
                InterstitialAdClosedEvent("");
                // Makes the network's own close, should it still arrive, return early, so the show
                // is not counted a second time.
                m_interstitialEndedByWatchdog = true;
            }
            break;
        case ShowKind::REWARDED:
            // If the close has already come, the skip wait gives the answer. Otherwise the normal
            // close path runs: Finished when a reward was noted, else the usual wait and then
            // Skipped.
            if (m_userRequestedVideoCallback && !m_rewardAdClosed) RewardedVideoAdClosedEvent();
            break;
        case ShowKind::PLAYABLE:
            if (m_playableAdVideoCallback) PlayableAdClosedEvent();
            break;
        case ShowKind::NONE:
            break;
    }
}

// ---- banner ----

void AdsManager::EnableBannerAds(bool enabled) {
    // Repeating the current state does nothing. A real change goes to LoadBanner, which also
    // handles switching off by destroying the banner.
    if (enabled == m_bannerAdsEnabled) return;
    m_bannerAdsEnabled = enabled;
    LoadBanner();
}

void AdsManager::SetBannerPosition(BannerPosition position) {
    if (m_bannerAdsProvider) m_bannerAdsProvider->SetBannerPosition(position);
}

void AdsManager::LoadBanner() {
    // While the first wait is pending, requests only make sure that it runs. The enabled flag is
    // read after it, so switching banners on or off in the meantime still counts.
    if (m_firstTimeBannerInit) {
        StartWaitLoadBanner();
        return;
    }
    if (!m_bannerAdsEnabled) {
        DestroyBanner();
        return;
    }
    // A banner already loading or showing is left alone, unless the countdown asked for a new look
    // at cross-promotion.
    if (m_bannerLoadingOrShowing && !m_forceCheckForCrossPromoCounter) return;
    ICrossPromotionDisplay* display = m_crossPromotionCheckCanShow;
    if (display != nullptr && display->CanShowCrossPromotionBanner()) {
        // The network banner gives up the area before the cross-promotion takes it.
        if (m_bannerLoaded) DestroyBanner();
        // The display may answer after the manager is gone; the weak reference then yields null
        // and the answer is dropped.
        Engine::WeakRef<AdsManager> self(this);
        display->ShowCrossPromotionBanner(
            [self] {
                if (AdsManager* m = self.Get()) m->BannerDisplayedSuccess();
            },
            [self] {
                if (AdsManager* m = self.Get()) m->FailedLoadCrossPromoBanner();
            });
    } else if (m_forceCheckForCrossPromoCounter) {
        // The countdown ran out but no cross-promotion is available: the network banner stays on
        // screen and only the countdown starts again.
        StartBannerCountDownTimer();
    } else if (m_bannerAdsProvider) {
        // Returns before m_bannerLoadingOrShowing is set; otherwise the replayed call from
        // StartNetworks would take the banner for one already loading and do nothing.
        if (!m_networksStarted) {
            m_bannerLoadHeld = true;  // issued when the networks start
            return;
        }
        m_bannerAdsProvider->LoadBanner();
    }
    m_bannerLoadingOrShowing = true;
    m_forceCheckForCrossPromoCounter = false;
}

void AdsManager::StartWaitLoadBanner() {
    if (m_bannerWaitRoutine) return;  // one wait at a time
    m_bannerWaitRoutine = StartRoutine(WaitLoadBanner());
}

Engine::Routine AdsManager::WaitLoadBanner() {
    // After the reload time the routine also waits for a running advert to end, so no banner load
    // is issued while m_adStarted is set.
    co_await Engine::WaitForSecondsRealtime{m_adReloadTime};
    co_await Engine::WaitWhile{[this] { return m_adStarted; }};
    m_bannerWaitRoutine = {};
    // Each wait doubles the next one up to the maximum: starting from 10 seconds, the following
    // waits would be 20 and 40. A loaded banner resets the time in BannerAdLoadedEvent.
    m_adReloadTime = std::min(m_adReloadTime * 2.f, MAX_BANNER_RELOAD_WAIT);
    // Has to be cleared before LoadBanner, which would otherwise just start another wait.
    m_firstTimeBannerInit = false;
    LoadBanner();
}

void AdsManager::StartBannerCountDownTimer() {
    // Any running countdown is replaced, so the time counts from the latest banner.
    StopBannerCountDownTimer();
    m_bannerCountDownRoutine = StartRoutine(BannerCountDownTimer());
}

void AdsManager::StopBannerCountDownTimer() {
    if (m_bannerCountDownRoutine) StopRoutine(m_bannerCountDownRoutine);
    m_bannerCountDownRoutine = {};
}

Engine::Routine AdsManager::BannerCountDownTimer() {
    auto settings = Settings();
    // The setting is in milliseconds: 30000 gives 30 seconds. If it is missing or not positive,
    // the routine ends without ever asking for a cross-promotion.
    const float seconds =
        settings && settings->adSettings ? static_cast<float>(settings->adSettings->bannerCountUpTime) / 1000.f : 0.f;
    if (seconds <= 0.f) {
        m_bannerCountDownRoutine = {};
        co_return;
    }
    co_await Engine::WaitForSecondsRealtime{seconds};
    // The handle is cleared first because BannerDisplayedSuccess stops the countdown, which would
    // be this very routine. The force flag then tells LoadBanner that it was the countdown that
    // ran out.
    m_bannerCountDownRoutine = {};
    m_forceCheckForCrossPromoCounter = true;
    BannerDisplayedSuccess();
}

void AdsManager::BannerAdLoadedEvent() {
    m_bannerLoaded = true;
    m_adReloadTime = AD_RELOAD_WAIT_TIME;
    // Banners may have been switched off while this one was loading, in which case it is removed
    // on arrival.
    if (!m_bannerAdsEnabled) {
        if (m_bannerAdsProvider) m_bannerAdsProvider->DestroyBanner();
        m_bannerLoaded = false;
    }
    StartBannerCountDownTimer();
}

void AdsManager::FailedLoadBanner(const std::string&) {
    // Cleared so that the load after the wait is not turned away as already in progress. A wait
    // that is already running is kept.
    m_bannerLoadingOrShowing = false;
    StartWaitLoadBanner();
}

void AdsManager::BannerDisplayedSuccess() {
    // The finished banner no longer blocks loading, and its countdown must not fire into the next
    // one.
    m_bannerLoadingOrShowing = false;
    StopBannerCountDownTimer();
    LoadBanner();
}

void AdsManager::FailedLoadCrossPromoBanner() {
    // Unlike a network failure this tries again without a wait: LoadBanner asks the display once
    // more and falls back to the network if it declines.
    m_bannerLoadingOrShowing = false;
    LoadBanner();
}

// Clears the area whichever kind of banner holds it, stops the countdown and resets the state, so
// a later LoadBanner starts from nothing.
void AdsManager::DestroyBanner() {
    if (m_bannerAdsProvider) m_bannerAdsProvider->DestroyBanner();
    StopBannerCountDownTimer();
    m_bannerLoaded = false;
    if (m_crossPromotionCheckCanShow != nullptr) m_crossPromotionCheckCanShow->BannerDestroy();
    m_bannerLoadingOrShowing = false;
}

// ---- consent, pause ----

void AdsManager::SetConsent(bool consented) {
    for (const auto& provider : m_allProviders) {
        // The try block is inside the loop, so one provider that throws does not keep the consent
        // answer from the others.
        try {
            provider->SetConsent(consented);
        } catch (...) {
            // a provider that cannot take consent keeps its own default
        }
    }
}

void AdsManager::DoOnApplicationPause(bool paused) {
    for (const auto& provider : m_allProviders) provider->OnAppPaused(paused);
}

}  // namespace ZDAds::Ads
