// The ads manager is not part of this build yet: with no manager every operation answers as for a
// destroyed one.
#include "core/access/AdsAccess.h"

namespace ZDCore {

Umbrella::AdsAccess::AdsAccess(Engine::WeakRef<ZDAds::Ads::AdsManager> adsManager)
    : m_adsManager(std::move(adsManager)) {}

bool Umbrella::AdsAccess::CanShowInterstitialAd(const std::string&) const { return false; }
void Umbrella::AdsAccess::ShowInterstitialAd(const std::string&, std::function<void()>) {}
bool Umbrella::AdsAccess::CanShowRewardAd(const std::string&) const { return false; }
void Umbrella::AdsAccess::ShowRewardAd(const std::string&, std::function<void(ZDAds::Ads::VideoResult)>) {}
void Umbrella::AdsAccess::SetBannerAdsEnabled(bool) {}
bool Umbrella::AdsAccess::IsAdShowing() const { return false; }

}  // namespace ZDCore
