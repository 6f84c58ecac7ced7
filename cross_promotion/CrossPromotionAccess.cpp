// The cross-promotion access object: forwards to the display (nothing is shown without one).
#include "core/access/CrossPromotionAccess.h"

#include "cross_promotion/CrossPromotionDisplay.h"

namespace ZDCore {

// Keeps both pointers as given without taking ownership; a null display is allowed and turns the
// calls below into plain refusals.
Umbrella::CrossPromotionAccess::CrossPromotionAccess(
    ZDCrossPromotion::CrossPromotion::CrossPromotionManager* crossPromotionManager,
    ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* crossPromotionDisplay)
    : m_crossPromotionManager(crossPromotionManager), m_crossPromotionDisplay(crossPromotionDisplay) {}

// The null check runs first, so without a display the answer is false and the container is not
// touched.
bool Umbrella::CrossPromotionAccess::TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) {
    return m_crossPromotionDisplay != nullptr && m_crossPromotionDisplay->TryShowCrossPromotionAmbient(containerTransform);
}

// The empty braces pass an empty finish callback, so the caller learns whether the boot promotion
// was accepted but not when it ends.
bool Umbrella::CrossPromotionAccess::TryShowCrossPromotionBootInterstitial() {
    return m_crossPromotionDisplay != nullptr && m_crossPromotionDisplay->TryShowBootPromotionInterstitial({});
}

}  // namespace ZDCore
