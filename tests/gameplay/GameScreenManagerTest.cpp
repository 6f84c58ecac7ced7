// The screen table: names by id, and the screens it opens through the kit's screen stack.
#include <gtest/gtest.h>

#include "core/ui/Screen.h"
#include "core/ui/ScreenManager.h"
#include "engine/Resources.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/LevelScreens.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

// The first case checks the id-to-name table by itself. The second uses those names as keys:
// templates are registered under them, and the screen stack then builds the real end screens from
// the templates. Its steps run as one sequence, each relying on the stack the step before left
// behind. The root canvas and the templates have to be in place before the first push.
TEST(GameScreenTableTest, Names) {
    EXPECT_EQ(GameScreenManager::GetScreenName(ScreenID::NONE), "NONE");
    EXPECT_EQ(GameScreenManager::GetScreenName(ScreenID::START_SCREEN), "Prefabs/Screens/StartScreen");
    EXPECT_EQ(GameScreenManager::GetScreenName(ScreenID::GAMEPLAY_SCREEN), "Prefabs/Screens/GameScreen");
    EXPECT_EQ(GameScreenManager::GetScreenName(ScreenID::LEVEL_COMPLETE), "Prefabs/Screens/LevelCompleteScreen");
    EXPECT_EQ(GameScreenManager::GetScreenName(ScreenID::GAME_OVER), "Prefabs/Screens/GameOverScreenn");
    EXPECT_EQ(GameScreenManager::GetScreenName(ScreenID::LEVEL_SELECT), "Prefabs/Screens/LevelSelectScreen");
    // An id with no entry in the table gets the same name as ScreenID::NONE.
    EXPECT_EQ(GameScreenManager::GetScreenName(static_cast<ScreenID>(42)), "NONE");
}

class GameScreenManagerTest : public GameplayFixture {};

TEST_F(GameScreenManagerTest, TheEndScreensGoBackToTheStartScreen) {
    ZDCore::ScreenManager::Instance()->SetRootCanvas(MakeRootCanvas());
    Engine::Resources::Register(GameScreenManager::GetScreenName(ScreenID::START_SCREEN), [](Engine::GameObject& root) {
        // A plain Screen with the right id is enough here, since the case only asks which id ends
        // up current.
        root.AddComponent<ZDCore::Screen>(static_cast<int>(ScreenID::START_SCREEN));
    });
    Engine::Resources::Register(GameScreenManager::GetScreenName(ScreenID::LEVEL_COMPLETE),
                                [](Engine::GameObject& root) { root.AddComponent<LevelCompleteScreen>(); });
    Engine::Resources::Register(GameScreenManager::GetScreenName(ScreenID::GAME_OVER),
                                [](Engine::GameObject& root) { root.AddComponent<GameOverScreen>(); });

    // The cast gives null both when nothing opened and when another class did, so the assert
    // covers both before the pointer is used.
    auto* complete = dynamic_cast<LevelCompleteScreen*>(GameScreenManager::PushScreen(ScreenID::LEVEL_COMPLETE));
    ASSERT_NE(complete, nullptr);
    complete->ResetGame();
    ASSERT_NE(ZDCore::ScreenManager::Instance()->GetCurrentScreen(), nullptr);
    EXPECT_EQ(ZDCore::ScreenManager::Instance()->GetCurrentScreen()->GetScreenID(), 1);
    // A count of 1 shows that the start screen took the end screen's place; pushed on top of it,
    // the count would be 2.
    EXPECT_EQ(ZDCore::ScreenManager::Instance()->GetScreenStackCount(), 1);

    auto* over = dynamic_cast<GameOverScreen*>(GameScreenManager::ReplaceScreen(ScreenID::GAME_OVER));
    ASSERT_NE(over, nullptr);
    over->ResetGame();
    EXPECT_EQ(ZDCore::ScreenManager::Instance()->GetCurrentScreen()->GetScreenID(), 1);
    // The replace and the second reset both kept the stack at one screen, so a single pop empties
    // it.
    GameScreenManager::PopScreen();
    EXPECT_EQ(ZDCore::ScreenManager::Instance()->GetScreenStackCount(), 0);
    EXPECT_EQ(GameScreenManager::PushScreen(ScreenID::NONE), nullptr) << "no template under \"NONE\"";
}

}  // namespace
}  // namespace BonkTest
