// The drop from start to restart in the game's real main scene, headless: the release at the drop
// animation's release point, the fall at the droppable's own speed, the one damaging hit, the ragdoll, the
// shatter of a destroying hit, and what a restart rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Zandor.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/Character.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/Floop.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/SmashablePiece.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

class DropTest : public GameplayFixture {
protected:
    /// Loads the main scene and runs its first frames (the scene set up, the object's body dynamic).
    void StartGame() {
        LoadMainScene();
        Frames(3);
        auto* droppables = Engine::FindObjectOfType<DroppableContainer>();
        auto* smashables = Engine::FindObjectOfType<SmashableContainer>();
        ASSERT_NE(droppables, nullptr);
        ASSERT_NE(smashables, nullptr);
        ASSERT_NE(droppables->GetDroppable(), nullptr);
        character = droppables->GetDroppable()->GetComponent<Character>();
        smashable = smashables->GetSmashable();
        ASSERT_NE(character, nullptr);
        ASSERT_NE(smashable, nullptr);
    }
    Character* CurrentCharacter() const {
        auto* droppables = Engine::FindObjectOfType<DroppableContainer>();
        return droppables && droppables->GetDroppable() ? droppables->GetDroppable()->GetComponent<Character>() : nullptr;
    }

    Character* character = nullptr;
    Smashable* smashable = nullptr;
};

TEST_F(DropTest, ReleaseFallHitAndRagdoll) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EXPECT_EQ(ObjectManager::Instance()->GetSmashableClientID(), "crate");
    EXPECT_EQ(smashable->GetHealth(), 40);
    Engine::Rigidbody* body = character->body();
    ASSERT_NE(body, nullptr);
    const float standY = body->position().y;
    // Three sections of 2 m above the 6 m tower (height level 1: 2 + 1 × 1), the container 0.2 m up.
    EXPECT_NEAR(standY, 12.2f, 1e-3f);

    EventLog log;
    GameplayEvents::SendGameStartedEvent();
    const int releaseFrame = FramesUntil([&] { return log.Count("GameStarted") == 2; }, 120);
    // The drop clip's release point is 0.7 s in (size 0).
    EXPECT_NEAR(releaseFrame, 42, 2);
    ASSERT_EQ(log.Count("DropableCreated"), 1);
    EXPECT_EQ(log.created[0], &body->gameObject());
    EXPECT_TRUE(character->IsStarted());

    // The fall: v += 5 per frame, the acceleration term growing by 1.1 each frame; y -= v / 60.
    float y = body->position().y;
    float v = 0.f, term = 5.f;
    for (int k = 0; k < 4; ++k) {
        Frames(1);
        v += term;
        term *= 1.1f;
        EXPECT_NEAR(body->position().y, y - v / 60.f, 1e-3f) << "frame " << k + 1 << " after the release";
        EXPECT_NEAR(character->velocity().y, v, 1e-3f);
        y = body->position().y;
    }

    ASSERT_LE(FramesUntil([&] { return !log.hits.empty(); }, 240), 240);
    // It landed on the crate's top (1.6 m), not deep inside it.
    const float landedY = body->position().y;
    EXPECT_GT(landedY, 1.f);
    Frames(30);
    ASSERT_EQ(log.Count("SmashableHit"), 1);
    EXPECT_FALSE(log.hits[0].destroyed);
    EXPECT_EQ(log.hits[0].smashable, smashable);
    // Damage = the power benefit truncated: 5 × (1 × 1) + 10 = 15; stored before the event was raised.
    EXPECT_EQ(smashable->GetHealth(), 25);
    EXPECT_EQ(log.hits[0].storedHealth, 25);
    EXPECT_EQ(log.Count("SmashableHitAgain"), 0);

    // The character became a ragdoll: figure hidden, a kicked ragdoll in its place, and the body (which no
    // longer touches anything) held where it landed instead of falling through the world.
    ASSERT_NE(character->GetRagdoll(), nullptr);
    EXPECT_NE(character->GetRagdoll()->GetComponent<Floop>(), nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_NEAR(body->position().y, landedY, 0.1f);
    EXPECT_FALSE(character->IsStarted());
    EXPECT_FALSE(character->gameObject().transform().Find("Figure")->gameObject().activeSelf());
    EXPECT_FALSE(smashable->IsObliterated());

    // Landed, it comes to rest and sleeps (the physics stops solving it) well before the game moves on.
    Engine::GameObject* ragdoll = character->GetRagdoll();
    const auto limbs = ragdoll->GetComponentsInChildren<Engine::Rigidbody>(false);
    ASSERT_GE(limbs.size(), 10u);
    const int settled = FramesUntil([&] {
        return std::all_of(limbs.begin(), limbs.end(), [](Engine::Rigidbody* limb) { return limb->IsSleeping(); });
    }, 300);
    EXPECT_LE(settled, 300) << "the ragdoll was still awake 5 s after its landing";
}

TEST_F(DropTest, RestartAfterAHitRebuildsOnlyTheDroppable) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EventLog log;
    GameplayEvents::SendGameStartedEvent();
    ASSERT_LE(FramesUntil([&] { return !log.hits.empty(); }, 400), 400);
    Engine::WeakRef<Engine::GameObject> oldCharacter = &character->gameObject();
    Engine::WeakRef<Engine::GameObject> ragdoll = character->GetRagdoll();
    ASSERT_TRUE(ragdoll.IsAlive());

    GameplayEvents::SendRestartGameEvent();
    Frames(2);
    Character* fresh = CurrentCharacter();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(oldCharacter.IsAlive());
    EXPECT_FALSE(ragdoll.IsAlive()) << "the ragdoll goes with the character it stood in for";
    EXPECT_NEAR(fresh->body()->position().y, 12.2f, 1e-3f);
    EXPECT_TRUE(fresh->body()->isKinematic());
    ASSERT_EQ(Engine::FindObjectOfType<SmashableContainer>()->GetSmashable(), smashable) << "a damaged object stays";
    EXPECT_EQ(smashable->GetHealth(), 25);
}

TEST_F(DropTest, ADestroyingHitShattersTheObjectAndARestartRebuildsBoth) {
    // Power level 6: 5 × (1 × 6) + 10 = 40 damage, the crate's whole health.
    ASSERT_NO_FATAL_FAILURE(StartGame());
    Zandor::SetInt("level", 6, "POWER");
    EventLog log;
    GameplayEvents::SendGameStartedEvent();
    ASSERT_LE(FramesUntil([&] { return !log.hits.empty(); }, 400), 400);
    ASSERT_TRUE(log.hits[0].destroyed);
    EXPECT_EQ(log.hits[0].storedHealth, 0);
    EXPECT_TRUE(smashable->IsObliterated());
    const auto pieces = smashable->GetPieces();
    ASSERT_EQ(pieces.size(), 8u);
    Frames(1);
    for (SmashablePiece* piece : pieces) {
        ASSERT_TRUE(piece->gameObject().activeInHierarchy());
        ASSERT_NE(piece->body(), nullptr);
        EXPECT_FALSE(piece->body()->isKinematic());
        // Pushed away from the object's origin along its own position.
        EXPECT_GT(Engine::Vector3::Dot(piece->body()->velocity(), piece->RestPosition()), 0.f) << piece->name();
    }
    for (const char* look : {"Intact", "Broken1", "Broken2"}) {
        EXPECT_FALSE(smashable->gameObject().transform().Find(look)->gameObject().activeSelf()) << look;
    }

    // The money routine advances the progression before the popup; the restart then builds the next object.
    ObjectManager::Instance()->OnObjectSmash();
    Engine::WeakRef<Smashable> old = smashable;
    Engine::WeakRef<Engine::GameObject> oldCharacter = &character->gameObject();
    GameplayEvents::SendRestartGameEvent();
    Frames(3);
    EXPECT_FALSE(old.IsAlive());
    EXPECT_FALSE(oldCharacter.IsAlive());
    Smashable* next = Engine::FindObjectOfType<SmashableContainer>()->GetSmashable();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ObjectManager::Instance()->GetSmashableClientID(), "barrel");
    EXPECT_EQ(next->GetHealth(), 60);
    EXPECT_EQ(Smashable::GetLocalKey(), "Smashables.barrel");
    EXPECT_NE(CurrentCharacter(), nullptr);
}

TEST_F(DropTest, APowerUpgradeThatSwapsTheDroppableReplacesItAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EXPECT_EQ(character->gameObject().name(), "Stuntman");
    Zandor::SetInt("level", 5, "POWER");
    UpgradeManager::Instance()->Upgrade(UpgradeType::POWER, true);  // level 6: the next character
    Character* swapped = CurrentCharacter();
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->gameObject().name(), "Wrestler");
    EXPECT_TRUE(character->gameObject().IsPendingDestroy());
    Frames(2);
    EXPECT_EQ(swapped->CurrentAnimations().idle, "Idle_2") << "the wrestler's size";
    EXPECT_NEAR(swapped->body()->position().y, 12.2f, 1e-3f);
}

TEST_F(DropTest, TwelveDropsThroughThreeObjectsLeaveNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EventLog log;
    for (int drop = 0; drop < 12; ++drop) {
        SCOPED_TRACE(drop);
        const size_t hitsBefore = log.hits.size();
        GameplayEvents::SendGameStartedEvent();
        ASSERT_LE(FramesUntil([&] { return log.hits.size() > hitsBefore; }, 400), 400);
        Frames(30);
        ASSERT_EQ(log.hits.size(), hitsBefore + 1) << "one damaging hit per drop";
        if (log.hits.back().destroyed) {
            // As the game screen does: the progression moves on once the action replay is over.
            const int replays = log.Count("ActionReplayFinished");
            ASSERT_LE(FramesUntil([&] { return log.Count("ActionReplayFinished") > replays; }, 900), 900);
            ObjectManager::Instance()->OnObjectSmash();
        }
        GameplayEvents::SendRestartGameEvent();
        Frames(3);
        // Replaced characters take their ragdolls along; replaced objects take their pieces.
        ASSERT_EQ(Engine::FindObjectsOfType<Character>(true).size(), 1u);
        ASSERT_EQ(Engine::FindObjectsOfType<Floop>(true).size(), 0u);
        ASSERT_EQ(Engine::FindObjectsOfType<Smashable>(true).size(), 1u);
        ASSERT_EQ(Engine::FindObjectsOfType<SmashablePiece>(true).size(),
                  Engine::FindObjectOfType<SmashableContainer>()->GetSmashable()->GetPieces().size());
    }
    // 15 damage a drop: the crate (40) takes 3 drops, the barrel (60) 4, the snowman (90) 6.
    int destroyed = 0;
    for (const auto& hit : log.hits) destroyed += hit.destroyed ? 1 : 0;
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(ObjectManager::Instance()->GetSmashableClientID(), "snowman");
    EXPECT_EQ(Engine::FindObjectOfType<SmashableContainer>()->GetSmashable()->GetHealth(), 90 - 5 * 15);
    EXPECT_EQ(Zandor::GetInt("num_drops", 0), 12) << "each drop counted once";
}

}  // namespace
}  // namespace BonkTest
