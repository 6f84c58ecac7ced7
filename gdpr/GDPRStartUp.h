#pragma once
// The start-up step of the consent service: the GDPR manager with the scene's GDPRInterface, the GDPR slot
// of the Umbrella, and the link through which the player handler delivers the backend's consent record.
// Resumes reach the manager (PausePlace GDPR).
#include <memory>

#include "core/StartUp.h"

namespace ZDGDPR::GDPR {

class GDPRManager;

/// The consent service's step. Ownership: owns the GDPR manager.
class GDPRStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the start-up table and the log.
    static constexpr const char* NAME = "GDPR";

    GDPRStartUp();
    ~GDPRStartUp() override;
    /// Creates and initialises the manager, fills the Umbrella slot, links the player handler.
    void Run(ZDCore::Bootstrap& bootstrap) override;
    void OnApplicationPause(bool paused) override;

    /// The manager (nullptr before the step ran).
    GDPRManager* GetGDPRManager() const { return m_gdprManager.get(); }

private:
    std::unique_ptr<GDPRManager> m_gdprManager;
};

/// Adds the consent service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDGDPR::GDPR
