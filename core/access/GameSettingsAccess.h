#pragma once
// The game-settings access object: the current settings record, from the settings manager (which may
// refresh it from the backend as a side effect). Without a manager the record is null.
#include <memory>

#include "core/Umbrella.h"

namespace ZDCore {

/// Game-settings access. Ownership: owned by the Umbrella; refers to the manager owned by Bootstrap.
class Umbrella::GameSettingsAccess {
public:
    /// Wraps the settings manager (may be null).
    explicit GameSettingsAccess(ZDGameSettings::GameSettingsManager* gameSettingsManager);

    /// The current settings record, or null without a manager. Readers re-read it after
    /// GameSettingsUpdated rather than keeping it.
    std::shared_ptr<ZDGameSettings::GameSettings> GetGameSettings();

    /// The manager, or nullptr.
    ZDGameSettings::GameSettingsManager* GetGameSettingsManager() const { return m_gameSettingsManager; }

private:
    ZDGameSettings::GameSettingsManager* m_gameSettingsManager;
};

}  // namespace ZDCore
