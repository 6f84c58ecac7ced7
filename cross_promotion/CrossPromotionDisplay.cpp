/*
 * Decides whether a promotion may take an ad opportunity and builds its view. Initialise must come
 * first, since it sets the delegate, the manager and the location names the other methods look up.
 * The CanShow methods test what is needed to build a view before they ask the location's rules,
 * and the Show methods then instantiate the delegate's template and hand the location to the view.
 * Views are held weakly, because they can destroy themselves. The time of the last popup is kept
 * in the core's storage, where the cool-down check reads it.
 */
#include "cross_promotion/CrossPromotionDisplay.h"

#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "core/ui/PopUpBase.h"
#include "cross_promotion/CrossPromotionAmbient.h"
#include "cross_promotion/CrossPromotionBanner.h"
#include "cross_promotion/CrossPromotionInterstitialPopup.h"
#include "cross_promotion/CrossPromotionLocation.h"
#include "cross_promotion/CrossPromotionManager.h"
#include "cross_promotion/CrossPromotionTypes.h"
#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace ZDCrossPromotion::CrossPromotion {

namespace {
using Bucket = ZDCore::BucketCrossPromotion;

int64_t NowSeconds() { return ZDCore::Utils::TimeUtils::GetEpochTimeMills() / 1000; }
}  // namespace

void CrossPromotionDisplay::Initialise(IDelegate* iDelegate, CrossPromotionManager* manager) {
    m_delegate = iDelegate;
    // A delegate that is also a component can be destroyed with its scene, so a weak reference is
    // kept beside the raw pointer; the flag tells a destroyed component from a delegate that was
    // never one.
    auto* component = dynamic_cast<Engine::Component*>(iDelegate);
    m_delegateComponent = component;
    m_delegateIsComponent = component != nullptr;
    m_crossPromotionManager = manager;
    // Falls back when the delegate gives no name or there is no delegate; an empty name that was
    // given is kept as it is.
    auto name = [&](std::optional<std::string> chosen, std::string_view fallback) {
        return chosen ? *chosen : std::string(fallback);
    };
    m_crossPromotionInterstitialLocation =
        name(iDelegate ? iDelegate->GetCrossPromotionInterstitialLocation() : std::nullopt, CrossPromotionTypes::INTERSTITIAL);
    m_crossPromotionBootInterstitialLocation = name(
        iDelegate ? iDelegate->GetCrossPromotionBootInterstitialLocation() : std::nullopt, CrossPromotionTypes::BOOT_INTERS);
    m_crossPromotionBannerLocation =
        name(iDelegate ? iDelegate->GetCrossPromotionBannerLocation() : std::nullopt, CrossPromotionTypes::BANNER);
}

// The other methods fetch the delegate through here after Initialise, so once its component is no
// longer usable they see null and refuse instead of following a stale pointer.
CrossPromotionDisplay::IDelegate* CrossPromotionDisplay::Delegate() const {
    if (m_delegateIsComponent && !m_delegateComponent.IsUsable()) return nullptr;
    return m_delegate;
}

bool CrossPromotionDisplay::CanCreateInterstitial() const {
    IDelegate* iDelegate = Delegate();
    return iDelegate != nullptr && iDelegate->GetInterstitialTemplate() != nullptr;
}

// The canvas is tested too because ShowCrossPromotionBanner parents the banner to it.
bool CrossPromotionDisplay::CanCreateBanner() const {
    IDelegate* iDelegate = Delegate();
    auto* core = ZDCore::Umbrella::Instance().Core();
    return iDelegate != nullptr && iDelegate->GetBannerTemplate() != nullptr && core != nullptr && core->GetCanvas() != nullptr;
}

bool CrossPromotionDisplay::CanShowCrossPromotionInterstitial() {
    // The ads manager hands the opportunity over for good: take it only when the popup can be made.
    if (!Engine::Application::InternetReachable() || m_crossPromotionManager == nullptr || !CanCreateInterstitial())
        return false;
    CrossPromotionLocation* location = m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation);
    // The ad-count rule comes last because asking it uses up the count; a location refused by
    // CanShow keeps its count.
    return location != nullptr && location->CanShow() && location->CanShow_AdsBetween();
}

// Example: a cool-down of 90500 ms becomes 90 s by integer division; with the last popup at second
// 1000, second 1090 is still cooling down and 1091 is not.
bool CrossPromotionDisplay::IsCrossPromotionCoolingDown() {
    CrossPromotionLocation* location =
        m_crossPromotionManager ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation) : nullptr;
    const int64_t coolDownSeconds = location ? location->GetIntParam(CrossPromotionLocation::EXTRAPARAM_COOLDOWN) / 1000 : 0;
    auto* core = ZDCore::Umbrella::Instance().Core();
    // With nothing stored the time is 0, so the elapsed time is the whole epoch time, far beyond
    // an ordinary cool-down.
    const int64_t shown = core ? core->GetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP, 0) : 0;
    const int64_t since = NowSeconds() - shown;
    // A time stamp after now (the clock was set back) says nothing about the last promotion: no cool-down.
    return since >= 0 && since <= coolDownSeconds;
}

void CrossPromotionDisplay::ShowCrossPromotionInterstitial(std::function<void()> onFinish,
                                                           const std::string& analyticsLocation) {
    IDelegate* iDelegate = Delegate();
    const Engine::Template* popupTemplate = iDelegate ? iDelegate->GetInterstitialTemplate() : nullptr;
    if (popupTemplate == nullptr) return;
    auto* popup = ZDCore::PopUpBase::ShowPopup<UI::CrossPromotionInterstitialPopup>(popupTemplate, std::move(onFinish));
    // Without a popup the method ends here, so no time stamp is written and no cool-down starts.
    if (popup == nullptr) return;
    CrossPromotionLocation* location =
        m_crossPromotionManager ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation) : nullptr;
    popup->Init(location, analyticsLocation);
    m_interstitialPopup = popup;
    // The boot promotion opens its popup through this method too, so it also starts the cool-down
    // for later interstitials.
    if (auto* core = ZDCore::Umbrella::Instance().Core()) core->SetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP, NowSeconds());
}

void CrossPromotionDisplay::OtherInsterstitialShown() {
    if (m_crossPromotionManager == nullptr) return;
    if (CrossPromotionLocation* location = m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation))
        location->IncreaseAdsBetweenCounter();
}

bool CrossPromotionDisplay::CanShowCrossPromotionBanner() {
    // Refusals for these reasons return before the counter, so they do not count as a network
    // banner seen.
    if (!Engine::Application::InternetReachable() || m_crossPromotionManager == nullptr || !CanCreateBanner()) return false;
    CrossPromotionLocation* location = m_crossPromotionManager->GetLocationSettings(m_crossPromotionBannerLocation);
    if (location == nullptr) return false;
    if (location->CanShow() && location->CanShow_AdsBetween()) return true;
    // Counted after the rules have been asked, so this refusal helps the next request, not the
    // current one.
    location->IncreaseAdsBetweenCounter();
    return false;
}

void CrossPromotionDisplay::ShowCrossPromotionBanner(std::function<void()> callback, std::function<void()> failCallback) {
    // The previous banner goes first, so at most one promotion banner made here is on screen.
    BannerDestroy();
    IDelegate* iDelegate = Delegate();
    auto* core = ZDCore::Umbrella::Instance().Core();
    Engine::Canvas* canvas = core ? core->GetCanvas() : nullptr;
    const Engine::Template* bannerTemplate = iDelegate ? iDelegate->GetBannerTemplate() : nullptr;
    if (canvas == nullptr || bannerTemplate == nullptr) return;
    Engine::GameObject* object = Engine::Instantiate(bannerTemplate, &canvas->transform());
    auto* banner = object ? object->GetComponent<UI::CrossPromotionBanner>() : nullptr;
    if (banner == nullptr) {
        // A template without the banner component at its root would leave an object nobody tracks,
        // so the instance is removed.
        if (object) Engine::Destroy(object);
        return;
    }
    m_crossPromotionBanner = banner;
    // Init follows Instantiate directly because the banner's Start, which runs before its first
    // frame, needs the player and callbacks that Init sets.
    banner->Init(m_crossPromotionManager ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionBannerLocation) : nullptr,
                 std::move(callback), std::move(failCallback));
}

void CrossPromotionDisplay::BannerDestroy() {
    // Get gives null when the banner has already destroyed itself after its play, and then only
    // the reference is reset.
    if (UI::CrossPromotionBanner* banner = m_crossPromotionBanner.Get()) Engine::Destroy(&banner->gameObject());
    m_crossPromotionBanner.Reset();
}

bool CrossPromotionDisplay::TryShowBootPromotionInterstitial(std::function<void()> onFinish) {
    IDelegate* iDelegate = Delegate();
    if (iDelegate == nullptr || iDelegate->GetInterstitialTemplate() == nullptr || !Engine::Application::InternetReachable() ||
        m_bootCrossPromoInterstititalRequested || m_crossPromotionManager == nullptr)
        return false;
    // Set after the checks above, so being offline or lacking a template does not use up the one
    // attempt, but before the location lookups, so a missing location does.
    m_bootCrossPromoInterstititalRequested = true;
    CrossPromotionLocation* boot = m_crossPromotionManager->GetLocationSettings(m_crossPromotionBootInterstitialLocation);
    if (boot == nullptr) return false;
    // The popup plays the interstitial location's current ad: without that location there is nothing to show.
    CrossPromotionLocation* interstitial = m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation);
    if (interstitial == nullptr) return false;
    // The launch rule is asked last, once both locations are known to exist.
    if (!boot->CanShow_BootsBetween()) return false;
    ShowCrossPromotionInterstitial(std::move(onFinish), BOOT_ANALYTICS_LOCATION);
    return true;
}

bool CrossPromotionDisplay::TryShowCrossPromotionAmbient(Engine::Transform* container) {
    IDelegate* iDelegate = Delegate();
    if (iDelegate == nullptr || m_crossPromotionManager == nullptr || container == nullptr) return false;
    CrossPromotionLocation* location = m_crossPromotionManager->GetLocationSettings(std::string(CrossPromotionTypes::AMBIENT));
    const Engine::Template* ambientTemplate = iDelegate->GetAmbientTemplate();
    // The connection is not tested here: the view checks it on each activation, so a view created
    // offline can start playing when it is next enabled.
    if (location == nullptr || !location->CanShow() || ambientTemplate == nullptr) return false;
    Engine::GameObject* object = Engine::Instantiate(ambientTemplate, container);
    auto* ambient = object ? object->GetComponent<UI::CrossPromotionAmbient>() : nullptr;
    if (ambient == nullptr) {
        if (object) Engine::Destroy(object);
        return false;
    }
    // The location must be set before the view's Start, which would otherwise find none and stay
    // hidden. The empty list means no further objects are switched with the ad.
    ambient->Init(location, AMBIENT_ANALYTICS_LOCATION, {});
    return true;
}

}  // namespace ZDCrossPromotion::CrossPromotion
