#include "game_settings/GameSettingsStartUp.h"

#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsManager.h"

namespace ZDGameSettings {

GameSettingsStartUp::GameSettingsStartUp() = default;
GameSettingsStartUp::~GameSettingsStartUp() = default;

void GameSettingsStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    m_gameSettingsManager = std::make_unique<GameSettingsManager>();
    m_gameSettingsManager->Initialise(bootstrap.GetConfiguration().gameSettingsInterface);
    ZDCore::Umbrella::Instance().InitialiseGameSettingsUmbrella(m_gameSettingsManager.get());
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({GameSettingsStartUp::NAME, ZDCore::StartUpPlace::GAME_SETTINGS, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<GameSettingsStartUp>(); }});
}

}  // namespace ZDGameSettings
