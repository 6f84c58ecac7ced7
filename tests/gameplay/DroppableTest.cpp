// The droppable's own fall, the rescue of a droppable that missed, its contacts, the crane, and the
// finisher's release.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Zandor.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/Character.h"
#include "gameplay/Crane.h"
#include "gameplay/Droppable.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/SmashableContainer.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

// These tests step the game by hand at 60 frames a second and compare body positions, speeds,
// recorded sounds and logged events with worked values. Most build a small scene: the settings go
// in first through StartKit, then the object and the droppable are placed, at least one frame
// runs, and only then does the game started event begin the fall. The crane test sends no such
// event and reads its section heights directly, while the finisher test loads the real main scene.
class DroppableTest : public GameplayFixture {
protected:
    /// A plain droppable: a kinematic 0.5 m box at `at` with the character's acceleration term.
    Droppable* MakeDroppable(Engine::Vector3 at) {
        Engine::GameObject* o = Engine::GameObject::Create("Drop");
        o->transform().SetPosition(at);
        o->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        o->AddComponent<Engine::Rigidbody>();
        auto* droppable = o->AddComponent<Droppable>();
        // The speed tables below start from this term: with 5, the first frame of a fall ends at
        // speed 5.
        droppable->SetDropSpeed(Character::CHARACTER_DROP_SPEED);
        return droppable;
    }
    /// The current object (the game's records) in a container at `at`.
    void PlaceObject(Engine::Vector3 at) {
        // Has to come first, since the template below is read through ObjectManager::Instance().
        MakeObjectManager();
        auto* container = Engine::GameObject::Create("SmashableContainer")->AddComponent<SmashableContainer>();
        container->transform().SetPosition(at);
        container->SetSmashableTemplate(ObjectManager::Instance()->GetSmashableData());
    }
};

TEST_F(DroppableTest, FallSpeedGrowsUntilTheCapAndIsThenHeld) {
    struct Case {
        float multiplier;
        std::vector<float> speeds;  // velocity.y after each frame
    };
    // A step is still added while the speed is below the cap. With 1.2 the sixth frame ends at
    // 49.6496, just under 50, so the seventh adds its full 14.92992 and the fall stays at
    // 64.57952.
    const Case cases[] = {
        // Multiplier 1: +5 every frame, held once 50 is reached.
        {1.f, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50, 50}},
        // 1.2: the term grows 5, 6, 7.2, ...; the step that crosses the cap is kept, then held.
        {1.2f, {5, 11, 18.2f, 26.84f, 37.208f, 49.6496f, 64.57952f, 64.57952f, 64.57952f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        auto settings = ShippedSettings();
        settings->droppableSettings->dropSpeedMultiplier = c.multiplier;
        settings->droppableSettings->maxDropVelocity = 50.f;
        StartKit(settings);
        // High enough that nothing interrupts the fall: the longer case drops 375 / 60 = 6.25 m in
        // its twelve frames.
        Droppable* droppable = MakeDroppable({0.f, 500.f, 0.f});
        Frames(1);
        GameplayEvents::SendGameStartedEvent();
        EXPECT_EQ(SoundsOf("DropWhisle").size(), 1u);
        EXPECT_EQ(SoundsOf("DropWhisle")[0].channel, 3);
        // Read before another frame runs, so the first pass of the loop measures the first step of
        // the fall.
        float y = droppable->body()->position().y;
        for (size_t k = 0; k < c.speeds.size(); ++k) {
            Frames(1);
            EXPECT_NEAR(droppable->velocity().y, c.speeds[k], 1e-3f) << "frame " << k + 1;
            // Speed counts as positive downwards, and a frame moves the body by the speed already
            // raised in that frame: 5 / 60 = 0.083 m on the first.
            EXPECT_NEAR(droppable->body()->position().y, y - c.speeds[k] / 60.f, 2e-3f);
            y = droppable->body()->position().y;
        }
        EXPECT_TRUE(droppable->body()->isKinematic()) << "no contact, no physics: the fall is the droppable's own";
        // Both cases share one fixture, so the game is torn down here and the physics and the
        // sound listener are put back before StartKit runs again.
        Restart();
        ResetGameStatics();
        Engine::PhysicsSystem::Install(*m_app);
        GameSounds::SetListener([this](const SoundClip& clip, float volume, int channel, float pitch) {
            sounds.push_back({clip, volume, channel, pitch});
        });
        // Without this the second case would find the first one's whistle too, and the count of 1
        // would fail.
        sounds.clear();
    }
}

TEST_F(DroppableTest, ADroppableThatMissedIsClampedAndMovedOntoTheObject) {
    StartKit(ShippedSettings());
    // Six metres to the side of the droppable, so a straight fall misses it.
    PlaceObject({6.f, 0.f, 0.f});
    Droppable* droppable = MakeDroppable({0.f, 2.f, 0.f});
    Frames(2);
    EventLog log;
    GameplayEvents::SendGameStartedEvent();

    // FramesUntil returns more than its limit when the condition never came true, so the check
    // below is the timeout.
    const int clamped = FramesUntil([&] { return droppable->body()->position().y <= 0.f; }, 120);
    ASSERT_LE(clamped, 120);
    EXPECT_FLOAT_EQ(droppable->body()->position().y, 0.f);
    // Counted from the clamped frame. A straight fall stays at x = 0, so passing 3, halfway to the
    // object, shows the move.
    const int moved = FramesUntil([&] { return droppable->body()->position().x > 3.f; }, 120);
    EXPECT_NEAR(moved, 60, 2) << "a second after it fell through";
    for (int i = 0; i < 60 && log.hits.empty(); ++i) {
        Frames(1);
        // The clamp at 0 is checked only while the drop is running; the hit ends it.
        if (droppable->IsStarted()) {
            EXPECT_GE(droppable->body()->position().y, 0.f);
        }
    }
    ASSERT_EQ(log.hits.size(), 1u) << "the drop ends on the object";
    EXPECT_FALSE(droppable->IsStarted());
}

TEST_F(DroppableTest, LandingOnTheFloorPlaysTheSandSoundAndAnyContactStopsTheRescue) {
    StartKit(ShippedSettings());
    PlaceObject({20.f, 0.f, 0.f});  // far away: where a rescue would take the droppable
    // With the shipped growth of 1.1 the first frame falls 0.083 m and the second 0.175 m, so
    // three frames are enough to pass 0.
    Droppable* droppable = MakeDroppable({0.f, 0.1f, 0.f});
    Engine::GameObject* floor = Engine::GameObject::Create("Ground");
    floor->SetTag("Floor");
    auto* floorCollider = floor->AddComponent<Engine::BoxCollider>();
    Frames(1);
    GameplayEvents::SendGameStartedEvent();
    Frames(3);  // below 0: clamped, rescue waiting
    ASSERT_TRUE(droppable->IsStarted());

    // The contact is handed over by a direct call, so its effects can be checked without running a
    // frame.
    droppable->OnCollisionEnter(Engine::Collision(*floor, *floorCollider, nullptr, {}, {}));
    ASSERT_EQ(SoundsOf("DroppableSandHit").size(), 1u);
    EXPECT_EQ(SoundsOf("DroppableSandHit")[0].channel, 2);
    EXPECT_FALSE(droppable->body()->isKinematic()) << "the first contact sets it loose";
    EXPECT_FALSE(droppable->IsStarted());

    // A second contact changes nothing more; the rescue never comes.
    const Engine::Vector3 velocity = droppable->velocity();
    Engine::GameObject* other = Engine::GameObject::Create("Other");
    droppable->OnCollisionEnter(Engine::Collision(*other, *other->AddComponent<Engine::BoxCollider>(), nullptr, {}, {}));
    EXPECT_EQ(droppable->velocity(), velocity);
    // The rescue would come about 60 frames after the clamp, so 90 frames without passing x = 10
    // show that it was cancelled.
    const int rescued = FramesUntil([&] { return droppable->body()->position().x > 10.f; }, 90);
    EXPECT_GT(rescued, 90);
}

TEST_F(DroppableTest, TheCraneHasOneSectionPerHeightBenefitAndGrowsByOne) {
    auto settings = ShippedSettings();
    auto& height = *settings->gameplaySettings->heightUpgradeSettings;
    height.benefit->baseValue = 1.f;
    height.benefit->multiplier = 1.f;
    StartKit(settings);
    Zandor::SetInt("level", 3, "HEIGHT");
    Engine::GameObject* craneObject = Engine::GameObject::Create("Crane");
    Engine::GameObject* base = Engine::GameObject::Create("Base", &craneObject->transform());
    Engine::GameObject* platform = Engine::GameObject::Create("Platform", &craneObject->transform());
    platform->transform().SetLocalPosition({0.f, 1.f, 0.5f});
    auto* crane = craneObject->AddComponent<Crane>();
    // The first section sits at 6 m and each next one 2 m higher, which puts the platform at 6 + 4
    // × 2 = 14.
    crane->SetParts(base, platform, GameContent::CRANE_SECTION, 6.f, 2.f);
    Frames(1);

    // Picks sections by name because the base and the platform are children of the crane too.
    auto sectionHeights = [&] {
        std::vector<float> ys;
        for (Engine::Transform* child : craneObject->transform().children()) {
            if (child->name() == "CraneSection") ys.push_back(child->localPosition().y);
        }
        return ys;
    };
    // 1 + 1 × 3 = 4 sections from 6 m up, the platform on top of them.
    EXPECT_EQ(crane->GetSectionCount(), 4);
    EXPECT_EQ(sectionHeights(), (std::vector<float>{6.f, 8.f, 10.f, 12.f}));
    EXPECT_FLOAT_EQ(platform->transform().localPosition().y, 14.f);
    EXPECT_FLOAT_EQ(platform->transform().localPosition().z, 0.5f);
    // Counts the sections alone, 4 × 2 m, without the 6 m below them.
    EXPECT_FLOAT_EQ(crane->GetHeight(), 8.f);

    // Level 4 gives 1 + 1 × 4 = 5 sections. No frame runs before the checks, so the crane must
    // grow within this call.
    UpgradeManager::Instance()->Upgrade(UpgradeType::HEIGHT, true);
    EXPECT_EQ(sectionHeights(), (std::vector<float>{6.f, 8.f, 10.f, 12.f, 14.f}));
    EXPECT_FLOAT_EQ(platform->transform().localPosition().y, 16.f);
    EXPECT_FLOAT_EQ(crane->GetHeight(), 10.f);
    // Upgrades of other types must leave the crane at five sections.
    UpgradeManager::Instance()->Upgrade(UpgradeType::POWER, true);
    UpgradeManager::Instance()->Upgrade(UpgradeType::OFFLINE, true);
    EXPECT_EQ(crane->GetSectionCount(), 5);
}

TEST_F(DroppableTest, AFinisherDropIsReleasedWhenTheElbowDropEndsAndStartsTheGameOnce) {
    LoadMainScene();
    Frames(3);
    EventLog log;
    GameplayEvents::SendFinisherPressedEvent();
    // The test never sends the game started event itself, so the one counted here comes from the
    // release.
    const int released = FramesUntil([&] { return log.Count("GameStarted") == 1; }, 180);
    EXPECT_NEAR(released, 61, 3) << "the elbow drop lasts 1 s";
    ASSERT_EQ(log.Count("DropableCreated"), 1);
    ASSERT_LE(FramesUntil([&] { return !log.hits.empty(); }, 300), 300);
    // Counted again after the hit, to catch a second start sent during the fall.
    EXPECT_EQ(log.Count("GameStarted"), 1);
    EXPECT_TRUE(UpgradeManager::Instance()->DidUseFinisher());
}

}  // namespace
}  // namespace BonkTest
