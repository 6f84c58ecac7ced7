#pragma once
// The start-up step of the haptics service: the haptics manager on its own object "Haptics" (kept across
// scenes, beside the start-up object), its platform class asked once whether it is supported, and the
// Haptics slot of the Umbrella.
#include "core/StartUp.h"
#include "engine/Object.h"

namespace ZDHaptics {

class HapticsManager;

/// The haptics service's step. Ownership: none (the manager is owned by its object).
class HapticsStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the start-up table and the log.
    static constexpr const char* NAME = "Haptics";
    /// The manager's object name.
    static constexpr const char* OBJECT_NAME = "Haptics";

    /// Creates the object and the manager and fills the Umbrella's Haptics slot.
    void Run(ZDCore::Bootstrap& bootstrap) override;
    /// The manager while its object exists.
    HapticsManager* GetHapticsManager() const { return m_hapticsManager.Get(); }

private:
    Engine::WeakRef<HapticsManager> m_hapticsManager;
};

/// Adds the haptics service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDHaptics
