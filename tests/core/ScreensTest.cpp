// The screen stack: push, replace, replace at a level, pop; hiding, showing and destroying at the swap;
// sibling order for screens pushed behind; templates that cannot make a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/UIKitFixture.h"

namespace {

using BonkTest::UIKitFixture;
using ZDCore::Screen;
using ZDCore::ScreenManager;

// Runs the screen manager on a root canvas and checks the stack, the object tree and the lifetimes
// of screens after each operation. SetUp registers five templates, each giving its root a Screen
// with the id from its path, so tests push by number and compare the stack as a list of ids. The
// manager comes from a shared Instance(), so SetUp hands it the new canvas before a test pushes
// anything. Removal has two phases the tests rely on: a removed screen is flagged at once, and its
// weak reference dies after the next frame.
std::string PathOf(int id) { return "Tests/Screens/Screen" + std::to_string(id); }

class ScreensTest : public UIKitFixture {
protected:
    void SetUp() override {
        UIKitFixture::SetUp();
        m_canvas = MakeRootCanvas();
        m_manager = ScreenManager::Instance();
        m_manager->SetRootCanvas(m_canvas);
        // The lambda outlives the loop, so it captures id by value; a reference would dangle by
        // the time a screen is made.
        for (int id = 1; id <= 5; ++id)
            Engine::Resources::Register(PathOf(id), [id](Engine::GameObject& root) { root.AddComponent<Screen>(id); });
    }

    // Bottom of the stack first: pushing 1 and then 2 gives {1, 2}.
    std::vector<int> StackIds() const {
        std::vector<int> ids;
        for (Screen* s : m_manager->GetScreenStack()) ids.push_back(s->GetScreenID());
        return ids;
    }

    Engine::Canvas* m_canvas = nullptr;
    ScreenManager* m_manager = nullptr;
};

TEST_F(ScreensTest, ReplacingTheStartScreenLeavesOneScreenAndDestroysTheOldOneAtTheSwap) {
    Screen* start = m_manager->PushScreen(PathOf(1));
    ASSERT_NE(start, nullptr);
    Frames(1);
    // The raw pointer dangles once the frame has destroyed the screen; the weak reference can
    // still be asked.
    Engine::WeakRef<Screen> old(start);

    Screen* game = m_manager->ReplaceScreen(PathOf(2));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m_manager->GetScreenStackCount(), 1);
    EXPECT_EQ(m_manager->GetCurrentScreen(), game);
    EXPECT_EQ(game->GetScreenID(), 2);
    EXPECT_EQ(game->transform().parent(), &m_canvas->transform());
    // Stops the test before the next line dereferences a dead reference.
    ASSERT_TRUE(old.IsAlive());
    EXPECT_TRUE(old->IsPendingDestroy()) << "the swap destroys the replaced screen";
    Frames(1);
    EXPECT_FALSE(old.IsAlive());
    EXPECT_TRUE(game->gameObject().activeInHierarchy());
}

TEST_F(ScreensTest, PushHidesThePreviousScreenAndPopBringsItBack) {
    Screen* first = m_manager->PushScreen(PathOf(1));
    Screen* second = m_manager->PushScreen(PathOf(2));
    EXPECT_EQ(StackIds(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_TRUE(second->gameObject().activeSelf());

    Engine::WeakRef<Screen> popped(second);
    m_manager->PopScreen();
    EXPECT_EQ(StackIds(), (std::vector<int>{1}));
    EXPECT_EQ(m_manager->GetCurrentScreen(), first);
    EXPECT_TRUE(first->gameObject().activeSelf()) << "the uncovered screen is shown again";
    Frames(1);
    EXPECT_FALSE(popped.IsAlive());

    m_manager->PopScreen();
    EXPECT_EQ(m_manager->GetCurrentScreen(), nullptr);
    m_manager->PopScreen();  // a caller error: logged, nothing happens
    EXPECT_EQ(m_manager->GetScreenStackCount(), 0);
}

TEST_F(ScreensTest, ScreensPushedBehindTakeThePreviousTopsSiblingPosition) {
    Screen* front = m_manager->PushScreen(PathOf(1));
    // Being behind concerns only the sibling order. The new screen is still the top of the stack,
    // so it becomes the current one.
    Screen* behind = m_manager->PushScreen(PathOf(2), true);
    EXPECT_LT(behind->transform().GetSiblingIndex(), front->transform().GetSiblingIndex());
    EXPECT_EQ(m_manager->GetCurrentScreen(), behind);

    Screen* plain = m_manager->PushScreen(PathOf(3));
    EXPECT_GT(plain->transform().GetSiblingIndex(), front->transform().GetSiblingIndex());
    // Read before the replace, because `plain` is on its way to destruction afterwards.
    const int plainIndex = plain->transform().GetSiblingIndex();
    Screen* replacement = m_manager->ReplaceScreen(PathOf(4), true);
    EXPECT_EQ(replacement->transform().GetSiblingIndex(), plainIndex);
}

TEST_F(ScreensTest, ReplacingAtAStackLevelKeepsTheScreensBelowIt) {
    struct Case {
        int level;
        std::vector<int> stack;
    };
    // The level is the number of screens kept from the bottom. With {1, 2, 3} on the stack, level
    // 1 keeps screen 1 and gives {1, 5}; level 3 keeps all three and acts like a push.
    for (const Case& c : {Case{0, {5}}, Case{1, {1, 5}}, Case{2, {1, 2, 5}}, Case{3, {1, 2, 3, 5}}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        std::vector<Engine::WeakRef<Screen>> made;
        for (int id = 1; id <= 3; ++id) made.emplace_back(m_manager->PushScreen(PathOf(id)));
        Screen* added = m_manager->ReplaceScreenAtStackLevel(PathOf(5), c.level);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(StackIds(), c.stack);
        EXPECT_EQ(m_manager->GetCurrentScreen(), added);
        // Index i is the screen's own level, so at level 1 the screens 2 and 3 are pending and
        // screen 1 is not.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(made[i]->IsPendingDestroy(), i >= c.level) << "screen " << i + 1;
        Frames(1);
        // Leaves a single screen whatever the level kept, so one pop empties the stack for the
        // next case.
        m_manager->ReplaceAllScreens(PathOf(4));
        m_manager->PopScreen();
        Frames(1);
        ASSERT_EQ(m_manager->GetScreenStackCount(), 0);
    }
}

TEST_F(ScreensTest, TemplatesThatCannotMakeAScreenChangeNothing) {
    // This template loads but adds no Screen, while "Missing" is not registered at all; the two
    // fail at different points.
    Engine::Resources::Register("Tests/Screens/NoScreen", [](Engine::GameObject&) {});
    Screen* start = m_manager->PushScreen(PathOf(1));
    for (const char* path : {"Tests/Screens/Missing", "Tests/Screens/NoScreen"}) {
        SCOPED_TRACE(path);
        // Counted with the start screen present and compared after a frame, since copies are
        // destroyed with a delay.
        const int objects = m_app->world().objectCount();
        EXPECT_EQ(m_manager->PushScreen(path), nullptr);
        EXPECT_EQ(m_manager->ReplaceScreen(path), nullptr);
        EXPECT_EQ(m_manager->ReplaceAllScreens(path), nullptr);
        Frames(1);
        EXPECT_EQ(m_app->world().objectCount(), objects) << "a copy without a Screen is destroyed";
        EXPECT_EQ(StackIds(), (std::vector<int>{1}));
        EXPECT_TRUE(start->gameObject().activeSelf());
        EXPECT_FALSE(start->IsPendingDestroy());
    }
}

TEST_F(ScreensTest, BackAndBackdropButtonsPopTheTopScreen) {
    m_manager->PushScreen(PathOf(1));
    // The handler is called directly on the new top screen, so no button or input event is
    // involved.
    m_manager->PushScreen(PathOf(2))->OnBackPressed();
    EXPECT_EQ(StackIds(), (std::vector<int>{1}));
    m_manager->PushScreen(PathOf(3))->OnBlackClicked();
    EXPECT_EQ(StackIds(), (std::vector<int>{1}));
}

TEST_F(ScreensTest, CanvasResolutionsFollowTheScalerAndTheScreen) {
    Engine::ScreenInfo::SetSize(1440, 2560);
    EXPECT_EQ(m_manager->GetCanvasRefResolution(), (Engine::Vector2{720.f, 1280.f}));
    EXPECT_EQ(m_manager->GetCanvasResolution(), (Engine::Vector2{720.f, 1280.f}));
    Engine::ScreenInfo::SetSize(1440, 3200);  // taller phone, width-matched: more canvas height
    // The width fixes the scale at 1440 / 720 = 2, so the height is 3200 / 2 = 1600. The reference
    // resolution does not depend on the screen and stays as it was.
    EXPECT_EQ(m_manager->GetCanvasResolution(), (Engine::Vector2{720.f, 1600.f}));
    EXPECT_EQ(m_manager->GetCanvasRefResolution(), (Engine::Vector2{720.f, 1280.f}));
}

}  // namespace
