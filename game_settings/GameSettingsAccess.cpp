// Forwards to the settings manager; without one there is no record.
#include "core/access/GameSettingsAccess.h"

#include "game_settings/GameSettingsManager.h"

namespace ZDCore {

Umbrella::GameSettingsAccess::GameSettingsAccess(ZDGameSettings::GameSettingsManager* gameSettingsManager)
    : m_gameSettingsManager(gameSettingsManager) {}

std::shared_ptr<ZDGameSettings::GameSettings> Umbrella::GameSettingsAccess::GetGameSettings() {
    return m_gameSettingsManager ? m_gameSettingsManager->GetGameSettings() : nullptr;
}

}  // namespace ZDCore
