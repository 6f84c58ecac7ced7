// The start-up step of the settings service: the settings manager, started from the scene's shipped record
// (GameSettingsInterface), and the GameSettings slot of the Umbrella. No request goes out here; the first
// read of the record asks the backend.
#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsManager.h"

namespace ZDCore {

void Bootstrap::CreateGameSettingsManager() {
    m_gameSettingsManager = std::make_unique<ZDGameSettings::GameSettingsManager>();
    m_gameSettingsManager->Initialise(m_gameSettingsInterface);
    Umbrella::Instance().InitialiseGameSettingsUmbrella(m_gameSettingsManager.get());
}

}  // namespace ZDCore
