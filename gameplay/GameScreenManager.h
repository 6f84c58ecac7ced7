#pragma once
// GameScreenManager: the game's screen table. Each ScreenID names the resource path of its template; the
// operations look the path up and hand it to the kit's screen stack (core/ui/ScreenManager.h).
//
//   GameScreenManager::ReplaceScreen(ScreenID::GAMEPLAY_SCREEN);
//
// The loop only uses START_SCREEN and GAMEPLAY_SCREEN. Main thread.
#include <string>

#include "gameplay/ScreenID.h"

namespace ZDCore {
class Screen;
}

/// The screen table (static; no state).
class GameScreenManager {
public:
    /// The resource path of `screen`'s template ("NONE" for NONE and for values outside the table).
    static const std::string& GetScreenName(ScreenID screen);
    /// Pushes `screen` on the screen stack (behind the top one with pushBehind); answers the new screen, or
    /// nullptr when its template could not be made.
    static ZDCore::Screen* PushScreen(ScreenID screen, bool pushBehind = false);
    /// Replaces the top screen with `screen`; answers the new screen, or nullptr (nothing changed).
    static ZDCore::Screen* ReplaceScreen(ScreenID screen, bool pushBehind = false);
    /// Pops the top screen.
    static void PopScreen();
};
