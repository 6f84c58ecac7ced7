// The hit's jolt in the game's main scene: a drop's hit shakes the drawn camera for a few frames, scaled by
// the damage, and then the camera is back where the staging put it; game time pauses briefly on a hit that
// leaves the object standing and then runs at 1 again; the floating damage number shows the hit's damage.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/World.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/staging/CameraController.h"
#include "gameplay/staging/ImpactFeel.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/DamageNumber.h"
#include "ui/GameScreen.h"

namespace BonkTest {
namespace {

class ImpactFeelTest : public ScreensFixture {
protected:
    /// Whether the object `name` is active and not made see-through by its canvas group.
    static bool Drawn(const std::string& name) {
        Engine::GameObject* object = Find(name);
        if (object == nullptr) return false;
        auto* group = object->GetComponent<Engine::CanvasGroup>();
        return group == nullptr || group->alpha() > 0.f;
    }
};

TEST_F(ImpactFeelTest, AHitShakesTheDrawnCameraForAFewFramesPausesTimeAndShowsTheDamage) {
    LoadGame();
    WaitForStartScreen();
    int hitFrame = -1;
    bool destroyed = true;
    GameplayEvents::SmashableHit.Subscribe(this, [&](bool d, Smashable*) {
        hitFrame = Engine::Time::frameCount();
        destroyed = d;
    });
    TapWhenClickable(GameScreens::Names::START_BUTTON);
    auto* feel = Engine::FindObjectOfType<ImpactFeel>();
    ASSERT_NE(feel, nullptr) << "the main camera carries the impact feel";
    ASSERT_LE(FramesUntil([&] { return hitFrame >= 0; }, 900), 900) << "no hit";
    GameplayEvents::SmashableHit.Unsubscribe(this);
    ASSERT_FALSE(destroyed) << "the first crate hit leaves the crate standing";

    // Shaken frames: offsets non-zero and varied; the camera between frames sits where the staging put it.
    std::vector<float> offsets;
    std::vector<float> scales;
    const Engine::Vector3 rest = feel->transform().position();
    for (int i = 0; i < ImpactFeel::SHAKE_FRAMES + 5; ++i) {
        offsets.push_back(feel->GetShakeOffset().magnitude());
        scales.push_back(Engine::Time::timeScale());
        EXPECT_NEAR((feel->transform().position() - rest).magnitude(), 0.f, 1e-4f) << "frame " << i;
        Frames(1);
    }
    int shaken = 0;
    for (int i = 0; i < ImpactFeel::SHAKE_FRAMES - 1; ++i) shaken += offsets[i] > 1e-3f;
    EXPECT_GE(shaken, ImpactFeel::SHAKE_FRAMES - 3) << "non-zero offsets during the shake";
    EXPECT_LE(offsets[0], ImpactFeel::SHAKE_MAX + 1e-4f);
    for (size_t i = ImpactFeel::SHAKE_FRAMES; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], 0.f) << "at rest, frame " << i;

    // Hit-stop: slowed for a few frames right after the hit, then exactly 1.
    int slowed = 0;
    for (float s : scales) slowed += s < 1.f;
    EXPECT_GE(slowed, ImpactFeel::HIT_STOP_MIN_FRAMES - 1);
    EXPECT_LE(slowed, ImpactFeel::HIT_STOP_MAX_FRAMES);
    EXPECT_EQ(Engine::Time::timeScale(), 1.f);

    // The damage number: the hit's damage, shown, then hidden after its life.
    Engine::GameObject* number = Find(GameScreens::Names::DAMAGE_NUMBER);
    ASSERT_NE(number, nullptr) << "shown after the hit";
    auto* value = FindUnder(*number, "Value")->GetComponent<Engine::Text>();
    EXPECT_EQ(value->text(), DamageNumber::Format(ImpactFeel::HitDamage()));
    Frames(DamageNumber::LIFE_FRAMES);
    EXPECT_EQ(Find(GameScreens::Names::DAMAGE_NUMBER), nullptr) << "hidden after its life";
}

TEST(ImpactFeelRules, TheShakeGrowsWithTheDamageShareAndEnds) {
    EXPECT_EQ(ImpactFeel::DamageShare(true, 1, 100), 1.f);
    EXPECT_FLOAT_EQ(ImpactFeel::DamageShare(false, 25, 100), 0.25f);
    EXPECT_EQ(ImpactFeel::DamageShare(false, 500, 100), 1.f);
    EXPECT_EQ(ImpactFeel::DamageShare(false, 5, 0), 0.f);
    EXPECT_EQ(ImpactFeel::ShakeOffset(ImpactFeel::SHAKE_FRAMES, 1.f).magnitude(), 0.f);
    EXPECT_GT(ImpactFeel::ShakeOffset(1, 0.3f).magnitude(), ImpactFeel::ShakeOffset(1, 0.1f).magnitude());
    EXPECT_EQ(DamageNumber::Format(1234), "-1,234");
}

TEST_F(ImpactFeelTest, TheGameScreensHealthBarAndReplayBannerAreHiddenFromItsFirstFrame) {
    LoadGame();
    WaitForStartScreen();
    bool hit = false;
    GameplayEvents::SmashableHit.Subscribe(this, [&](bool, Smashable*) { hit = true; });
    ASSERT_LE(FramesUntil([] { return Clickable(GameScreens::Names::START_BUTTON); }, 600), 600);
    ASSERT_TRUE(Engine::UITestDriver::Click(*Find(GameScreens::Names::START_BUTTON)));
    // Every frame until the hit (each one drawn): the game screen may be up, its bar and banner not.
    bool sawGameScreen = false;
    for (int i = 0; i < 900 && !hit; ++i) {
        Frames(1);
        if (hit) break;
        sawGameScreen |= Engine::FindObjectOfType<GameScreen>() != nullptr;
        EXPECT_FALSE(Drawn(GameScreens::Names::HEALTH_BAR)) << "frame " << i;
        EXPECT_FALSE(Drawn(GameScreens::Names::ACTION_REPLAY)) << "frame " << i;
    }
    GameplayEvents::SmashableHit.Unsubscribe(this);
    EXPECT_TRUE(sawGameScreen);
    EXPECT_TRUE(hit);
}

}  // namespace
}  // namespace BonkTest
