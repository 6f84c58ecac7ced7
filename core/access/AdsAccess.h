#pragma once
// The ads access object: interstitials, rewarded videos and the banner, through the ads manager. The ads
// manager is a scene component; once destroyed (or before the ads service exists) every query answers
// false and every call does nothing.
#include <functional>
#include <string>

#include "core/Umbrella.h"
#include "core/VideoResult.h"
#include "engine/Object.h"

namespace ZDCore {

/// Ads access. Ownership: owned by the Umbrella; holds a weak handle to the ads manager.
class Umbrella::AdsAccess {
public:
    /// Wraps the ads manager (may be empty).
    explicit AdsAccess(Engine::WeakRef<ZDAds::Ads::AdsManager> adsManager);

    /// True when the ads manager exists and can show an interstitial at `location`.
    bool CanShowInterstitialAd(const std::string& location) const;
    /// Tries to show an interstitial at `location`; `interstitalFinished` runs when it is over. Nothing
    /// (and no callback) without an ads manager.
    void ShowInterstitialAd(const std::string& location, std::function<void()> interstitalFinished);
    /// True when the ads manager exists and can show a player-requested rewarded video at `location`.
    bool CanShowRewardAd(const std::string& location) const;
    /// Shows a rewarded video at `location`; `rewardAdFinished` gets its result. Nothing without a manager.
    void ShowRewardAd(const std::string& location, std::function<void(ZDAds::Ads::VideoResult)> rewardAdFinished);
    /// Switches the banner on or off. Nothing without a manager.
    void SetBannerAdsEnabled(bool enabled);
    /// True while an advert is on screen.
    bool IsAdShowing() const;

    /// The ads manager while it exists, else nullptr.
    ZDAds::Ads::AdsManager* GetAdsManager() const { return m_adsManager.Get(); }

private:
    Engine::WeakRef<ZDAds::Ads::AdsManager> m_adsManager;
};

}  // namespace ZDCore
