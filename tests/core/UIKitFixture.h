#pragma once
// The UI kit tests' fixture: StartUpFixture's headless App (temporary data folder, fake clock, kit
// statics emptied) plus the input, animation and UI systems, the default 720×1280 screen, the kit's
// popup templates, a fresh screen manager, and a record of the popup events. StartKit() runs start-up
// with a core UI configuration, as the game's main scene does, so the facade's popups and the back
// button work.
#include <functional>
#include <string>
#include <vector>

#include "core/CoreUIInterface.h"
#include "core/UIEvents.h"
#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "core/ui/Screen.h"
#include "core/ui/ScreenManager.h"
#include "engine/Resources.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITestDriver.h"
#include "tests/core/StartUpFixture.h"

namespace BonkTest {

/// Calls a function from its Update (to act in the middle of a frame, as UI code does).
class CallInUpdate final : public Engine::Component {
public:
    /// Called (then cleared) in the next Update.
    std::function<void()> once;
    /// Runs `once`.
    void Update() override {
        if (auto f = std::move(once)) {
            once = nullptr;
            f();
        }
    }
};

/// Base fixture for the screen, popup and animation tests.
class UIKitFixture : public StartUpFixture {
protected:
    void SetUp() override {
        StartUpFixture::SetUp();
        Engine::ScreenInfo::Reset();
        m_systems = Engine::InstallUISystems(*m_app);
        ZDCore::ScreenManager::ResetForTests();
        ZDCore::DefaultPopUps::Register();
        ZDCore::UIEvents::PopUpShown.Subscribe(this, [this](int n) { m_shownCounts.push_back(n); });
        ZDCore::UIEvents::PopUpClosed.Subscribe(this, [this](int n) { m_closedCounts.push_back(n); });
    }
    void TearDown() override {
        StartUpFixture::TearDown();  // the world goes first: popups still open raise PopUpClosed into this fixture
        ZDCore::ScreenManager::ResetForTests();
        Engine::ScreenInfo::Reset();
    }

    /// A root canvas with a scaler for the 720×1280 reference layout.
    Engine::Canvas* MakeRootCanvas(const std::string& name = "UI") {
        Engine::GameObject* o = Engine::GameObject::CreateWith<Engine::RectTransform>(name, nullptr);
        auto* canvas = o->AddComponent<Engine::Canvas>();
        o->AddComponent<Engine::CanvasScaler>()->SetReferenceResolution({720.f, 1280.f});
        return canvas;
    }

    /// A UI rect under `parent` with the given anchors, position and size delta.
    static Engine::RectTransform* MakeRect(const std::string& name, Engine::Transform& parent,
                                           Engine::Vector2 anchorMin, Engine::Vector2 anchorMax,
                                           Engine::Vector2 sizeDelta, Engine::Vector2 position = {}) {
        return ZDCore::DefaultPopUps::CreateRect(name, parent, anchorMin, anchorMax, position, sizeDelta);
    }

    /// Runs start-up with a core UI configuration whose canvas is `canvas`; answers the configuration.
    ZDCore::CoreUIInterface* StartKit(Engine::Canvas* canvas) {
        Engine::World& world = m_app->world();
        world.BeginBuild();
        Engine::GameObject* root = Engine::GameObject::Create("Bootstrap");
        auto* saveData = root->AddComponent<TestSaveDataInterface>();
        auto* coreUI = root->AddComponent<ZDCore::CoreUIInterface>();
        coreUI->SetCanvas(canvas);
        ZDCore::Bootstrap::Configuration config;
        config.saveDataInterface = saveData;
        config.coreUIInterface = coreUI;
        m_bootstrap = root->AddComponent<ZDCore::Bootstrap>(std::move(config));
        world.EndBuild();
        return coreUI;
    }

    /// Runs frames until `done` holds or `limit` frames ran; answers the frames run (limit + 1 when it
    /// never held).
    int FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (done()) return i;
        }
        return limit + 1;
    }

    /// Queues a press of the device's back button and runs its frame.
    void PressBack() {
        Engine::Input::QueueEvent({Engine::PointerEvent::Type::BackButton, {}});
        Frames(1);
    }

    /// Taps the object's centre through the event system and runs the tap's two frames.
    void Tap(const Engine::GameObject& object) {
        ASSERT_TRUE(Engine::UITestDriver::Click(object)) << object.name() << " has no on-screen rect";
        Frames(2);
    }

    Engine::UISystems m_systems;
    ZDCore::Bootstrap* m_bootstrap = nullptr;
    std::vector<int> m_shownCounts;   // PopUpShown arguments, in order
    std::vector<int> m_closedCounts;  // PopUpClosed arguments, in order
};

}  // namespace BonkTest
