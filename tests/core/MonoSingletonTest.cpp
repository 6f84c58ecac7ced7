// Single-instance components: the first comes alive and stays, later ones remove themselves, Instance()
// finds or makes one, Init runs once, quitting clears the record.
#include "core/MonoSingleton.h"

#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace {

// Counts its Init calls in a static member, which can be read without holding an instance and sums
// the calls of every probe made during a test.
class GameManagerProbe final : public ZDCore::MonoSingleton<GameManagerProbe> {
public:
    static inline int inits = 0;
    void Init() override { ++inits; }
};

class MonoSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record of the instance and the counter are both static, so they outlive a test;
        // without this reset a probe from one test could count as the first in the next.
        GameManagerProbe::ResetForTests();
        GameManagerProbe::inits = 0;
    }
    void TearDown() override { GameManagerProbe::ResetForTests(); }
    Engine::App m_app;
};

TEST_F(MonoSingletonTest, TheFirstInstanceStaysAndLaterOnesRemoveThemselves) {
    Engine::GameObject* a = Engine::GameObject::Create("A");
    auto* first = a->AddComponent<GameManagerProbe>();
    Engine::GameObject* b = Engine::GameObject::Create("B");
    // The second component arrives while the first is recorded, so it is marked for destruction
    // and its Init never runs: inits stays at 1.
    auto* second = b->AddComponent<GameManagerProbe>();
    EXPECT_TRUE(second->IsPendingDestroy());
    EXPECT_FALSE(b->IsPendingDestroy());  // only the component goes
    EXPECT_EQ(GameManagerProbe::Instance(), first);
    EXPECT_FALSE(GameManagerProbe::IsTemporaryInstance());
    EXPECT_EQ(GameManagerProbe::inits, 1);
    EXPECT_EQ(a->sceneHandle(), Engine::SURVIVING_SCENE_HANDLE);
}

TEST_F(MonoSingletonTest, InstanceFindsOrCreatesOneAndInitialisesItOnce) {
    auto* made = GameManagerProbe::Instance();
    ASSERT_NE(made, nullptr);
    // No probe was added beforehand, so Instance() has to build an object itself, names it after
    // the class and flags the result as temporary.
    EXPECT_TRUE(GameManagerProbe::IsTemporaryInstance());
    EXPECT_EQ(made->gameObject().name(), "GameManagerProbe");
    EXPECT_EQ(GameManagerProbe::Instance(), made);
    EXPECT_EQ(GameManagerProbe::inits, 1);
    m_app.Shutdown();  // quitting clears the record
    EXPECT_FALSE(GameManagerProbe::HasInstance());
}

}  // namespace
