// Window and OS events as the engine sees them (no window needed: events are fed to the router the SDL
// pump uses): pointer conversion, first-finger rule, focus → pause/resume, close → quit, resize,
// back key, low memory. Also the headless piece: the null renderer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/WindowEvents.h"
#include "engine/ui/ScreenInfo.h"
#include "tests/engine/TempFolder.h"

namespace {
using namespace Engine;
using T = WindowEvent::Type;

struct AppEvents : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnLowMemory() override { seen.push_back("low memory"); }
};

class RenderWindowEventsTest : public ::testing::Test {
protected:
    RenderWindowEventsTest() {
        Input::Reset();
        router.SetSize(360, 640, 720, 1280);  // a high-DPI window: two pixels per point
        events = GameObject::Create("Listener")->AddComponent<AppEvents>();
    }
    ~RenderWindowEventsTest() override {
        Input::Reset();
        ScreenInfo::Reset();
    }
    void Send(T type, float x = 0.f, float y = 0.f, int64_t finger = 0) {
        WindowEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.fingerId = finger;
        router.Handle(e);
    }
    /// Applies the queued batch the way the input slot does and answers what arrived.
    const std::vector<PointerEvent>& NextFrame() {
        Input::BeginFrame();
        return Input::eventsThisFrame();
    }

    App app;
    WindowEventRouter router;
    AppEvents* events = nullptr;
};

TEST_F(RenderWindowEventsTest, MouseAndFirstFingerBecomeThePrimaryPointerInPixelsFromTheBottom) {
    EXPECT_EQ(ScreenInfo::width(), 720);
    EXPECT_EQ(ScreenInfo::height(), 1280);

    Send(T::MouseDown, 10.f, 20.f);
    NextFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{20.f, 1240.f}));
    Send(T::FingerDown, 0.5f, 0.5f, 7);  // ignored while the mouse holds the pointer
    Send(T::MouseUp, 100.f, 600.f);
    const auto& up = NextFrame();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, PointerEvent::Type::Up);
    EXPECT_EQ(up[0].position, (Vector2{200.f, 80.f}));

    Send(T::FingerDown, 0.5f, 0.25f, 1);
    Send(T::FingerDown, 0.9f, 0.9f, 2);  // a second finger is not the pointer
    Send(T::FingerMove, 0.9f, 0.8f, 2);
    Send(T::FingerUp, 0.9f, 0.8f, 2);
    Send(T::MouseDown, 5.f, 5.f);        // nor is the mouse while a finger is down
    Send(T::FingerMove, 0.25f, 0.5f, 1);
    const auto& touch = NextFrame();
    ASSERT_EQ(touch.size(), 2u);
    EXPECT_EQ(touch[0].type, PointerEvent::Type::Down);
    EXPECT_EQ(touch[0].position, (Vector2{360.f, 960.f}));
    EXPECT_EQ(touch[1].type, PointerEvent::Type::Move);
    EXPECT_EQ(touch[1].position, (Vector2{180.f, 640.f}));
    Send(T::FingerUp, 0.25f, 0.5f, 1);
    NextFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(router.pointerHeld());
}

TEST_F(RenderWindowEventsTest, FocusPausesAndResumesTheAppAndReleasesAHeldPointer) {
    Send(T::FingerDown, 0.5f, 0.5f, 3);
    NextFrame();
    Send(T::FocusLost);
    EXPECT_TRUE(app.paused());
    const auto& released = NextFrame();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].type, PointerEvent::Type::Up);
    Send(T::FingerUp, 0.5f, 0.5f, 3);  // the late release is not a second one
    EXPECT_TRUE(NextFrame().empty());
    Send(T::FocusGained);
    EXPECT_FALSE(app.paused());
    EXPECT_EQ(events->seen, (std::vector<std::string>{"pause", "resume"}));

    // While something asks to keep running in the background (a promotion video), focus loss does not
    // pause; a focus loss that did pause is still resumed when focus returns after the ask.
    Send(T::FocusLost);
    EXPECT_TRUE(app.paused());
    Application::SetRunInBackground(true);
    Send(T::FocusGained);
    EXPECT_FALSE(app.paused());
    Send(T::FocusLost);
    EXPECT_FALSE(app.paused());
    Send(T::FocusGained);
    Application::SetRunInBackground(false);

    // With focus pausing switched off (a desktop convenience), only the app going to the background pauses.
    router.pauseOnFocusLoss = false;
    Send(T::FocusLost);
    EXPECT_FALSE(app.paused());
    Send(T::EnterBackground);
    EXPECT_TRUE(app.paused());
    Send(T::EnterForeground);
    EXPECT_FALSE(app.paused());
}

TEST_F(RenderWindowEventsTest, CloseQuitsResizeUpdatesTheScreenAndKeysReachTheGame) {
    router.SetSafeAreaInsets(0.f, 0.f, 80.f, 40.f);  // a notch on top, a gesture bar below
    EXPECT_EQ(ScreenInfo::safeArea(), Rect(0.f, 40.f, 720.f, 1160.f));
    WindowEvent resize;
    resize.type = T::Resized;
    resize.width = 500;
    resize.height = 800;
    resize.pixelWidth = 1000;
    resize.pixelHeight = 1600;
    router.Handle(resize);
    EXPECT_EQ(ScreenInfo::size(), (Vector2{1000.f, 1600.f}));
    EXPECT_EQ(ScreenInfo::safeArea(), Rect(0.f, 40.f, 1000.f, 1480.f)) << "insets follow the new size";
    Send(T::MouseDown, 250.f, 400.f);
    NextFrame();
    EXPECT_EQ(Input::pointerPosition(), (Vector2{500.f, 800.f}));

    Send(T::BackKey);
    NextFrame();
    EXPECT_TRUE(Input::GetBackButtonDown());

    int shots = 0;
    router.onScreenshot = [&] { ++shots; };
    Send(T::ScreenshotKey);
    EXPECT_EQ(shots, 1);

    Send(T::LowMemory);
    app.Frame(1.f / 60.f);
    EXPECT_EQ(events->seen, (std::vector<std::string>{"low memory"}));

    EXPECT_FALSE(app.quitRequested());
    Send(T::CloseRequested);
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.RunFrames(5), 0);
}

TEST(RenderNullTest, NullRendererCountsFramesAndHasNoScreenshot) {
    BonkTest::TempFolder folder("bonk-null");
    App app;
    auto* renderer = static_cast<NullRenderer*>(app.AddSystem(std::make_unique<NullRenderer>()));
    EXPECT_EQ(Renderer::Current(), renderer);
    EXPECT_TRUE(renderer->headless());
    app.RunFrames(4);
    EXPECT_EQ(renderer->framesRendered(), 4);
    const auto path = folder.Path() / "shot.png";
    EXPECT_FALSE(Renderer::SaveScreenshot(path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
