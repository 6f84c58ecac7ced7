// The cross-promotion display is not part of this build yet: nothing is shown.
#include "core/access/CrossPromotionAccess.h"

namespace ZDCore {

Umbrella::CrossPromotionAccess::CrossPromotionAccess(
    ZDCrossPromotion::CrossPromotion::CrossPromotionManager* crossPromotionManager,
    ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay* crossPromotionDisplay)
    : m_crossPromotionManager(crossPromotionManager), m_crossPromotionDisplay(crossPromotionDisplay) {}

bool Umbrella::CrossPromotionAccess::TryShowCrossPromotionAmbient(Engine::Transform*) { return false; }
bool Umbrella::CrossPromotionAccess::TryShowCrossPromotionBootInterstitial() { return false; }

}  // namespace ZDCore
