#pragma once
// AdsProviderIronSource: the provider over the ad-mediation SDK (platform/AdMediation.h). It serves the
// kinds the manager gave it (usually interstitials, rewarded videos and banners at once), starts the SDK
// with those units, and turns the SDK's callbacks into the provider events. It reports playable ads
// available but never shows one (the base's answers).
//
// Unlike the SDK call it wraps, ShowInterstitial with nothing loaded asks for a load and reports a show
// failure, so the manager's caller always gets its answer.
//
// Main thread only; the SDK delivers its callbacks on the main thread through the dispatch component that
// Init attaches to the manager's object.
#include <string>

#include "ads/AdsProviderBase.h"
#include "platform/AdMediation.h"

namespace ZDAds::Ads {

/// The ad-mediation provider. Ownership: owned (shared) by the ads manager.
class AdsProviderIronSource final : public AdsProviderBase {
public:
    /// The app key issued by the ad network for this build.
    static constexpr const char* APP_KEY = "5f3a9c1e";

    ~AdsProviderIronSource() override;

    void Init(Engine::GameObject& managerObject) override;
    void OnManagerDisabled() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial(const std::string& location) override;
    bool IsInterstitialPlacementCapped(const std::string& location) override;
    bool IsRewardedVideoAvailable(const std::string& location) override;
    void ShowRewardedVideo(const std::string& location) override;
    void OnAppPaused(bool paused) override;
    void LoadBanner() override;
    void SetBannerPosition(BannerPosition position) override;
    void DestroyBanner() override;
    void SetConsent(bool consented) override;

    /// The position the next banner load asks for.
    BannerPosition GetBannerPosition() const { return m_bannerPosition; }

private:
    void SetupEvents();

    Platform::AdBannerSize m_bannerSize = Platform::AdBannerSize::BANNER;
    BannerPosition m_bannerPosition = BannerPosition::BOTTOM;
    bool m_subscribed = false;
};

}  // namespace ZDAds::Ads
