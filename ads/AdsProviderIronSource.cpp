/*
 * Passes the manager's ad operations to the shared mediation SDK and turns the SDK's callbacks
 * into the static provider events the manager listens to. The kinds dealt to the provider before
 * Init decide both which ad units the SDK starts with and which callbacks are subscribed. Those
 * subscriptions are keyed by this object's address and last until the manager is disabled or the
 * provider is destroyed.
 */
#include "ads/AdsProviderIronSource.h"

#include <vector>

#include "core/VendorID.h"

namespace ZDAds::Ads {

namespace {

Platform::AdMediation& Sdk() { return Platform::AdMediation::Agent(); }

// Keeps the platform's placement type out of the provider events, whose listeners see only
// AdPlacement.
AdPlacement Copy(const Platform::AdMediationPlacement& placement) {
    return {placement.placementName, placement.rewardName, placement.rewardAmount};
}

}  // namespace

// The SDK outlives this object, so a subscription left behind would keep raising provider events
// under a dead object's address.
AdsProviderIronSource::~AdsProviderIronSource() { OnManagerDisabled(); }

// Deal calls must come before this: a kind dealt later gets neither an ad unit nor callbacks. With
// interstitials and banners dealt, the SDK starts with INTERSTITIAL and BANNER only. Playable ads
// have no unit here.
void AdsProviderIronSource::Init(Engine::GameObject& managerObject) {
    Sdk().SetUserId(ZDCore::VendorID::get());
    Sdk().AttachDispatcher(managerObject);
    std::vector<Platform::AdUnit> units;
    if (m_dealInterstitials) units.push_back(Platform::AdUnit::INTERSTITIAL);
    if (m_dealRewards) units.push_back(Platform::AdUnit::REWARDED_VIDEO);
    if (m_dealBanners) units.push_back(Platform::AdUnit::BANNER);
    // Callbacks first: the SDK may report availability as soon as it starts.
    SetupEvents();
    Sdk().Init(APP_KEY, units);
}

void AdsProviderIronSource::SetupEvents() {
    Platform::AdMediation& sdk = Sdk();
    const void* me = this;
    m_subscribed = true;
    if (m_dealInterstitials) {
        // The handlers capture nothing and call the base's static raisers, so an event does not
        // tell which provider raised it. The address serves only as the key for unsubscribing.
        sdk.onInterstitialAdReady.Subscribe(me, [] { OnInterstitialAdReady(); });
        sdk.onInterstitialAdLoadFailed.Subscribe(me, [](Platform::AdMediationError e) { OnInterstitialAdLoadFailed(e.description); });
        sdk.onInterstitialAdShowSucceeded.Subscribe(me, [] { OnInterstitialAdShowSucceeded(); });
        // The provider event carries a single string, so the code is folded into the text: code
        // 520 with description "No network" becomes "520 : No network".
        sdk.onInterstitialAdShowFailed.Subscribe(me, [](Platform::AdMediationError e) {
            OnInterstitialAdShowFailed(std::to_string(e.code) + " : " + e.description);
        });
        sdk.onInterstitialAdClicked.Subscribe(me, [] { OnInterstitialAdClicked(); });
        sdk.onInterstitialAdOpened.Subscribe(me, [] { OnInterstitialAdOpened(); });
        sdk.onInterstitialAdClosed.Subscribe(me, [] { OnInterstitialAdClosed(""); });
    }
    if (m_dealBanners) {
        sdk.onBannerAdLoaded.Subscribe(me, [] { OnBannerAdLoaded(); });
        sdk.onBannerAdLoadFailed.Subscribe(me, [](Platform::AdMediationError e) { OnBannerAdLoadFailed(e.description); });
        sdk.onBannerAdClicked.Subscribe(me, [] { OnBannerAdClicked(); });
        sdk.onBannerAdScreenPresented.Subscribe(me, [] { OnBannerAdScreenPresented(); });
        sdk.onBannerAdScreenDismissed.Subscribe(me, [] { OnBannerAdScreenDismissed(); });
        sdk.onBannerAdLeftApplication.Subscribe(me, [] { OnBannerAdLeftApplication(); });
    }
    if (m_dealRewards) {
        sdk.onRewardedVideoAdOpened.Subscribe(me, [] { OnRewardedVideoAdOpened(); });
        sdk.onRewardedVideoAdClosed.Subscribe(me, [] { OnRewardedVideoAdClosed(); });
        // The started and ended reports matter beyond information: the manager's watchdog counts
        // its time from the network's last report on a show.
        sdk.onRewardedVideoAdStarted.Subscribe(me, [] { OnRewardedVideoAdStarted(); });
        sdk.onRewardedVideoAdEnded.Subscribe(me, [] { OnRewardedVideoAdEnded(); });
        sdk.onRewardedVideoAdRewarded.Subscribe(me, [](Platform::AdMediationPlacement p) { OnRewardedVideoAdRewarded(Copy(p)); });
        // The code stays a separate number here because the manager tells a missing connection
        // from other failures by its value.
        sdk.onRewardedVideoAdShowFailed.Subscribe(me, [](Platform::AdMediationError e) {
            OnRewardedVideoAdShowFailed(e.code, e.description);
        });
        sdk.onRewardedVideoAvailabilityChanged.Subscribe(me, [](bool available) { OnRewardedVideoAvailabilityChanged(available); });
        sdk.onRewardedVideoAdClicked.Subscribe(me, [](Platform::AdMediationPlacement p) { OnRewardedVideoAdClicked(Copy(p)); });
    }
}

void AdsProviderIronSource::OnManagerDisabled() {
    // Makes a second call harmless, as when the manager is disabled and the provider is then
    // destroyed, and leaves the SDK alone if Init never ran.
    if (!m_subscribed) return;
    m_subscribed = false;
    Platform::AdMediation& sdk = Sdk();
    const void* me = this;
    // Covers every callback SetupEvents can subscribe, whatever kinds were dealt. A callback added
    // there needs its line here as well.
    sdk.onInterstitialAdReady.Unsubscribe(me);
    sdk.onInterstitialAdLoadFailed.Unsubscribe(me);
    sdk.onInterstitialAdShowSucceeded.Unsubscribe(me);
    sdk.onInterstitialAdShowFailed.Unsubscribe(me);
    sdk.onInterstitialAdClicked.Unsubscribe(me);
    sdk.onInterstitialAdOpened.Unsubscribe(me);
    sdk.onInterstitialAdClosed.Unsubscribe(me);
    sdk.onBannerAdLoaded.Unsubscribe(me);
    sdk.onBannerAdLoadFailed.Unsubscribe(me);
    sdk.onBannerAdClicked.Unsubscribe(me);
    sdk.onBannerAdScreenPresented.Unsubscribe(me);
    sdk.onBannerAdScreenDismissed.Unsubscribe(me);
    sdk.onBannerAdLeftApplication.Unsubscribe(me);
    sdk.onRewardedVideoAdOpened.Unsubscribe(me);
    sdk.onRewardedVideoAdClosed.Unsubscribe(me);
    sdk.onRewardedVideoAdStarted.Unsubscribe(me);
    sdk.onRewardedVideoAdEnded.Unsubscribe(me);
    sdk.onRewardedVideoAdRewarded.Unsubscribe(me);
    sdk.onRewardedVideoAdShowFailed.Unsubscribe(me);
    sdk.onRewardedVideoAvailabilityChanged.Unsubscribe(me);
    sdk.onRewardedVideoAdClicked.Unsubscribe(me);
}

void AdsProviderIronSource::LoadInterstitial() {
    // An interstitial that is already loaded is kept, so repeated load requests do not start
    // another load.
    if (!Sdk().IsInterstitialReady()) Sdk().LoadInterstitial();
}

bool AdsProviderIronSource::IsInterstitialReady() { return Sdk().IsInterstitialReady(); }

// Both paths end in a show call, because the game's continuation waits for a closed or show-failed
// report.
void AdsProviderIronSource::ShowInterstitial(const std::string& location) {
    if (Sdk().IsInterstitialReady()) {
        Sdk().ShowInterstitial(location);
        return;
    }
    // Nothing loaded: load for the next opportunity, and answer this one (the SDK reports show-failed).
    Sdk().LoadInterstitial();
    Sdk().ShowInterstitial(location);
}

bool AdsProviderIronSource::IsInterstitialPlacementCapped(const std::string& location) {
    return Sdk().IsInterstitialPlacementCapped(location);
}

bool AdsProviderIronSource::IsRewardedVideoAvailable(const std::string& location) {
    // The cap is tested only for a named placement. A capped placement answers false even while a
    // video is loaded; an empty location depends on the loaded video alone.
    if (!location.empty() && Sdk().IsRewardedVideoPlacementCapped(location)) return false;
    return Sdk().IsRewardedVideoAvailable();
}

void AdsProviderIronSource::ShowRewardedVideo(const std::string& location) { Sdk().ShowRewardedVideo(location); }

void AdsProviderIronSource::OnAppPaused(bool paused) { Sdk().OnApplicationPause(paused); }

void AdsProviderIronSource::LoadBanner() {
    // The cast through int relies on both enums using the same numbers, TOP 1 and BOTTOM 2.
    // Changing either one would misplace the banner without a compile error.
    Sdk().LoadBanner(m_bannerSize, static_cast<Platform::AdBannerPosition>(static_cast<int>(m_bannerPosition)));
}

// Only remembered here and read by the next LoadBanner, so a banner already loaded does not move.
void AdsProviderIronSource::SetBannerPosition(BannerPosition position) { m_bannerPosition = position; }

void AdsProviderIronSource::DestroyBanner() { Sdk().DestroyBanner(); }

// Can run before Init: when the networks are held for consent, the answer is handed over first and
// the SDK starts afterwards.
void AdsProviderIronSource::SetConsent(bool consented) { Sdk().SetConsent(consented); }

}  // namespace ZDAds::Ads
