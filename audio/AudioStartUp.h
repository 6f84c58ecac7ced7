#pragma once
// The start-up step of the audio service: the audio manager with the scene's audio configuration (its
// channels, the toggles read from the save store) and the Audio slot of the Umbrella.
#include <memory>

#include "core/StartUp.h"

namespace ZDAudio {

class AudioManager;

/// The audio service's step. Ownership: owns the audio manager.
class AudioStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the start-up table and the log.
    static constexpr const char* NAME = "Audio";

    AudioStartUp();
    ~AudioStartUp() override;

    /// Creates the manager, initialises it with the configuration and fills the Umbrella's Audio slot.
    void Run(ZDCore::Bootstrap& bootstrap) override;
    /// The manager (nullptr before the step ran).
    AudioManager* GetAudioManager() const { return m_audioManager.get(); }

private:
    std::unique_ptr<AudioManager> m_audioManager;
};

/// Adds the audio service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDAudio
