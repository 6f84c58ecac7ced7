#pragma once
// ScreenID: the game's screens by number; GameScreenManager maps each to its template's resource path.
// The kit's Screen stores the value as an int (`static_cast<ScreenID>(screen->GetScreenID())`).

/// The game's screens. Values are fixed.
enum class ScreenID : int {
    NONE = 0,             ///< "NONE"
    START_SCREEN = 1,     ///< "Prefabs/Screens/StartScreen"
    GAMEPLAY_SCREEN = 2,  ///< "Prefabs/Screens/GameScreen"
    LEVEL_COMPLETE = 3,   ///< "Prefabs/Screens/LevelCompleteScreen"
    GAME_OVER = 4,        ///< "Prefabs/Screens/GameOverScreenn"
    LEVEL_SELECT = 5,     ///< "Prefabs/Screens/LevelSelectScreen"
};
