#pragma once
// The cross-promotion access object: the ambient view and the boot interstitial, through the display
// (its definitions live in cross_promotion/).
// Without a display nothing is shown and both answer false.
#include "core/Umbrella.h"

namespace ZDCore {

/// Cross-promotion access. Ownership: owned by the Umbrella; refers to services owned by Bootstrap.
class Umbrella::CrossPromotionAccess {
public:
    /// Wraps the manager and the display (either may be null).
    CrossPromotionAccess(ZDCrossPromotion::CrossPromotion::CrossPromotionManager* crossPromotionManager,
                         ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* crossPromotionDisplay);

    /// Tries to show the ambient promotion inside `containerTransform`; true when shown.
    bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform);
    /// Tries to show the boot interstitial; true when shown.
    bool TryShowCrossPromotionBootInterstitial();

    /// The manager (the promotion list and its counters), or nullptr.
    ZDCrossPromotion::CrossPromotion::CrossPromotionManager* GetManager() const { return m_crossPromotionManager; }
    /// The display, or nullptr.
    ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* GetDisplay() const { return m_crossPromotionDisplay; }

private:
    ZDCrossPromotion::CrossPromotion::CrossPromotionManager* m_crossPromotionManager;
    ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* m_crossPromotionDisplay;
};

}  // namespace ZDCore
