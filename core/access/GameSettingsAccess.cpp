// The game-settings manager is not part of this build yet: there is no settings record.
#include "core/access/GameSettingsAccess.h"

namespace ZDCore {

Umbrella::GameSettingsAccess::GameSettingsAccess(ZDGameSettings::GameSettingsManager* gameSettingsManager)
    : m_gameSettingsManager(gameSettingsManager) {}

std::shared_ptr<ZDGameSettings::GameSettings> Umbrella::GameSettingsAccess::GetGameSettings() { return nullptr; }

}  // namespace ZDCore
