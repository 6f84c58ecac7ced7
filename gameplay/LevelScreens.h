#pragma once
// The screens of the table that the loop does not show: the level-complete and game-over screens, which
// can only send the player back to the start screen, and the level-select screen. They stay so that every
// entry of the screen table has its screen class.
#include "core/ui/Screen.h"
#include "gameplay/ScreenID.h"

/// The level-complete screen. Ownership: owned by its object.
class LevelCompleteScreen : public ZDCore::Screen {
public:
    /// A screen with the LEVEL_COMPLETE id.
    LevelCompleteScreen() : Screen(static_cast<int>(ScreenID::LEVEL_COMPLETE)) {}
    /// Replaces the current screen with the start screen.
    void ResetGame();
};

/// The game-over screen. Ownership: owned by its object.
class GameOverScreen : public ZDCore::Screen {
public:
    /// A screen with the GAME_OVER id.
    GameOverScreen() : Screen(static_cast<int>(ScreenID::GAME_OVER)) {}
    /// Replaces the current screen with the start screen.
    void ResetGame();
};

/// The level-select screen (no operations). Ownership: owned by its object.
class LevelSelectScreen : public ZDCore::Screen {
public:
    /// A screen with the LEVEL_SELECT id.
    LevelSelectScreen() : Screen(static_cast<int>(ScreenID::LEVEL_SELECT)) {}
};
