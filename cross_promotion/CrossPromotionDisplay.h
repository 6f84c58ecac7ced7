#pragma once
// CrossPromotionDisplay: the decisions the ads manager asks for before every interstitial and banner, and
// the creation of the promotion views (interstitial popup, banner, ambient view) from the scene's templates.
//
// A promotion takes an opportunity only when its view can be made (the delegate's template, and for the
// banner the UI canvas): the ads manager waits for the promotion's end once it handed the opportunity over.
// Interstitials: a promotion may take the opportunity when the device is online and the interstitial
// location CanShow() and its network-ad rule allows it (asking consumes the count); the ads manager also
// asks IsCrossPromotionCoolingDown ("coolDown" ms since the last promotion interstitial; a last time after
// now, from a clock set back, does not hold promotions back). Every network
// interstitial shown counts one at the interstitial location.
// Banners: each refusal counts as one network banner seen at the banner location.
// Boot: at most one check per process; the launch rule of the "Boot" location decides, and the popup plays
// the interstitial location's current ad (without an interstitial location nothing shows).
// Ambient: a view in the given container when the ambient location CanShow().
//
// Ownership: owned by the cross-promotion start-up step; refers to the manager (owned by the same step) and
// to its delegate (a scene component, weakly). Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "ads/AdsHooks.h"
#include "engine/Object.h"

namespace Engine {
class Component;
struct Template;
class Transform;
}  // namespace Engine

namespace ZDCrossPromotion::UI {
class CrossPromotionBanner;
class CrossPromotionInterstitialPopup;
}  // namespace ZDCrossPromotion::UI

namespace ZDCrossPromotion::CrossPromotion {

class CrossPromotionManager;

/// The promotion decisions and views.
class CrossPromotionDisplay final : public ZDAds::Ads::ICrossPromotionDisplay {
public:
    /// The scene's hooks (CrossPromotionInterface). Main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The interstitial location's name, or none for "Interstitial".
        virtual std::optional<std::string> GetCrossPromotionInterstitialLocation() const = 0;
        /// The boot location's name, or none for "Boot".
        virtual std::optional<std::string> GetCrossPromotionBootInterstitialLocation() const = 0;
        /// The banner location's name, or none for "Banner".
        virtual std::optional<std::string> GetCrossPromotionBannerLocation() const = 0;
        /// The ambient view's template (a CrossPromotionAmbient and a CrossPromotion at its root), or null.
        virtual const Engine::Template* GetAmbientTemplate() const = 0;
        /// The interstitial popup's template (a CrossPromotionInterstitialPopup at its root), or null.
        virtual const Engine::Template* GetInterstitialTemplate() const = 0;
        /// The banner's template (a CrossPromotionBanner and a CrossPromotion at its root), or null.
        virtual const Engine::Template* GetBannerTemplate() const = 0;
    };

    /// The analytics location of the boot promotion.
    static constexpr const char* BOOT_ANALYTICS_LOCATION = "boot";
    /// The analytics location of the start screen's ambient view.
    static constexpr const char* AMBIENT_ANALYTICS_LOCATION = "demo_loc";

    /// Keeps the delegate (may be null) and the manager; takes the location names from the delegate.
    void Initialise(IDelegate* iDelegate, CrossPromotionManager* manager);

    bool CanShowCrossPromotionInterstitial() override;
    bool IsCrossPromotionCoolingDown() override;
    void ShowCrossPromotionInterstitial(std::function<void()> onFinish, const std::string& analyticsLocation) override;
    void OtherInsterstitialShown() override;
    bool CanShowCrossPromotionBanner() override;
    void ShowCrossPromotionBanner(std::function<void()> callback, std::function<void()> failCallback) override;
    void BannerDestroy() override;

    /// The boot promotion (see the file comment); true when its popup opened.
    bool TryShowBootPromotionInterstitial(std::function<void()> onFinish);
    /// An ambient view in `container`; true when one was created.
    bool TryShowCrossPromotionAmbient(Engine::Transform* container);

    /// The interstitial popup last opened (while it exists).
    UI::CrossPromotionInterstitialPopup* CurrentInterstitial() const { return m_interstitialPopup.Get(); }
    /// The banner view on screen, if any.
    UI::CrossPromotionBanner* CurrentBanner() const { return m_crossPromotionBanner.Get(); }

private:
    IDelegate* Delegate() const;
    bool CanCreateInterstitial() const;
    bool CanCreateBanner() const;

    IDelegate* m_delegate = nullptr;
    Engine::WeakRef<Engine::Component> m_delegateComponent;
    bool m_delegateIsComponent = false;
    CrossPromotionManager* m_crossPromotionManager = nullptr;
    std::string m_crossPromotionInterstitialLocation;
    std::string m_crossPromotionBootInterstitialLocation;
    std::string m_crossPromotionBannerLocation;
    bool m_bootCrossPromoInterstititalRequested = false;
    Engine::WeakRef<UI::CrossPromotionBanner> m_crossPromotionBanner;
    Engine::WeakRef<UI::CrossPromotionInterstitialPopup> m_interstitialPopup;
};

}  // namespace ZDCrossPromotion::CrossPromotion
