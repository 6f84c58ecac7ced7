// The scene's staging and ambience in the game's main scene: the crowd that comes with a taller crane, the
// day/night pace, the clouds fading as the camera dives through them, and the camera's rise after a height
// upgrade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/render/Light.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/Crane.h"
#include "gameplay/staging/CameraController.h"
#include "gameplay/staging/CloudController.h"
#include "gameplay/staging/CrowdLayer.h"
#include "gameplay/staging/DayNightCycle.h"
#include "game/screens/SceneStaging.h"
#include "tests/ui/ScreensFixture.h"

namespace BonkTest {
namespace {

TEST(DayNightCycleSpeed, OneSixtySecondClipLastsTheConfiguredTime) {
    const struct {
        int64_t ms;
        float speed;
    } cases[] = {{120000, 0.5f}, {240000, 0.25f}, {60000, 1.f}, {30000, 2.f}, {0, 1.f}, {-5, 1.f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(DayNightCycle::SpeedFor(c.ms), c.speed) << c.ms;
}

class StagingTest : public ScreensFixture {};

TEST_F(StagingTest, TheCrowdAppearsAtHeightLevelFiveAndStays) {
    LoadGame();
    WaitForStartScreen();
    auto* crowd = Engine::FindObjectOfType<CrowdLayer>();
    ASSERT_NE(crowd, nullptr);
    EXPECT_FALSE(crowd->IsEnabled());
    EXPECT_EQ(Find("Crowd"), nullptr);
    for (int level = 2; level <= 6; ++level) {
        UpgradeManager::Instance()->Upgrade(UpgradeType::HEIGHT, true);
        EXPECT_EQ(crowd->IsEnabled(), level >= GameScreens::CROWD_FROM_HEIGHT_LEVEL) << "level " << level;
    }
    EXPECT_NE(Find("Crowd"), nullptr);
    // A power upgrade does not hide it again.
    UpgradeManager::Instance()->Upgrade(UpgradeType::POWER, true);
    EXPECT_TRUE(crowd->IsEnabled());
}

TEST_F(StagingTest, TheSunTurnsSmoothlyThroughTheWholeCycleWithoutFlippingBetweenFrames) {
    // the shipped pace and start (a quarter into the cycle: the sun's tilt is past 90° from the first frame),
    // then a 6 s cycle that turns it through every angle
    LoadGame();
    Frames(2);
    Engine::Light* sun = Engine::FindObjectOfType<Engine::Light>();
    ASSERT_NE(sun, nullptr);
    // The floor's diffuse light share (its normal is up) and the light's direction, frame by frame.
    const auto floorLight = [&] { return std::max(0.f, -Engine::Vector3::Dot(sun->transform().forward(), Engine::Vector3::Up())); };
    Engine::Vector3 lastDirection = sun->transform().forward();
    float lastLight = floorLight();
    float largestTurn = 0.f, largestLightStep = 0.f;
    for (int frame = 0; frame < 480; ++frame) {
        if (frame == 120) {
            Gameplay().dayNightTime = 6000;
            ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
        }
        Frames(1);
        const Engine::Vector3 direction = sun->transform().forward();
        const float turn = std::acos(std::clamp(Engine::Vector3::Dot(direction, lastDirection), -1.f, 1.f)) * Engine::Mathf::Rad2Deg;
        largestTurn = std::max(largestTurn, turn);
        largestLightStep = std::max(largestLightStep, std::abs(floorLight() - lastLight));
        if (frame < 120) {
            EXPECT_LT(std::abs(floorLight() - lastLight), 0.01f) << "frame " << frame << " at the shipped pace";
        }
        lastDirection = direction;
        lastLight = floorLight();
    }
    // 360° in 6 s is 1° to 2° a frame; a flip would be a jump of tens of degrees
    EXPECT_LT(largestTurn, 3.f);
    EXPECT_LT(largestLightStep, 0.05f);
}

TEST_F(StagingTest, TheDayNightCyclePlaysAtTheSettingsPace) {
    LoadGame([](ZDGameSettings::GameSettings& s) {
        s.gameplaySettings->dayNightTime = 120000;
        s.gameplaySettings->dayCycleStart = 0.25f;
    });
    Frames(3);
    auto* cycle = Engine::FindObjectOfType<DayNightCycle>();
    ASSERT_NE(cycle, nullptr);
    auto* animator = cycle->GetComponent<Engine::Animator>();
    EXPECT_FLOAT_EQ(animator->speed(), 0.5f);
    const auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(DayNightCycle::CYCLE_STATE));
    EXPECT_GE(info.normalizedTime, 0.25f);
    EXPECT_LT(info.normalizedTime, 0.26f);
    // A settings update re-reads the pace.
    Gameplay().dayNightTime = 240000;
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_FLOAT_EQ(animator->speed(), 0.25f);
}

TEST_F(StagingTest, CloudsFadeWhenTheDropStartsAndComeBackOnRestart) {
    LoadGame();
    WaitForStartScreen();
    std::vector<CloudController*> clouds = Engine::FindObjectsOfType<CloudController>();
    ASSERT_FALSE(clouds.empty());
    CloudController* cloud = clouds.front();
    auto* renderer = cloud->GetComponent<Engine::MeshRenderer>();
    ASSERT_TRUE(cloud->IsActive());  // the camera at the crane top is well below the clouds
    EXPECT_FLOAT_EQ(renderer->alpha(), 0.7f);
    GameplayEvents::SendGameStartedEvent();
    Frames(90);  // 1.5 s: halfway
    EXPECT_TRUE(cloud->IsFading());
    EXPECT_LT(renderer->alpha(), 0.7f);
    EXPECT_GT(renderer->alpha(), 0.1f);
    // The character's release raises GameStarted again 0.7 s in, which restarts the fade from where it is.
    Frames(150);
    EXPECT_NEAR(renderer->alpha(), 0.08f, 1e-4f);
    GameplayEvents::SendRestartGameEvent();
    Frames(1);
    EXPECT_FALSE(cloud->IsFading());
    EXPECT_FLOAT_EQ(renderer->alpha(), 0.7f);
}

TEST_F(StagingTest, AHeightUpgradeLiftsTheCameraWithTheCrane) {
    LoadGame();
    WaitForStartScreen();
    auto* camera = Engine::FindObjectOfType<CameraController>();
    auto* crane = Engine::FindObjectOfType<Crane>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(crane, nullptr);
    EXPECT_EQ(camera->GetMode(), CameraController::Mode::START);
    const float y = camera->transform().position().y;
    EXPECT_NEAR(y, camera->GetOffset().y + crane->GetHeight(), 1e-3f);
    int lerpedUp = 0;
    GameplayEvents::CameraLerpedUp.Subscribe(this, [&] { ++lerpedUp; });
    UpgradeManager::Instance()->Upgrade(UpgradeType::HEIGHT, true);
    EXPECT_EQ(camera->GetMode(), CameraController::Mode::STOP);
    const int frames = FramesUntil([&] { return lerpedUp == 1; }, 200);
    EXPECT_NEAR(frames, 63, 2);  // 0.05 s, then 1 s
    EXPECT_EQ(camera->GetMode(), CameraController::Mode::START);
    EXPECT_NEAR(camera->transform().position().y, camera->GetOffset().y + crane->GetHeight(), 1e-3f);
    EXPECT_GT(camera->transform().position().y, y);
    GameplayEvents::CameraLerpedUp.Unsubscribe(this);
}

}  // namespace
}  // namespace BonkTest
