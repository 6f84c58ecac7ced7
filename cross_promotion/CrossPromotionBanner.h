#pragma once
// CrossPromotionBanner: one promotion in the banner area in place of the network banner. Once before its
// first frame it plays its location's current ad once; when the play ends it reports `played`, when it
// cannot play it reports `failed` — exactly one of the two, once — and destroys itself. The tap opens the
// ad's link and sends "zandor_banner_clicked".
//
// Ownership: owned by its object (the banner template's root under the UI canvas, which also holds the
// player); owns the two callbacks until one is called. Main thread only.
#include <functional>

#include "cross_promotion/CrossPromotion.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace ZDCrossPromotion::UI {

/// The promotion banner view.
class CrossPromotionBanner : public Engine::Component {
public:
    /// The location and the two outcomes.
    void Init(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location, std::function<void()> callback,
              std::function<void()> failCallback);
    /// The tap target.
    void PressedButton();
    /// The player on this object, or null.
    CrossPromotion* Player() const { return m_crossPromotion.Get(); }

    void Start() override;

private:
    void PlayedCallback();
    void FailCallback();
    void Finish(std::function<void()> callback);

    Engine::WeakRef<CrossPromotion> m_crossPromotion;
    std::function<void()> m_playedCallback;
    std::function<void()> m_failCallback;
};

}  // namespace ZDCrossPromotion::UI
