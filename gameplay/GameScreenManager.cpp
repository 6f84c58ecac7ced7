/*
 * Turns a screen ID into a template path and forwards the stack operation to the kit's screen
 * manager.
 */
#include "gameplay/GameScreenManager.h"

#include <array>

#include "core/ui/ScreenManager.h"

namespace {

const std::array<std::string, 6>& ScreenTable() {
    // An entry's position is the ScreenID's integer value, so the entries must follow the enum's
    // order. The table is static because GetScreenName returns references into it.
    static const std::array<std::string, 6> table = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreenn",
        "Prefabs/Screens/LevelSelectScreen",
    };
    return table;
}

}  // namespace

const std::string& GameScreenManager::GetScreenName(ScreenID screen) {
    const int index = static_cast<int>(screen);
    const auto& table = ScreenTable();
    // Keeps the index inside the table: with six entries, -1 and 6 both give "NONE".
    if (index < 0 || index >= static_cast<int>(table.size())) return table[0];
    return table[static_cast<size_t>(index)];
}

ZDCore::Screen* GameScreenManager::PushScreen(ScreenID screen, bool pushBehind) {
    return ZDCore::ScreenManager::Instance()->PushScreen(GetScreenName(screen), pushBehind);
}

ZDCore::Screen* GameScreenManager::ReplaceScreen(ScreenID screen, bool pushBehind) {
    return ZDCore::ScreenManager::Instance()->ReplaceScreen(GetScreenName(screen), pushBehind);
}

void GameScreenManager::PopScreen() { ZDCore::ScreenManager::Instance()->PopScreen(); }
