// The start screen through its real template in the game's main scene: the object's introduction, the finisher
// button (cooldown display, tutorial), and the upgrade buttons (video offer, cap, order).
#include <gtest/gtest.h>

#include <cmath>

#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "engine/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/Text.h"
#include "core/ui/PopUpInfo.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/UpgradeManager.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/FinisherButton.h"
#include "ui/GameScreen.h"
#include "ui/UpgradeButtons.h"

namespace BonkTest {
namespace {

namespace Names = GameScreens::Names;

// Minutes are whole and not carried into hours (3900000 ms is "65m 00s"), and they are left out
// below one minute. Seconds are rounded down, so 59999 ms still reads "59s", and padded to two
// digits, so 187000 ms (3 × 60 + 7 s) gives "3m 07s".
TEST(FinisherCooldownText, MinutesAndTwoDigitSeconds) {
    const struct {
        int64_t remainingMs;
        const char* text;
    } cases[] = {
        {525000, "8m 45s"}, {187000, "3m 07s"}, {7000, "07s"}, {59999, "59s"}, {0, "00s"}, {3900000, "65m 00s"},
    };
    for (const auto& c : cases) EXPECT_EQ(FinisherButton::FormatCooldown(c.remainingMs), c.text) << c.remainingMs;
}

class StartScreenTest : public ScreensFixture {
protected:
    FinisherButton* Finisher() { return Engine::FindObjectOfType<FinisherButton>(); }
    // Null when the scene has no object of that name or the object carries no UpgradeButton. Look
    // the button up again after NewVisit, because the old screen's buttons are destroyed with it.
    UpgradeButton* Button(const char* name) {
        Engine::GameObject* object = Find(name);
        return object ? object->GetComponent<UpgradeButton>() : nullptr;
    }
    // A missing child gives the fallback string instead of dereferencing null, so the test fails
    // on its comparison and not with a crash.
    static std::string TextOf(UpgradeButton* button, const char* child) {
        Engine::Transform* t = button->transform().Find(child);
        return t ? t->gameObject().GetComponent<Engine::Text>()->text() : "";
    }
    /// A new start screen, as after a drop (the old one is destroyed at the end of the frame).
    void NewVisit() {
        GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN);
        WaitForStartScreen();  // an object at full health is introduced again; the buttons start after that
    }
};

TEST_F(StartScreenTest, TheFirstScreenIntroducesTheObjectAndHidesTheContentsUntilTheCameraIsUp) {
    LoadGame();
    Frames(2);
    ASSERT_NE(CurrentStartScreen(), nullptr);
    EXPECT_NE(Find(Names::CLAPPER_BOARD), nullptr);
    EXPECT_EQ(Find(Names::CLAPPER_BOARD_GOLD), nullptr);
    // The contents are absent while the board introduces the object; after the wait below the two
    // have swapped.
    EXPECT_EQ(Find(Names::CONTENTS), nullptr);
    auto* level = Find(Names::CLAPPER_BOARD)->transform().Find("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->gameObject().GetComponent<Engine::Text>()->text(), "Level 1");
    int lerpedUp = 0;
    // The handler holds a reference to a local, so it must be unsubscribed before the test
    // returns. It is added after the last ASSERT, which could otherwise leave early and skip the
    // Unsubscribe, and before the wait during which the event is raised.
    GameplayEvents::CameraLerpedUp.Subscribe(this, [&] { ++lerpedUp; });
    WaitForStartScreen();
    GameplayEvents::CameraLerpedUp.Unsubscribe(this);
    EXPECT_EQ(lerpedUp, 1);
    EXPECT_NE(Find(Names::CONTENTS), nullptr);
    EXPECT_EQ(Find(Names::CLAPPER_BOARD), nullptr);
}

TEST_F(StartScreenTest, FinisherCoolingDownShowsTheTimeLeftAndTheShareStillToRun) {
    // The key holds the moment the finisher was last used. A stamp 75 s in the past leaves 525 s
    // of the 600 s cooldown set below.
    Zandor::SetLong(FinisherButton::TIMEOUT_KEY, Engine::Clock::NowMs() - 75000);
    LoadGame([](ZDGameSettings::GameSettings& s) {
        auto& finisher = *s.gameplaySettings->finisherSettings;
        // The button appears with nothing smashed yet, while the tutorial waits for 100 objects.
        // This keeps the free tutorial finisher out of a test about the cooldown.
        finisher.finisherAppearsAfterPlayerHasSmashed = 0;
        finisher.finisherTutorialAppearsAfterPlayerHasSmashed = 100;
        finisher.finisherCooldown = 600000;
    });
    // The stored value above was written before start-up loaded the buckets; write it again now.
    Zandor::SetLong(FinisherButton::TIMEOUT_KEY, Engine::Clock::NowMs() - 75000);
    WaitForStartScreen();
    // Puts the clock exactly 75 s after the stored stamp, whatever time passed while waiting for
    // the screen. The remaining time is then 600000 - 75000 = 525000 ms, which the text check
    // needs to the second.
    Engine::Clock::SetFakeMs(Zandor::GetLong(FinisherButton::TIMEOUT_KEY, 0) + 75000);
    Frames(1);
    Engine::GameObject* button = Find(Names::FINISHER_BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->GetComponent<Engine::Button>()->interactable());
    EXPECT_EQ(button->transform().Find("Time")->gameObject().GetComponent<Engine::Text>()->text(), "8m 45s");
    // The fill is the share of the cooldown still to run, 525000 / 600000 = 0.875, so it shrinks
    // towards 0 as time passes.
    EXPECT_NEAR(button->transform().Find("Timeout")->gameObject().GetComponent<Engine::Image>()->fillAmount(), 0.875f, 1e-4f);
    EXPECT_FALSE(Engine::UITestDriver::IsClickable(*button));

    // Once the cooldown has run out the button is usable, with the video icon and no time.
    Engine::Clock::AdvanceFakeMs(525001);
    // The clock is now 1 ms past the 525000 ms that were left, so the result does not hang on the
    // exact boundary. The button needs a frame to notice the new time.
    Frames(1);
    EXPECT_TRUE(button->GetComponent<Engine::Button>()->interactable());
    EXPECT_EQ(FindUnder(*button, "Time"), nullptr);
    EXPECT_NE(FindUnder(*button, "VideoIcon"), nullptr);
    EXPECT_FLOAT_EQ(button->transform().Find("Timeout")->gameObject().GetComponent<Engine::Image>()->fillAmount(), 0.f);
}

TEST_F(StartScreenTest, FinisherTutorialBlocksTheScreenUntilTheFreeFinisherIsUsed) {
    LoadGame([](ZDGameSettings::GameSettings& s) {
        // With both thresholds at 0 the tutorial is due on the very first screen of a new save.
        s.gameplaySettings->finisherSettings->finisherAppearsAfterPlayerHasSmashed = 0;
        s.gameplaySettings->finisherSettings->finisherTutorialAppearsAfterPlayerHasSmashed = 0;
    });
    EventLog log;
    int tutorialRaised = 0;
    // Subscribed before the first frame runs, so a tutorial raised early is still counted. Both
    // handlers refer to locals and are removed at the end of the test.
    GameplayEvents::FinisherTutorialActive.Subscribe(this, [&] { ++tutorialRaised; });
    int finisherPressed = 0;
    GameplayEvents::FinisherPressed.Subscribe(this, [&] { ++finisherPressed; });
    Frames(1);
    // Waits for the finisher button itself, since the start button stays blocked for the whole
    // tutorial. The limit of 600 frames turns a button that never becomes clickable into a failure
    // instead of an endless loop.
    ASSERT_LE(FramesUntil([] { return Clickable(Names::FINISHER_BUTTON); }, 600), 600);
    EXPECT_EQ(tutorialRaised, 1);
    EXPECT_NE(Find(Names::FINISHER_BLOCKER), nullptr);
    EXPECT_NE(Find("TutorialHand"), nullptr);
    EXPECT_EQ(FindUnder(*Find(Names::FINISHER_BUTTON), "VideoIcon"), nullptr);  // free in the tutorial
    // The blocker takes the taps aimed at the rest of the screen.
    EXPECT_FALSE(Clickable(Names::START_BUTTON));
    EXPECT_FALSE(Clickable(Names::UPGRADE_HEIGHT));
    // Clicks although the button reports that it cannot be clicked: the tap itself must not start
    // the game either. The two frames leave time for a delayed start to reach the log.
    Engine::UITestDriver::Click(*Find(Names::START_BUTTON));
    Frames(2);
    EXPECT_EQ(log.Count("GameStarted"), 0);

    TapWhenClickable(Names::FINISHER_BUTTON);
    EXPECT_EQ(finisherPressed, 1);
    EXPECT_TRUE(Zandor::GetBool(FinisherButton::TUTORIAL_SEEN_KEY, false));
    // The free finisher starts the cooldown too: its stamp is the current time, just as for later
    // uses.
    EXPECT_EQ(Zandor::GetLong(FinisherButton::TIMEOUT_KEY, 0), Engine::Clock::NowMs());
    // Pressing the finisher leads straight to the game screen, with no tap on the start button.
    EXPECT_NE(dynamic_cast<GameScreen*>(ZDCore::ScreenManager::Instance()->GetCurrentScreen()), nullptr);
    GameplayEvents::FinisherTutorialActive.Unsubscribe(this);
    GameplayEvents::FinisherPressed.Unsubscribe(this);
}

// With a limit of 3 the counter goes 0 at launch, 1 on visit 2 and 2 on visit 3. Visit 4 reaches
// the limit, so the button turns to VIDEO and the counter starts again from 0.
TEST_F(StartScreenTest, UnaffordableUpgradeTurnsIntoAVideoOfferOnTheThirdVisitAfterTheFirst) {
    NoRewardedVideos();
    LoadGame([](ZDGameSettings::GameSettings& s) {
        s.gameplaySettings->heightUpgradeSettings->numberOfTimesUpgradeUnavailableBeforeOffer = 3;
    });
    WaitForStartScreen();
    // Precondition: the height upgrade must cost more than the bank holds, otherwise the visits
    // would not count as unavailable.
    ASSERT_GT(UpgradeManager::Instance()->GetCost(UpgradeType::HEIGHT), SimpleBank::Instance()->Money());
    // The counter is stored per upgrade, with the type's name as the second part of the key.
    const std::string height(UpgradeTypeName(UpgradeType::HEIGHT));
    EXPECT_EQ(UpgradeButton::InitButtonCount(), UpgradeButton::BUTTON_COUNT);
    EXPECT_EQ(Zandor::GetInt(UpgradeButton::TIMES_UNAVAILABLE_KEY, 0, height), 0);  // the launch visit does not count
    for (int visit = 2; visit <= 3; ++visit) {
        NewVisit();
        EXPECT_EQ(Zandor::GetInt(UpgradeButton::TIMES_UNAVAILABLE_KEY, 0, height), visit - 1) << "visit " << visit;
        EXPECT_EQ(Button(Names::UPGRADE_HEIGHT)->GetState(), UpgradeButton::State::NORMAL);
    }
    NewVisit();
    UpgradeButton* button = Button(Names::UPGRADE_HEIGHT);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetState(), UpgradeButton::State::VIDEO);
    EXPECT_EQ(Zandor::GetInt(UpgradeButton::TIMES_UNAVAILABLE_KEY, 0, height), 0);
    Frames(1);
    Engine::GameObject* icon = FindUnder(button->gameObject(), "VideoIcon");
    ASSERT_NE(icon, nullptr);
    // the icon stands out from the video look's face, so the player sees what a tap does
    const Engine::Color face = button->GetComponent<Engine::Image>()->color();
    const Engine::Color badge = icon->GetComponent<Engine::Image>()->color();
    // Adds up the differences of the three colour channels, leaving alpha out. More than 0.6 means
    // an average of over 0.2 per channel.
    EXPECT_GT(std::abs(face.r - badge.r) + std::abs(face.g - badge.g) + std::abs(face.b - badge.b), 0.6f);

    // Without a video to show the request shows the "no video" popup and the button goes back to greyed out.
    TapWhenClickable(Names::UPGRADE_HEIGHT);
    EXPECT_EQ(button->GetState(), UpgradeButton::State::NORMAL);
    // No video was watched, so no level may be granted.
    EXPECT_EQ(UpgradeManager::Instance()->GetLevel(UpgradeType::HEIGHT), 1);
    auto* info = Engine::FindObjectOfType<ZDCore::PopUpInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetBodyText(), Zandor::GetLocalisedText(Zandor::NO_AD_TO_SHOW_KEY));
}

TEST_F(StartScreenTest, CappedUpgradeShowsMaxInBothTextsAndIgnoresPresses) {
    LoadGame([](ZDGameSettings::GameSettings& s) {
        auto& levels = *s.gameplaySettings->powerUpgradeSettings->levelSettings;
        // A cap equal to the starting level makes the power upgrade capped from the first screen,
        // without buying anything.
        levels.isCapped = true;
        levels.levelCap = 1;
    });
    // Enough money that only the cap, and not the price, can stop the purchase.
    SimpleBank::Instance()->AddMoney(1000000);
    WaitForStartScreen();
    UpgradeButton* button = Button(Names::UPGRADE_POWER);
    ASSERT_NE(button, nullptr);
    const std::string max = Zandor::GetLocalisedText("UpgradeButtons.Max");
    EXPECT_EQ(max, "MAX");
    EXPECT_EQ(TextOf(button, "Cost"), max);
    EXPECT_EQ(TextOf(button, "Level"), max);
    // Taken before both taps: the capped press must leave this balance unchanged, and the height
    // purchase must bring it below.
    const int64_t money = SimpleBank::Instance()->Money();
    TapWhenClickable(Names::UPGRADE_POWER);
    EXPECT_EQ(UpgradeManager::Instance()->GetLevel(UpgradeType::POWER), 1);
    EXPECT_EQ(SimpleBank::Instance()->Money(), money);
    // An uncapped affordable one is bought by the same kind of tap.
    TapWhenClickable(Names::UPGRADE_HEIGHT);
    EXPECT_EQ(UpgradeManager::Instance()->GetLevel(UpgradeType::HEIGHT), 2);
    EXPECT_LT(SimpleBank::Instance()->Money(), money);
}

TEST_F(StartScreenTest, ButtonsFollowTheSettingsOrderLeftToRight) {
    LoadGame([](ZDGameSettings::GameSettings& s) {
        // The three order values differ from the order of these assignments, and the expected list
        // follows the values: height 0, power 1, offline 2.
        s.gameplaySettings->offlineEarningsUpgradeSettings->order = 2;
        s.gameplaySettings->heightUpgradeSettings->order = 0;
        s.gameplaySettings->powerUpgradeSettings->order = 1;
    });
    WaitForStartScreen();
    auto* container = Engine::FindObjectOfType<UpgradeButtons>();
    ASSERT_NE(container, nullptr);
    std::vector<UpgradeType> order;
    for (UpgradeButton* b : container->GetButtons()) order.push_back(b->GetUpgradeType());
    EXPECT_EQ(order, (std::vector<UpgradeType>{UpgradeType::HEIGHT, UpgradeType::POWER, UpgradeType::OFFLINE}));
    // The list alone does not prove the placing, so the centres on the screen are compared as
    // well.
    Engine::Vector2 left, middle;
    ASSERT_TRUE(Engine::UITestDriver::CenterOf(*Find(Names::UPGRADE_HEIGHT), left));
    ASSERT_TRUE(Engine::UITestDriver::CenterOf(*Find(Names::UPGRADE_POWER), middle));
    EXPECT_LT(left.x, middle.x);
    EXPECT_EQ(Find(Names::UPGRADE_HEIGHT)->transform().GetSiblingIndex(), 0);
}


TEST_F(StartScreenTest, AChestLevelShowsTheGoldBoardAndMultipliesTheEarnings) {
    LoadGame();
    // Index 5 is a chest level with chestEveryXLevels 5; the chest comes before the regular object.
    Zandor::SetInt("current_smashable_index", 5);
    ASSERT_TRUE(ObjectManager::Instance()->IsChestLevel());
    const int multiplier = Gameplay().chestSettings->chestBonusMultiplier;
    // With a multiplier of 1 the earnings check would pass even if the bonus were never applied.
    ASSERT_GT(multiplier, 1);
    // The index is set before these frames run, so the first board introduced is already the
    // chest's.
    Frames(2);
    Engine::GameObject* gold = Find(Names::CLAPPER_BOARD_GOLD);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(Find(Names::CLAPPER_BOARD), nullptr);
    EXPECT_EQ(gold->transform().Find("Level")->gameObject().GetComponent<Engine::Text>()->text(),
              Zandor::GetLocalisedText("ClapperBoard.Bonus"));
    const float power = UpgradeManager::Instance()->GetPowerBenefit();
    EXPECT_FLOAT_EQ(GameScreen::ComputeEarnings(), power * static_cast<float>(multiplier));
    // A finisher drop doubles it on top.
    GameplayEvents::SendFinisherPressedEvent();
    // The factors multiply: with a power of 2 and a multiplier of 5, a chest drop earns 10 and a
    // finisher drop on it 20. The event alone switches the doubling on; no drop has to run.
    EXPECT_FLOAT_EQ(GameScreen::ComputeEarnings(), power * static_cast<float>(multiplier) * 2.f);
}

TEST_F(StartScreenTest, TheLayoutStaysInsideTheSafeArea) {
    // A phone with a notch at the top and a gesture bar at the bottom.
    const Engine::Rect safe(0.f, 48.f, 720.f, 1280.f - 48.f - 88.f);
    // Set before loading so that the screens are laid out for it from the start. The area runs
    // from y 48 to y 1192, 1144 units high.
    Engine::ScreenInfo::SetSafeArea(safe);
    LoadGame([](ZDGameSettings::GameSettings& s) {
        // Makes the finisher button present, since the loop below requires it, but without its
        // tutorial.
        s.gameplaySettings->finisherSettings->finisherAppearsAfterPlayerHasSmashed = 0;
        s.gameplaySettings->finisherSettings->finisherTutorialAppearsAfterPlayerHasSmashed = 100;
    });
    WaitForStartScreen();
    for (const char* name : {"Bank", Names::START_BUTTON, Names::UPGRADE_HEIGHT, Names::UPGRADE_POWER,
                             Names::UPGRADE_OFFLINE, Names::FINISHER_BUTTON}) {
        Engine::GameObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        Engine::Rect r;
        ASSERT_TRUE(static_cast<Engine::RectTransform&>(object->transform()).GetScreenRect(r)) << name;
        // Half a unit of slack on each side absorbs rounding in the layout: an edge at 47.5
        // passes, one at 47.4 does not.
        EXPECT_GE(r.yMin(), safe.yMin() - 0.5f) << name;
        EXPECT_LE(r.yMax(), safe.yMax() + 0.5f) << name;
        EXPECT_GE(r.xMin(), safe.xMin() - 0.5f) << name;
        EXPECT_LE(r.xMax(), safe.xMax() + 0.5f) << name;
    }
}

}  // namespace
}  // namespace BonkTest
