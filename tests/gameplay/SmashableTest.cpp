// The smashable's damage, looks, shatter, sounds and poses, driven contact by contact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Zandor.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/DynamicSmashableObject.h"
#include "gameplay/Droppable.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/SmashablePiece.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

class SmashableTest : public GameplayFixture {
protected:
    /// The crate with `health` in a kit whose hits do `damage` (power benefit = standardDamage).
    void MakeCrate(int64_t health, float damage) {
        auto settings = ShippedSettings();
        for (auto& entry : *settings->smashableSettings->smashables) {
            if (entry->smashableClientID == "crate") entry->health = health;
        }
        settings->gameplaySettings->powerUpgradeSettings->damageMultiplier = 0.f;
        settings->gameplaySettings->powerUpgradeSettings->standardDamage = damage;
        StartKit(settings);
        MakeObjectManager();
        container = Engine::GameObject::Create("SmashableContainer")->AddComponent<SmashableContainer>();
        container->SetHitVFX(GameContent::SMASH_DUST_VFX, 1.f);
        crate = container->SetSmashableTemplate(ObjectManager::Instance()->GetSmashableData());
        ASSERT_NE(crate, nullptr);
        droppable = Engine::GameObject::Create("Drop");
        droppable->AddComponent<Engine::Rigidbody>();
        droppable->AddComponent<Droppable>();
        player = Engine::GameObject::Create("Player");
        player->SetTag("Player");
        Frames(2);  // started; the body turns dynamic a frame later
    }
    /// The name of the look object that is switched on ("" when none).
    std::string ShownLook() const {
        std::string shown;
        for (const char* look : {"Intact", "Broken1", "Broken2"}) {
            if (crate->gameObject().transform().Find(look)->gameObject().activeSelf()) shown += look;
        }
        return shown;
    }
    /// A new drop, then a contact with `other`, then a frame (the look clip applies in the animation step).
    void Drop(Engine::GameObject& other) {
        GameplayEvents::SendGameStartedEvent();
        crate->HandleContact(other);
        Frames(1);
    }

    SmashableContainer* container = nullptr;
    Smashable* crate = nullptr;
    Engine::GameObject* droppable = nullptr;
    Engine::GameObject* player = nullptr;
};

TEST_F(SmashableTest, HealthHundredDamageFortyGoesThroughTheLooksAndShattersOnTheThirdHit) {
    ASSERT_NO_FATAL_FAILURE(MakeCrate(100, 40.9f));
    EventLog log;
    EXPECT_EQ(crate->GetHealth(), 100);
    EXPECT_EQ(ShownLook(), "Intact");
    EXPECT_TRUE(Smashable::IsCurrentAtFullHealth());
    EXPECT_FALSE(crate->GetBody()->isKinematic());

    struct Step {
        int64_t health;
        const char* look;
        bool destroyed;
    };
    const Step steps[] = {{60, "Broken1", false}, {20, "Broken2", false}, {-20, "", true}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Drop(*droppable);
        ASSERT_EQ(log.hits.size(), i + 1);
        EXPECT_EQ(crate->GetHealth(), steps[i].health);
        EXPECT_EQ(log.hits[i].storedHealth, steps[i].health);
        EXPECT_EQ(log.hits[i].destroyed, steps[i].destroyed);
        EXPECT_EQ(ShownLook(), steps[i].look);
        EXPECT_FALSE(Smashable::IsCurrentAtFullHealth());
    }
    EXPECT_TRUE(crate->IsObliterated());
    EXPECT_TRUE(crate->GetBody()->isKinematic());
    EXPECT_TRUE(crate->gameObject().transform().Find("Destroyed")->gameObject().activeSelf());
    for (SmashablePiece* piece : crate->GetPieces()) EXPECT_FALSE(piece->body()->isKinematic());

    // One clip per drop series: the wood clip chosen at the first hit is kept for the smash too.
    const auto woodHits = SoundsOf("WoodHitSFX");
    ASSERT_EQ(woodHits.size(), 3u);
    for (const auto& s : woodHits) {
        EXPECT_EQ(s.clip, woodHits[0].clip);
        EXPECT_EQ(s.channel, 2);
        EXPECT_GE(s.pitch, 0.9f);
        EXPECT_LE(s.pitch, 1.1f);
    }
    // The container's effect on every hit, gone after its kill time.
    auto dust = [&] { return container->gameObject().transform().Find("SmashDust") != nullptr; };
    EXPECT_TRUE(dust());
    Frames(70);
    EXPECT_FALSE(dust());
}

TEST_F(SmashableTest, LaterContactsOfADropRaiseHitAgainOnlyAtZeroHealth) {
    ASSERT_NO_FATAL_FAILURE(MakeCrate(100, 40.f));
    EventLog log;
    Drop(*droppable);
    crate->HandleContact(*droppable);  // same drop, health 60 left: nothing
    Engine::GameObject* stranger = Engine::GameObject::Create("Stranger");
    crate->HandleContact(*stranger);   // neither a droppable nor "Player": ignored
    EXPECT_EQ(log.Count("SmashableHit"), 1);
    EXPECT_EQ(log.Count("SmashableHitAgain"), 0);
    EXPECT_EQ(crate->GetHealth(), 60);

    // A "Player" contact destroys the object outright, whatever its health.
    Drop(*player);
    ASSERT_EQ(log.hits.size(), 2u);
    EXPECT_TRUE(log.hits[1].destroyed);
    EXPECT_EQ(crate->GetHealth(), 0);
    EXPECT_EQ(Zandor::GetLong("smashable_health", -1), 0);
    EXPECT_TRUE(crate->IsObliterated());
    crate->HandleContact(*player);  // shattered: contacts are ignored
    EXPECT_EQ(log.Count("SmashableHitAgain"), 0);

    // The replay rebuilds it; each replayed impact (a contact of the same drop at zero health) shatters it again.
    for (Engine::GameObject* other : {droppable, player}) {
        crate->Reconfig();
        EXPECT_FALSE(crate->IsObliterated());
        EXPECT_EQ(ShownLook(), "Broken2") << "the last whole look comes back";
        crate->HandleContact(*other);
        EXPECT_TRUE(crate->IsObliterated());
    }
    EXPECT_EQ(log.Count("SmashableHitAgain"), 2);
    EXPECT_EQ(log.Count("SmashableHit"), 2);
}

TEST_F(SmashableTest, ReconfigPutsThePiecesBackAndARestartTurnsTheObject) {
    ASSERT_NO_FATAL_FAILURE(MakeCrate(40, 40.f));
    const Engine::Vector3 start = crate->transform().position();
    const Engine::Quaternion startRotation = crate->transform().rotation();
    Drop(*droppable);
    ASSERT_TRUE(crate->IsObliterated());
    Frames(20);  // the pieces fly
    for (SmashablePiece* piece : crate->GetPieces()) EXPECT_NE(piece->transform().localPosition(), piece->RestPosition());

    crate->Reconfig();
    EXPECT_FALSE(crate->gameObject().transform().Find("Destroyed")->gameObject().activeSelf());
    for (SmashablePiece* piece : crate->GetPieces()) {
        EXPECT_EQ(piece->transform().localPosition(), piece->RestPosition());
        EXPECT_TRUE(piece->body()->isKinematic());
    }
    EXPECT_FALSE(crate->GetBody()->isKinematic());

    const SoundClip chosen = crate->ChosenClip();
    ASSERT_TRUE(chosen.valid());
    GameplayEvents::SendRestartGameEvent();
    EXPECT_FALSE(crate->ChosenClip().valid()) << "the next drop chooses its clip again";
    EXPECT_EQ(crate->transform().position(), start);
    const float turn = Engine::Quaternion::Angle(startRotation, crate->transform().rotation());
    EXPECT_LE(turn, 20.01f);
    EXPECT_EQ(crate->transform().up(), startRotation * Engine::Vector3::Up()) << "turned about the vertical only";
}

TEST_F(SmashableTest, MovingPartsForwardTheirContacts) {
    ASSERT_NO_FATAL_FAILURE(MakeCrate(100, 40.f));
    Engine::GameObject* part = Engine::GameObject::Create("Blade", &crate->transform());
    auto* forwarder = part->AddComponent<DynamicSmashableObject>();
    EXPECT_EQ(forwarder->GetSmashable(), crate);
    EventLog log;
    GameplayEvents::SendGameStartedEvent();
    auto* droppableCollider = droppable->AddComponent<Engine::BoxCollider>();
    forwarder->OnCollisionEnter(Engine::Collision(*droppable, *droppableCollider, nullptr, {}, {}));
    ASSERT_EQ(log.hits.size(), 1u);
    EXPECT_EQ(crate->GetHealth(), 60);
}

TEST_F(SmashableTest, AStoredHealthSurvivesANewObjectUntilItIsUsedUp) {
    ASSERT_NO_FATAL_FAILURE(MakeCrate(100, 40.f));
    Drop(*droppable);
    EXPECT_EQ(Zandor::GetLong("smashable_health", -1), 60);
    // A new copy (the next run of the game) starts from the stored health and its look.
    crate = container->SetSmashableTemplate(ObjectManager::Instance()->GetSmashableData());
    Frames(2);
    EXPECT_EQ(crate->GetHealth(), 60);
    EXPECT_EQ(ShownLook(), "Broken1");
    // A stored 0 (the last object was destroyed) gives the full health back.
    Zandor::SetLong("smashable_health", 0);
    crate = container->SetSmashableTemplate(ObjectManager::Instance()->GetSmashableData());
    Frames(2);
    EXPECT_EQ(crate->GetHealth(), 100);
    EXPECT_EQ(Zandor::GetLong("smashable_health", -1), 100);
    EXPECT_EQ(ShownLook(), "Intact");
}

}  // namespace
}  // namespace BonkTest
