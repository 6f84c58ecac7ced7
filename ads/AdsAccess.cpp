// The ads access object's operations: each forwards to the ads manager while it exists; once its object
// is destroyed queries answer false and calls do nothing (a rewarded video then never answers, as the
// access object's contract says; callers check CanShowRewardAd first).
#include "ads/AdsManager.h"
#include "core/access/AdsAccess.h"

namespace ZDCore {

Umbrella::AdsAccess::AdsAccess(Engine::WeakRef<ZDAds::Ads::AdsManager> adsManager)
    : m_adsManager(std::move(adsManager)) {}

bool Umbrella::AdsAccess::CanShowInterstitialAd(const std::string& location) const {
    auto* manager = m_adsManager.Get();
    return manager != nullptr && manager->CanShowIntersitial(location);
}

void Umbrella::AdsAccess::ShowInterstitialAd(const std::string& location, std::function<void()> interstitalFinished) {
    if (auto* manager = m_adsManager.Get()) manager->TryToShowInterstitial(location, std::move(interstitalFinished));
}

bool Umbrella::AdsAccess::CanShowRewardAd(const std::string& location) const {
    auto* manager = m_adsManager.Get();
    return manager != nullptr && manager->CanShowUserRequestedAd(location);
}

void Umbrella::AdsAccess::ShowRewardAd(const std::string& location,
                                       std::function<void(ZDAds::Ads::VideoResult)> rewardAdFinished) {
    if (auto* manager = m_adsManager.Get()) manager->ShowUserRequestedAd(location, std::move(rewardAdFinished));
}

void Umbrella::AdsAccess::SetBannerAdsEnabled(bool enabled) {
    if (auto* manager = m_adsManager.Get()) manager->EnableBannerAds(enabled);
}

bool Umbrella::AdsAccess::IsAdShowing() const {
    auto* manager = m_adsManager.Get();
    return manager != nullptr && manager->AdStarted();
}

}  // namespace ZDCore
