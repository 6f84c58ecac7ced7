#pragma once
// The start-up step of the localisation service: the text manager, its language chosen from the device (the
// device-settings step ran before), and the Localisation slot of the Umbrella.
#include <memory>

#include "core/StartUp.h"

namespace ZDLocalisation {

class TextManager;

/// The localisation service's step. Ownership: owns the text manager.
class LocalisationStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the table and the log.
    static constexpr const char* NAME = "Localisation";

    LocalisationStartUp();
    ~LocalisationStartUp() override;

    void Run(ZDCore::Bootstrap& bootstrap) override;

    /// The text manager (nullptr before the step ran).
    TextManager* GetTextManager() const { return m_textManager.get(); }

private:
    std::unique_ptr<TextManager> m_textManager;
};

/// Adds the localisation service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDLocalisation
