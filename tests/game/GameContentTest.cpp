// The game's content: a template for every client id of the shipped settings, each built the way the
// gameplay code expects, and the main scene's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/ui/UIAnimator.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "gameplay/Character.h"
#include "gameplay/Crane.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/Floop.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/SmashablePiece.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

// Instantiates the game's templates and checks that the copies carry the components, child objects
// and animation states that the gameplay code looks up. Make loads a template by path and returns
// a copy, or null after a recorded failure. The two tests of shipped objects start the kit with
// the shipped settings, take the template paths from an ObjectManager's records and inspect one
// copy after another. The clip test steps an animator to reach the drop clips, and the last test
// loads the main scene and runs a few frames before it searches the world.
class GameContentTest : public GameplayFixture {
protected:
    /// A copy of the template at `path`, or a failed assertion.
    Engine::GameObject* Make(const std::string& path) {
        const Engine::Template* tmpl = Engine::Resources::Load(path);
        // This expectation is not fatal, because a fatal one needs a function that returns void.
        // The helper therefore returns null for a missing template, and callers assert on the
        // result before they use it.
        EXPECT_NE(tmpl, nullptr) << path;
        return tmpl ? Engine::Instantiate(tmpl) : nullptr;
    }
};

TEST_F(GameContentTest, EveryShippedObjectHasASmashableTemplate) {
    StartKit(ShippedSettings());
    ObjectManager* objects = MakeObjectManager();
    auto ids = ShippedSettings()->smashableSettings->SortedSmashables();
    // The shipped settings hold sixteen smashables, so adding or removing one there means changing
    // this number too.
    ASSERT_EQ(ids.size(), 16u);
    ASSERT_EQ(objects->GetSmashables().size(), ids.size()) << "a record for every client id";
    std::vector<std::string> paths;
    // Goes from the settings entry to its record by client id, and from there to the template
    // path. The size assertion above ends the test first when the numbers of ids and records
    // differ.
    for (const auto& entry : ids) paths.push_back(objects->GetDataFromClientID(entry->smashableClientID)->objectTemplate);
    // The chest is added by its own path constant, so it has to meet the same requirements as the
    // objects from the settings.
    paths.push_back(GameContent::CHEST);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Engine::GameObject* object = Make(path);
        ASSERT_NE(object, nullptr);
        auto* smashable = object->GetComponent<Smashable>();
        ASSERT_NE(smashable, nullptr);
        ASSERT_NE(object->GetComponent<Engine::Rigidbody>(), nullptr);
        EXPECT_FALSE(object->GetComponents<Engine::BoxCollider>().empty());
        auto* looks = object->GetComponent<ZDCore::UIAnimator>();
        ASSERT_NE(looks, nullptr);
        // Each look must exist twice under the same name: as a state of the UIAnimator and as a
        // child of the object. Renaming one of the two fails here.
        for (const char* look : {"Intact", "Broken1", "Broken2"}) {
            EXPECT_TRUE(looks->HasAnimationStateWithName(look)) << look;
            EXPECT_NE(object->transform().Find(look), nullptr) << look;
        }
        // The pieces are expected here although they are still inactive, so GetPieces has to reach
        // inactive objects as well.
        const auto pieces = smashable->GetPieces();
        EXPECT_GE(pieces.size(), 8u);
        EXPECT_LE(pieces.size(), 30u);
        for (SmashablePiece* piece : pieces) {
            EXPECT_NE(piece->body(), nullptr);
            EXPECT_NE(piece->GetComponent<Engine::BoxCollider>(), nullptr);
            EXPECT_FALSE(piece->gameObject().activeInHierarchy()) << "pieces wait in the shattered set";
        }
        Engine::Destroy(object);
    }
}

TEST_F(GameContentTest, EveryShippedDroppableHasACharacterAndARagdoll) {
    StartKit(ShippedSettings());
    ObjectManager* objects = MakeObjectManager();
    ASSERT_EQ(objects->GetDroppables().size(), 5u);
    for (const auto& record : objects->GetDroppables()) {
        SCOPED_TRACE(record->clientID);
        Engine::GameObject* object = Make(record->objectTemplate);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->GetComponent<Character>(), nullptr);
        EXPECT_NE(object->GetComponent<Engine::CapsuleCollider>(), nullptr);
        auto* animator = object->GetComponent<Engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // Sizes run from 0 to 3 and each gives an idle, a drop and an elbow state, which makes
        // twelve lookups on the one animator of each character.
        for (int size = 0; size < 4; ++size) {
            const auto names = Character::AnimationsForSize(size);
            for (const std::string& state : {names.idle, names.drop, names.elbow}) EXPECT_TRUE(animator->HasState(state)) << state;
        }
        // The ragdoll named after the character: eleven capsules, ten joints, the kick on its hips.
        const std::string ragdollPath = "Prefabs/Ragdolls/" + record->objectTemplate.substr(record->objectTemplate.rfind('/') + 1);
        // The path reuses the last segment of the character's path: Prefabs/Droppables/Stuntman
        // leads to Prefabs/Ragdolls/Stuntman. Renaming one template without the other makes this
        // load fail.
        Engine::GameObject* ragdoll = Make(ragdollPath);
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(ragdoll->GetComponentsInChildren<Engine::CapsuleCollider>().size(), 11u);
        // Eleven bodies linked without a loop need ten joints, one fewer than the bodies, so a
        // lost joint would leave a part of the ragdoll loose.
        EXPECT_EQ(ragdoll->GetComponentsInChildren<Engine::CharacterJoint>().size(), 10u);
        auto* floop = ragdoll->GetComponent<Floop>();
        ASSERT_NE(floop, nullptr);
        EXPECT_NE(floop->GetHips(), nullptr);
        Engine::Destroy(object);
        Engine::Destroy(ragdoll);
    }
}

TEST_F(GameContentTest, TheDropClipsReleaseTheCharacter) {
    Engine::GameObject* object = Make("Prefabs/Droppables/Stuntman");
    ASSERT_NE(object, nullptr);
    auto* animator = object->GetComponent<Engine::Animator>();
    for (int size = 0; size < 4; ++size) {
        const auto names = Character::AnimationsForSize(size);
        animator->Play(names.drop);
        // Runs the animator once without moving time on, so that the state just asked for is in
        // effect when the current clip is read.
        animator->Advance(0.f);
        const Engine::AnimationClip* clip = animator->GetCurrentClip();
        ASSERT_NE(clip, nullptr) << names.drop;
        // Exactly one event is wanted, so that the clip calls DropCharacter once in a pass. The
        // check is fatal because the first event is read right after it.
        ASSERT_EQ(clip->events().size(), 1u) << names.drop;
        EXPECT_EQ(clip->events()[0].functionName, "DropCharacter");
        // The release must come strictly before the end of the clip; an event placed on the last
        // moment fails.
        EXPECT_LT(clip->events()[0].time, clip->length());
        animator->Play(names.elbow);
        animator->Advance(0.f);
        EXPECT_TRUE(animator->GetCurrentClip()->events().empty()) << "the elbow drop is released when it ends";
    }
}

TEST_F(GameContentTest, TheMainSceneHasItsObjectsAndSwitchesTheGameOnAtStartUp) {
    EXPECT_TRUE(Engine::SceneManager::HasScene(GameContent::MAIN_SCENE));
    EXPECT_TRUE(Engine::SceneManager::HasScene(GameContent::ENVIRONMENT_SCENE));
    // Checks the listed templates before the scene is loaded, so a missing one is reported by its
    // path rather than by a later symptom.
    for (const std::string& path : GameContent::TemplatePaths()) EXPECT_TRUE(Engine::Resources::Exists(path)) << path;

    LoadMainScene();
    EXPECT_NE(Engine::World::Current()->Find("World"), nullptr) << "switched on by start-up's last step";
    EXPECT_NE(Engine::Camera::main(), nullptr);
    Engine::GameObject* floor = Engine::World::Current()->FindWithTag("Floor");
    ASSERT_NE(floor, nullptr);
    // The collider may sit on a descendant of the tagged object, not just on the object itself.
    EXPECT_NE(floor->GetComponentInChildren<Engine::Collider>(), nullptr);
    Engine::GameObject* trigger = Engine::World::Current()->Find("World/RecordTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->GetComponent<Engine::BoxCollider>()->isTrigger());
    // The crane, the filled containers and the environment scene are looked up after these frames,
    // which give their set-up time to run.
    Frames(4);
    EXPECT_NE(Engine::FindObjectOfType<Crane>(), nullptr);
    EXPECT_EQ(Engine::FindObjectOfType<Crane>()->GetSectionCount(), 3);
    EXPECT_NE(Engine::FindObjectOfType<DroppableContainer>()->GetDroppable(), nullptr);
    EXPECT_NE(Engine::FindObjectOfType<SmashableContainer>()->GetSmashable(), nullptr);
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName(GameContent::ENVIRONMENT_SCENE).isLoaded) << "loaded additively";
    EXPECT_EQ(Zandor::GetGameSettings()->gameID, "quibblet");
}

}  // namespace
}  // namespace BonkTest
