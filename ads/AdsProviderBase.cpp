/*
 * Empties the provider events. They are static, so subscriptions outlast the objects that made
 * them, and one test's handlers would still run in the next.
 */
#include "ads/AdsProviderBase.h"

namespace ZDAds::Ads {

// Nothing enumerates the events, so one added to the header needs its own line here. The manager's
// subscriptions go too: a manager that lives through this call hears no provider event until it
// subscribes again.
void AdsProviderBase::ClearAllEventsForTests() {
    OnInterstitialAdReadyEvent.Clear();
    OnInterstitialAdLoadFailedEvent.Clear();
    OnInterstitialAdShowSucceededEvent.Clear();
    OnInterstitialAdShowFailedEvent.Clear();
    OnInterstitialAdClickedEvent.Clear();
    OnInterstitialAdOpenedEvent.Clear();
    OnInterstitialAdClosedEvent.Clear();
    OnBannerAdLoadedEvent.Clear();
    OnBannerAdLoadFailedEvent.Clear();
    OnBannerAdClickedEvent.Clear();
    OnBannerAdScreenPresentedEvent.Clear();
    OnBannerAdScreenDismissedEvent.Clear();
    OnBannerAdLeftApplicationEvent.Clear();
    OnRewardedVideoAdOpenedEvent.Clear();
    OnRewardedVideoAdRewardedEvent.Clear();
    OnRewardedVideoAvailabilityChangedEvent.Clear();
    OnRewardedVideoAdClosedEvent.Clear();
    OnRewardedVideoAdStartedEvent.Clear();
    OnRewardedVideoAdEndedEvent.Clear();
    OnRewardedVideoAdShowFailedEvent.Clear();
    OnRewardedVideoAdClickedEvent.Clear();
    OnPlayableVideoAdStartedEvent.Clear();
    OnPlayableVideoAdClosedEvent.Clear();
    OnPlayableVideoAdRewardedEvent.Clear();
    OnPlayableVideoAdClickedEvent.Clear();
    OnPlayableVideoAdShowFailedEvent.Clear();
}

}  // namespace ZDAds::Ads
