#pragma once
// AdEvents: the ads subsystem's event hub. Audio mutes on AdStartedShow and comes back on AdShown or
// AdFailedShow; the earnings buttons follow RewardAdAvailability (subscribe, then ask
// AdsAccess::CanShowRewardAd for the state before the first change); the pacing rules record
// InterstitialAdShown, CrossPromotionAdShown and RewardAdShown.
//
//   ZDAds::Ads::AdEvents::RewardAdAvailability.Subscribe(this, [this](bool available) { Show(available); });
//   ZDAds::Ads::AdEvents::RewardAdAvailability.Unsubscribe(this);  // destroyed
//
// Every advert that started (AdStartedShow) ends with exactly one AdShown or AdFailedShow, also when the
// network never reports the end (the ads manager's watchdog). Raised on the main thread by the ads manager
// (CrossPromotionAdShown by the cross-promotion views).
#include <string>

#include "core/Event.h"

namespace ZDAds::Ads {

/// Static events of the ads subsystem. Main thread.
struct AdEvents {
    /// The reward provider's availability changed (true: a rewarded video can be shown).
    static inline ZDCore::Event<bool> RewardAdAvailability;
    /// An interstitial loaded (always true).
    static inline ZDCore::Event<bool> InterstitialAdAvailability;
    /// A rewarded video finished with its reward, at this location.
    static inline ZDCore::Event<std::string> RewardAdShown;
    /// A rewarded video was reported skipped.
    static inline ZDCore::Event<std::string> RewardAdSkipped;
    /// A playable ad closed.
    static inline ZDCore::Event<> PlayableAdShown;
    /// A network interstitial closed.
    static inline ZDCore::Event<std::string> InterstitialAdShown;
    /// A cross-promotion interstitial closed.
    static inline ZDCore::Event<std::string> CrossPromotionAdShown;
    /// Any advert ended after showing.
    static inline ZDCore::Event<std::string> AdShown;
    /// A show was started.
    static inline ZDCore::Event<> AdStartedShow;
    /// An interstitial, rewarded video or playable ad failed to show.
    static inline ZDCore::Event<> AdFailedShow;
    /// The provider reports that the interstitial show succeeded.
    static inline ZDCore::Event<> InterstitialAboutToShow;

    static void SendRewardAdAvailabilityEvent(bool available) { RewardAdAvailability.Raise(available); }
    static void SendInterstitialAdAvailabilityEvent(bool available) { InterstitialAdAvailability.Raise(available); }
    static void SendRewardAdShownEvent(const std::string& location) { RewardAdShown.Raise(location); }
    static void SendRewardAdSkipped(const std::string& location) { RewardAdSkipped.Raise(location); }
    static void SendPlayableAdShownEvent() { PlayableAdShown.Raise(); }
    static void SendInterstitialAdShownEvent(const std::string& location) { InterstitialAdShown.Raise(location); }
    static void SendCrossPromotionAdShownEvent(const std::string& location) { CrossPromotionAdShown.Raise(location); }
    static void SendAdShownEvent(const std::string& location) { AdShown.Raise(location); }
    static void SendAdStartedShowEvent() { AdStartedShow.Raise(); }
    static void SendAdFailedShowEvent() { AdFailedShow.Raise(); }
    static void SendInterstitialAboutToShowEvent() { InterstitialAboutToShow.Raise(); }

    /// Removes every subscription (tests).
    static void ClearAllForTests() {
        RewardAdAvailability.Clear();
        InterstitialAdAvailability.Clear();
        RewardAdShown.Clear();
        RewardAdSkipped.Clear();
        PlayableAdShown.Clear();
        InterstitialAdShown.Clear();
        CrossPromotionAdShown.Clear();
        AdShown.Clear();
        AdStartedShow.Clear();
        AdFailedShow.Clear();
        InterstitialAboutToShow.Clear();
    }
};

}  // namespace ZDAds::Ads
