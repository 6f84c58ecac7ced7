#pragma once
// The game's process-wide state (gameplay event hubs, singletons' statics, the screen manager, render
// settings), emptied as on a fresh process. The gameplay fixture calls it between cases; the fuzz target
// that plays the game calls it between executions. No test framework here.
#include "core/ui/ScreenManager.h"
#include "engine/render/RenderSettings.h"
#include "game_settings/GameSettingsEvents.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/Smashable.h"
#include "gameplay/UpgradeManager.h"

namespace BonkTest {

/// Empties every gameplay static.
inline void ResetGameStatics() {
    GameplayEvents::ClearAllForTests();
    UpgradeManager::Upgraded.Clear();
    SimpleBank::MoneyValueChanged.Clear();
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Clear();
    ObjectManager::ResetForTests();
    UpgradeManager::ResetForTests();
    SimpleBank::ResetForTests();
    GameManager::ResetForTests();
    ZDCore::ScreenManager::ResetForTests();
    Smashable::SetLocalKey("");
    GameSounds::SetListener({});
    Engine::RenderSettings::Reset();
}

}  // namespace BonkTest
