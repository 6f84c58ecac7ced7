#pragma once
// The start-up step of the settings service: the settings manager, started from the scene's shipped record
// (GameSettingsInterface), and the GameSettings slot of the Umbrella. No request goes out here; the first
// read of the record asks the backend. The step installs the settings' sources of the core services: the
// play gate's force-connection thresholds, the notifications scheduled on pause ("pushNotificationInfos")
// and the web-image disk cache time-out ("webImageSettings").
#include <memory>

#include "core/StartUp.h"

namespace ZDGameSettings {

class GameSettingsManager;

/// The settings service's step. Ownership: owns the settings manager.
class GameSettingsStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the table and the log.
    static constexpr const char* NAME = "GameSettings";

    GameSettingsStartUp();
    ~GameSettingsStartUp() override;

    void Run(ZDCore::Bootstrap& bootstrap) override;

    /// The settings manager (nullptr before the step ran).
    GameSettingsManager* GetGameSettingsManager() const { return m_gameSettingsManager.get(); }

private:
    void InstallSettingsSources(ZDCore::Bootstrap& bootstrap);

    std::unique_ptr<GameSettingsManager> m_gameSettingsManager;
    bool m_installedWebImageSource = false;
};

/// Adds the settings service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDGameSettings
