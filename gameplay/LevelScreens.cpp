/*
 * Resetting from either screen hands over to GameScreenManager, which puts the start screen in
 * place.
 */
#include "gameplay/LevelScreens.h"

#include "gameplay/GameScreenManager.h"

void LevelCompleteScreen::ResetGame() { GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN, false); }

void GameOverScreen::ResetGame() { GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN, false); }
