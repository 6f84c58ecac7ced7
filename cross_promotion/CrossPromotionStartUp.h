#pragma once
// The start-up step of the cross-promotion service: the manager (which requests the promotion list) and the
// display with the scene's CrossPromotionInterface, the CrossPromotion slot of the Umbrella, and the display
// handed to the ads manager, which asks it before every interstitial and banner.
#include <memory>

#include "core/StartUp.h"

namespace ZDCrossPromotion::CrossPromotion {

class CrossPromotionDisplay;
class CrossPromotionManager;

/// The cross-promotion service's step. Ownership: owns the manager and the display.
class CrossPromotionStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the start-up table and the log.
    static constexpr const char* NAME = "CrossPromotion";

    CrossPromotionStartUp();
    /// Takes the display back from the ads manager first.
    ~CrossPromotionStartUp() override;
    /// Creates and initialises the manager and the display, fills the Umbrella slot, links the ads manager.
    void Run(ZDCore::Bootstrap& bootstrap) override;

    CrossPromotionManager* GetManager() const { return m_manager.get(); }
    CrossPromotionDisplay* GetDisplay() const { return m_display.get(); }

private:
    std::unique_ptr<CrossPromotionManager> m_manager;
    std::unique_ptr<CrossPromotionDisplay> m_display;
};

/// Adds the cross-promotion service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDCrossPromotion::CrossPromotion
