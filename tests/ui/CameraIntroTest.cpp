// The camera's object introductions, frame by frame in the game's main scene: the launch's first
// introduction shows the object, and a start tapped during the lift after a height upgrade does not put the
// next introduction under the ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/Crane.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/staging/CameraController.h"
#include "tests/ui/ScreensFixture.h"

namespace BonkTest {
namespace {

class CameraIntroTest : public ScreensFixture {
protected:
    struct Sample {
        CameraController::Mode mode;
        Engine::Vector3 position;
    };
    std::vector<Sample> Track(int frames) {
        std::vector<Sample> samples;
        auto* camera = Engine::FindObjectOfType<CameraController>();
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (camera == nullptr) camera = Engine::FindObjectOfType<CameraController>();
            if (camera) samples.push_back({camera->GetMode(), camera->transform().position()});
        }
        return samples;
    }
};

TEST_F(CameraIntroTest, TheLaunchsFirstIntroductionShowsTheObjectThenRisesToTheCraneTop) {
    LoadGame();
    const std::vector<Sample> frames = Track(240);
    auto* camera = Engine::FindObjectOfType<CameraController>();
    auto* container = Engine::FindObjectOfType<SmashableContainer>();
    ASSERT_TRUE(camera && container && frames.size() == 240u);
    const float top = camera->GetOffset().y + Engine::FindObjectOfType<Crane>()->GetHeight();
    const float objectY = container->transform().position().y;
    // the first two seconds: at the object, above the ground and well below the crane top
    for (int i = 0; i < 115; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(frames[i].mode, CameraController::Mode::NEW_OBJECT);
        EXPECT_GT(frames[i].position.y, objectY);
        EXPECT_LT(frames[i].position.y, objectY + 0.5f * (top - objectY));
        EXPECT_FLOAT_EQ(frames[i].position.y, frames[0].position.y);
    }
    // then a one-second rise that only goes up, ending at the crane top
    for (int i = 116; i < 240; ++i) EXPECT_GE(frames[i].position.y, frames[i - 1].position.y - 1e-4f) << "frame " << i;
    EXPECT_NEAR(frames.back().position.y, top, 1e-3f);
    EXPECT_EQ(frames.back().mode, CameraController::Mode::START);
}

TEST_F(CameraIntroTest, AStartTappedDuringAHeightUpgradesRiseKeepsTheNextIntroductionAboveTheGround) {
    LoadGame();
    WaitForStartScreen();
    auto* camera = Engine::FindObjectOfType<CameraController>();
    auto* container = Engine::FindObjectOfType<SmashableContainer>();
    ASSERT_TRUE(camera && container);
    GameplayEvents::SendNewObjectEvent();  // an introduction before any upgrade, for comparison
    Frames(1);
    const float introY = camera->transform().position().y;
    Frames(200);

    UpgradeManager::Instance()->Upgrade(UpgradeType::HEIGHT, true);
    Frames(20);  // a third of the way up
    GameplayEvents::SendGameStartedEvent();
    const std::vector<Sample> drop = Track(10);
    const float top = camera->GetOffset().y + Engine::FindObjectOfType<Crane>()->GetHeight();
    EXPECT_NEAR(drop.front().position.y, top, 0.5f) << "the cut-short rise ends at the new crane top";
    GameplayEvents::SendRestartGameEvent();
    GameplayEvents::SendNewObjectEvent();
    const std::vector<Sample> intro = Track(60);
    for (const Sample& s : intro) {
        EXPECT_EQ(s.mode, CameraController::Mode::NEW_OBJECT);
        EXPECT_GT(s.position.y, container->transform().position().y);
        EXPECT_NEAR(s.position.y, introY, 0.05f);  // the same view of the object as before the upgrade
    }
}

TEST_F(CameraIntroTest, TheIntroductionCardKeepsItsPanelAboveTheObjectItIntroduces) {
    LoadGame();
    Frames(45);  // the card has grown
    Engine::GameObject* board = Find(GameScreens::Names::CLAPPER_BOARD);
    ASSERT_NE(board, nullptr);
    Engine::Rect card;
    ASSERT_TRUE(board->GetComponent<Engine::RectTransform>()->GetScreenRect(card));
    EXPECT_FLOAT_EQ(board->GetComponent<Engine::Image>()->color().a, 1.f) << "the card's panel is drawn";
    auto* container = Engine::FindObjectOfType<SmashableContainer>();
    auto* object = container ? container->GetComponentInChildren<Engine::MeshRenderer>() : nullptr;
    ASSERT_NE(object, nullptr);
    const Engine::Vector3 at = Engine::Camera::main()->WorldToScreenPoint(object->worldBoundsCenter());
    EXPECT_GT(at.z, 0.f) << "in front of the camera";
    EXPECT_GT(at.y, 0.f);
    EXPECT_LT(at.y, card.yMin()) << "the object's centre shows below the card";
}

}  // namespace
}  // namespace BonkTest
