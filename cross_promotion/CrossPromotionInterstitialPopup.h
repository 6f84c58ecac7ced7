#pragma once
// CrossPromotionInterstitialPopup: the full-screen popup that stands in for a network interstitial.
//
// Init gives its player the location and starts the close button's countdown: "delayBeforeClose" ms, shown
// as the whole seconds left (rounded up) until it runs out and the close icon replaces it (at once when the
// delay is 0 or less). Once before its first frame it closes at once when the location is missing or cannot
// show; otherwise it plays the location's current ad once (a play error closes it) and sends
// "zandor_intersitial_displayed". A video that ends leaves its last frame; the popup stays until the player
// taps the promotion (its link opens, "zandor_intersitial_clicked") or the close button
// ("zandor_intersitial_closed"). The three events carry "name" (the ad) and "location" (the analytics
// location: the game's interstitial location, or "boot"). When destroyed it raises CrossPromotionAdShown and
// then AdShown with the location's name; the popup system calls the closed callback given at creation.
//
// Ownership: owned by its object (a root popup); refers to its widgets weakly. Main thread only.
#include <string>

#include "core/ui/PopUpBase.h"
#include "cross_promotion/CrossPromotion.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace ZDCrossPromotion::UI {

/// The promotion interstitial popup.
class CrossPromotionInterstitialPopup : public ZDCore::PopUpBase {
public:
    /// The template's parts: the player, the countdown text and its object, the close icon (the button).
    void SetWidgets(CrossPromotion* player, Engine::Text* closeButtonTimerText, Engine::GameObject* closeButtonTimer,
                    Engine::GameObject* closeButtonIcon);

    /// Plays `location` and reports under `analyticsLocation`. Answers itself.
    CrossPromotionInterstitialPopup* Init(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location,
                                          const std::string& analyticsLocation);
    /// The tap on the promotion.
    void PressedAdd();
    /// The close button.
    void PressedX();

    /// The player, or null.
    CrossPromotion* Player() const { return m_crossPromotion.Get(); }
    /// Seconds until the close button appears (0 or less: it shows).
    float CloseButtonTimer() const { return m_closeButtonTimer; }
    /// The analytics location given to Init.
    const std::string& AnalyticsLocation() const { return m_analyticsLocation; }
    /// The name of the location played.
    const std::string& LocationName() const { return m_locationName; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowCountdown();
    void SendEvent(const char* eventName);

    Engine::WeakRef<CrossPromotion> m_crossPromotion;
    ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* m_location = nullptr;
    std::string m_analyticsLocation;
    std::string m_locationName;
    float m_closeButtonTimer = 0.f;
    Engine::WeakRef<Engine::Text> m_closeButtonTimerText;
    Engine::WeakRef<Engine::GameObject> m_closeButtonTimerObject;
    Engine::WeakRef<Engine::GameObject> m_closeButtonIcon;
};

}  // namespace ZDCrossPromotion::UI
