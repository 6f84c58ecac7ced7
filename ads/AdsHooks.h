#pragma once
// What the ads manager asks of the two services it is cross-linked with at start-up: the cross-promotion
// display (which may take an interstitial or banner opportunity for one of the publisher's own games) and
// the consent state. Both are optional: without a display no cross-promotion ever shows, without a consent
// source the no-consent cool-down never applies. The services implement these when they join the kit.
#include <functional>
#include <string>

namespace ZDAds::Ads {

/// The cross-promotion display as the ads manager arbitrates with it. Main thread.
class ICrossPromotionDisplay {
public:
    virtual ~ICrossPromotionDisplay() = default;
    /// True when a cross-promotion interstitial may show now.
    virtual bool CanShowCrossPromotionInterstitial() = 0;
    /// True while cross-promotion interstitials cool down.
    virtual bool IsCrossPromotionCoolingDown() = 0;
    /// Shows a cross-promotion interstitial; calls `onFinish` once when it is over.
    virtual void ShowCrossPromotionInterstitial(std::function<void()> onFinish, const std::string& location) = 0;
    /// A network interstitial was shown (advances the display's counter).
    virtual void OtherInsterstitialShown() = 0;
    /// True when a cross-promotion banner may take the banner area now.
    virtual bool CanShowCrossPromotionBanner() = 0;
    /// Plays a cross-promotion banner once: `finished` when it played, `failed` when it could not.
    virtual void ShowCrossPromotionBanner(std::function<void()> finished, std::function<void()> failed) = 0;
    /// Removes a cross-promotion banner on screen.
    virtual void BannerDestroy() = 0;
};

/// The player's consent answer as the pacing rules read it. Main thread.
class IConsentStatus {
public:
    virtual ~IConsentStatus() = default;
    /// True once the player answered the consent question.
    virtual bool HasAnsweredConsent() const = 0;
    /// True when the player gave consent.
    virtual bool HasGivenConsent() const = 0;
};

}  // namespace ZDAds::Ads
