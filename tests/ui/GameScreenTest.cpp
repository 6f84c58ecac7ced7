// The game screen and the drop's staging in the game's real main scene: the trailing health bar, and a
// destroying hit played through the UI — slow motion, the replay from both replay cameras, the money routine
// advancing the progression before the reward popup opens.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/staging/ActionReplay.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/GameScreen.h"
#include "ui/PopUpObjectDestroyed.h"

namespace BonkTest {
namespace {

namespace Names = GameScreens::Names;

class GameScreenTest : public ScreensFixture {};

TEST_F(GameScreenTest, TheSecondaryBarHoldsTheOldHealthForHalfASecondThenDrains) {
    LoadGame();
    Frames(2);
    const int64_t full = ObjectManager::Instance()->GetSmashableHealth();
    ASSERT_GT(full, 4);
    GameScreenManager::ReplaceScreen(ScreenID::GAMEPLAY_SCREEN);
    Frames(2);
    EXPECT_EQ(Find(Names::HEALTH_BAR), nullptr);  // hidden until the hit
    Zandor::SetLong("smashable_health", full / 4);
    GameplayEvents::SendSmashableHitEvent(false, nullptr);
    Engine::GameObject* bar = Find(Names::HEALTH_BAR);
    ASSERT_NE(bar, nullptr);
    auto fill = [bar](const char* name) { return bar->transform().Find(name)->gameObject().GetComponent<Engine::Image>()->fillAmount(); };
    const float end = static_cast<float>(full / 4) / static_cast<float>(full);
    EXPECT_FLOAT_EQ(fill("Main"), end);
    EXPECT_FLOAT_EQ(fill("Secondary"), 1.f);
    Frames(27);  // 0.45 s
    EXPECT_FLOAT_EQ(fill("Secondary"), 1.f);
    Frames(18);  // 0.75 s: halfway through the drain
    EXPECT_GT(fill("Secondary"), end + 0.1f);
    EXPECT_LT(fill("Secondary"), 1.f - 0.1f);
    Frames(18);  // 1.05 s
    EXPECT_FLOAT_EQ(fill("Secondary"), end);
    EXPECT_FLOAT_EQ(fill("Main"), end);
}

TEST_F(GameScreenTest, ADestroyingHitSlowsTimeReplaysFromEachCameraAndAdvancesBeforeThePopUp) {
    LoadGame();
    Zandor::SetLong("smashable_health", 1);  // the first hit destroys the object
    WaitForStartScreen();
    auto* replay = Engine::FindObjectOfType<ActionReplay>();
    ASSERT_NE(replay, nullptr);
    Engine::Camera* mainCamera = Engine::Camera::main();
    ASSERT_NE(mainCamera, nullptr);

    double hitAt = -1, startedAt = -1, finishedAt = -1;
    int hitsAgain = 0;
    size_t soundsAtStart = 0, soundsAtFinish = 0;
    GameplayEvents::SmashableHit.Subscribe(this, [&](bool destroyed, Smashable*) {
        EXPECT_TRUE(destroyed);
        hitAt = Engine::Time::timeAsDouble();
    });
    GameplayEvents::ActionReplayStarted.Subscribe(this, [&] {
        startedAt = Engine::Time::timeAsDouble();
        soundsAtStart = sounds.size();
    });
    GameplayEvents::ActionReplayFinished.Subscribe(this, [&] {
        finishedAt = Engine::Time::timeAsDouble();
        soundsAtFinish = sounds.size();
    });
    GameplayEvents::SmashableHitAgain.Subscribe(this, [&] {
        if (replay->PlayingActionReplay()) ++hitsAgain;
    });

    TapWhenClickable(Names::START_BUTTON);
    ASSERT_LE(FramesUntil([&] { return hitAt >= 0; }, 600), 600);
    Frames(1);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), ActionReplay::SLOW_MOTION_SCALE);

    // Back to exactly 1 about 0.5 s of game time after the 0.3 s hold.
    ASSERT_LE(FramesUntil([] { return Engine::Time::timeScale() == 1.f; }, 600), 600);
    const double normalAfter = Engine::Time::timeAsDouble() - hitAt;
    EXPECT_GT(normalAfter, 0.3 + 0.4);
    EXPECT_LT(normalAfter, 0.3 + 0.6);

    // Each replay camera in turn, 2.3 s of game time each.
    std::vector<std::pair<Engine::Camera*, double>> switches;
    Engine::Camera* shown = Engine::Camera::current();
    int popupFrame = 0;
    int indexAtPopup = -1;
    const int frames = FramesUntil([&] {
        if (Engine::Camera::current() != shown) {
            shown = Engine::Camera::current();
            switches.emplace_back(shown, Engine::Time::timeAsDouble());
        }
        if (Engine::FindObjectOfType<PopUpObjectDestroyed>() != nullptr) {
            indexAtPopup = ObjectManager::Instance()->GetUnLoopedSmashIndex();
            return true;
        }
        ++popupFrame;
        return false;
    }, 1200);
    ASSERT_LE(frames, 1200);
    const double frame = 1.0 / 60.0;
    EXPECT_NEAR(startedAt - hitAt, ActionReplay::REPLAY_DELAY, 2 * frame);
    ASSERT_EQ(switches.size(), 3u);  // replay camera 1, replay camera 2, the main camera again
    EXPECT_NE(switches[0].first, mainCamera);
    EXPECT_NE(switches[1].first, mainCamera);
    EXPECT_NE(switches[0].first, switches[1].first);
    EXPECT_EQ(switches[2].first, mainCamera);
    EXPECT_NEAR(switches[1].second - switches[0].second, 2.3, 2 * frame);
    EXPECT_NEAR(switches[2].second - switches[1].second, 2.3, 2 * frame);
    EXPECT_NEAR(finishedAt - startedAt, 2 * 2.3, 3 * frame);
    EXPECT_GE(hitsAgain, 2);  // at least the replayed impact of each camera (contacts may add more)
    int shatterSounds = 0;
    for (size_t i = soundsAtStart; i < soundsAtFinish; ++i)
        shatterSounds += sounds[i].clip.list.find("Smashed") != std::string::npos ? 1 : 0;
    EXPECT_EQ(shatterSounds, 2);  // one shatter sound per replay camera
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.f);
    // The progression moved on before the popup opened, 1.2 s after the replay.
    EXPECT_EQ(indexAtPopup, 1);
    EXPECT_NEAR(Engine::Time::timeAsDouble() - finishedAt, GameScreen::DESTROYED_DELAY, 2 * frame);

    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::ActionReplayStarted.Unsubscribe(this);
    GameplayEvents::ActionReplayFinished.Unsubscribe(this);
    GameplayEvents::SmashableHitAgain.Unsubscribe(this);
}

}  // namespace
}  // namespace BonkTest
