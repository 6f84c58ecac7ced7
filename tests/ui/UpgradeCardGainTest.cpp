// The upgrade cards of the game's start screen say what the next level gives, in the player's language,
// and follow each purchase.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/UpgradeManager.h"
#include "tests/ui/ScreensFixture.h"

namespace BonkTest {
namespace {

class UpgradeCardGainTest : public ScreensFixture {
protected:
    static std::string Gain(const char* card) {
        Engine::GameObject* object = Find(card);
        Engine::GameObject* gain = object ? FindUnder(*object, "Gain") : nullptr;
        return gain ? gain->GetComponent<Engine::Text>()->text() : "<no gain text>";
    }
};

TEST_F(UpgradeCardGainTest, EachCardSaysWhatItsNextLevelGivesAndFollowsAPurchase) {
    LoadGame([](ZDGameSettings::GameSettings& s) {
        s.gameplaySettings->powerUpgradeSettings->damageMultiplier = 4.f;
        s.gameplaySettings->heightUpgradeSettings->benefit->multiplier = 1.f;
        s.gameplaySettings->offlineEarningsUpgradeSettings->benefit->baseValue = 3.f;
        s.gameplaySettings->offlineEarningsUpgradeSettings->benefit->multiplier = 2.f;
    });
    WaitForStartScreen();
    namespace N = GameScreens::Names;
    // Power at height 1: 4 × 1 more per power level; the next offline level (2): 3 + 2 × 4 = $11 a minute.
    EXPECT_EQ(Gain(N::UPGRADE_POWER), "+4 damage");
    EXPECT_EQ(Gain(N::UPGRADE_HEIGHT), "+1 floor");
    EXPECT_EQ(Gain(N::UPGRADE_OFFLINE), "→ $11/min");

    // A height level makes every power level worth one height more: 4 × 2.
    SimpleBank::Instance()->AddMoney(UpgradeManager::Instance()->GetCost(UpgradeType::HEIGHT));
    TapWhenClickable(N::UPGRADE_HEIGHT);
    Frames(2);
    EXPECT_EQ(Gain(N::UPGRADE_POWER), "+8 damage");
}

}  // namespace
}  // namespace BonkTest
