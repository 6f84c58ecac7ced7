// Text on the game's screens in the main scene: money in the current culture from the first frame a
// screen shows (never a "$0" placeholder), the offline upgrade's paid amount per minute, and the German
// texts (the level label translated, "Offline-Einnahmen" broken after its hyphen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/Text.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/ScreenID.h"
#include "platform/DeviceLocation.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/BankDisplay.h"

namespace BonkTest {
namespace {

namespace Names = GameScreens::Names;

/// Every Text called `name` under `root`, active or not.
void CollectTexts(Engine::GameObject& root, const std::string& name, std::vector<Engine::Text*>& out) {
    // A match does not end the search: its children are visited too, so nested objects of the same
    // name are all found. A matching object without a Text adds nothing.
    if (root.name() == name)
        if (auto* text = root.GetComponent<Engine::Text>()) out.push_back(text);
    for (Engine::Transform* child : root.transform().children()) CollectTexts(child->gameObject(), name, out);
}

// Only roots are checked for pending destruction. An object deeper down that is about to go is
// still returned, so callers must filter those themselves.
std::vector<Engine::Text*> Texts(const std::string& name) {
    std::vector<Engine::Text*> out;
    for (Engine::GameObject* root : Engine::World::Current()->rootObjects())
        if (!root->IsPendingDestroy()) CollectTexts(*root, name, out);
    return out;
}

struct Culture {
    const char* locale;
    const char* money;  // 1234567 on the bank
};

class CultureMoneyTest : public ScreensFixture, public ::testing::WithParamInterface<Culture> {};

TEST_P(CultureMoneyTest, TheBankShowsTheCulturesSeparatorFromTheScreensFirstFrame) {
    // Set before loading, so no text is formatted in another culture first.
    Platform::DeviceLocation::SetLocaleOverride(GetParam().locale);
    LoadGame();
    WaitForStartScreen();
    // Adds just the difference, so the balance is exactly 1234567 whatever the game started with:
    // from 100 it adds 1234467.
    SimpleBank::Instance()->AddMoney(1234567 - SimpleBank::Instance()->Money());
    // The new screen brings a new BankDisplay, which reads the bank in Awake. This is the moment
    // at which a template placeholder could show.
    GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN);
    for (int frame = 0; frame < 5; ++frame) {
        Frames(1);
        int shown = 0;
        for (Engine::Text* balance : Texts("Balance")) {
            // The replaced screen's label may still exist while it waits to be destroyed; it must
            // not be counted as a second balance.
            if (balance->gameObject().IsPendingDestroy()) continue;
            ++shown;
            EXPECT_EQ(balance->text(), GetParam().money) << "frame " << frame;
        }
        // Without this count the test would pass on a frame with no balance label at all, because
        // the loop would check nothing.
        EXPECT_EQ(shown, 1) << "frame " << frame;
    }
}

// The French groups are joined by no-break spaces (U+00A0), so an ordinary space in the text would
// fail the comparison. The dollar sign stays in front in each culture.
INSTANTIATE_TEST_SUITE_P(Cultures, CultureMoneyTest,
                         ::testing::Values(Culture{"en_GB.UTF-8", "$1,234,567"}, Culture{"de_DE.UTF-8", "$1.234.567"},
                                           Culture{"fr_FR.UTF-8", "$1\u00A0234\u00A0567"}));

class GermanTextTest : public ScreensFixture {};

TEST_F(GermanTextTest, LevelsAreTranslatedAndOfflineEarningsBreaksAfterItsHyphen) {
    Platform::DeviceLocation::SetLocaleOverride("de_DE.UTF-8");
    LoadGame();
    WaitForStartScreen();
    EXPECT_EQ(Zandor::GetLocalisedText("ClapperBoard.Level", {"3"}), "Stufe 3");

    Engine::GameObject* offline = Find(Names::UPGRADE_OFFLINE);
    ASSERT_NE(offline, nullptr);
    Engine::GameObject* titleObject = FindUnder(*offline, "Title");
    ASSERT_NE(titleObject, nullptr);
    const Engine::Text* title = titleObject->GetComponent<Engine::Text>();
    EXPECT_EQ(title->text(), "Offline-Einnahmen");
    auto font = Engine::Font::Named(title->font());
    ASSERT_TRUE(font);
    const float width = title->rectTransform()->rect().width;
    const float size = static_cast<float>(title->fontSize());
    // Precondition for the wrapping checks: measured without a width limit, the title must be
    // wider than its box.
    ASSERT_GT(font->Measure(title->text(), size).x, width) << "the title needs two lines on the button";
    const Engine::Vector2 laidOut = font->Measure(title->text(), size, width);
    EXPECT_NEAR(laidOut.y - font->Measure("Offline", size).y, font->LineHeight(size), 0.5f) << "exactly two lines";
    // If this word were wider than the box, it could not stay whole on its line.
    EXPECT_LE(font->Measure("Einnahmen", size).x, width) << "the second line is the whole word after the hyphen";

    // the offline card names what a minute away pays: the benefit 1.5 at level 1 pays $1
    EXPECT_EQ(UpgradeManager::Instance()->GetOfflineEarningsPerMinute(), 1);
    Engine::GameObject* level = FindUnder(*offline, "Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetComponent<Engine::Text>()->text(), "$1/Min.");
}

class LandscapeTest : public ScreensFixture {};

TEST_F(LandscapeTest, ALandscapeWindowKeepsTheWholePortraitStartScreenWithoutOverlaps) {
    // A window wider than it is high, set before loading so that the first layout already uses it.
    Engine::ScreenInfo::SetSize(1280, 720);
    LoadGame();
    WaitForStartScreen();
    const Engine::Rect screen{0.f, 0.f, 1280.f, 720.f};
    std::vector<std::pair<std::string, Engine::Rect>> placed;
    for (const char* name : {Names::START_BUTTON, Names::UPGRADE_HEIGHT, Names::UPGRADE_POWER, Names::UPGRADE_OFFLINE, "Bank"}) {
        Engine::GameObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        Engine::Rect r;
        ASSERT_TRUE(object->GetComponent<Engine::RectTransform>()->GetScreenRect(r)) << name;
        EXPECT_GE(r.xMin(), screen.xMin() - 0.5f) << name;
        EXPECT_LE(r.xMax(), screen.xMax() + 0.5f) << name;
        EXPECT_GE(r.yMin(), screen.yMin() - 0.5f) << name;
        EXPECT_LE(r.yMax(), screen.yMax() + 0.5f) << name;
        // The bank only displays the balance, so it is exempt from the tap check but not from the
        // bounds and overlap checks.
        EXPECT_TRUE(Clickable(name) || std::string(name) == "Bank") << name << " cannot be tapped";
        for (const auto& [other, o] : placed) {
            // Two rectangles are apart when one ends before the other begins on at least one axis.
            // Touching edges are allowed: one ending at x 300 and one starting at x 300 pass.
            const bool apart = r.xMax() <= o.xMin() || o.xMax() <= r.xMin() || r.yMax() <= o.yMin() || o.yMax() <= r.yMin();
            EXPECT_TRUE(apart) << name << " overlaps " << other;
        }
        // Added only after the comparisons, otherwise the widget would be found to overlap itself.
        // Each pair is compared once, 10 pairs for the five widgets.
        placed.emplace_back(name, r);
    }
}

}  // namespace
}  // namespace BonkTest
