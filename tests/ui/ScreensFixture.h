#pragma once
// The screen tests' fixture: GameplayFixture's headless game (the real main scene, fake clock, fixed step)
// plus the UI statics reset between cases and a few player-like helpers: find an active object by name,
// tap it through the event system once it can be tapped, and tune the settings record the scene runs on.
#include <functional>
#include <string>
#include <vector>

#include "core/Zandor.h"
#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "core/ui/ScreenManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/UITestDriver.h"
#include "game/screens/GameScreens.h"
#include "game_settings/GameSettings.h"
#include "tests/gameplay/GameplayFixture.h"
#include "ui/EarningsButtons.h"
#include "ui/InterstitialManager.h"
#include "ui/StartScreen.h"
#include "ui/UpgradeButton.h"

namespace BonkTest {

/// Base fixture for the game's screens and popups.
class ScreensFixture : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        ResetUiStatics();
        ZDCore::DefaultPopUps::Register();
        // Links the game opens are recorded, never handed to a browser.
        Engine::Application::SetOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        Engine::Application::SetOpenURLHandler({});
        GameplayFixture::TearDown();
        ResetUiStatics();
    }

    static void ResetUiStatics() {
        Engine::ScreenInfo::Reset();
        StartScreen::ResetForTests();
        UpgradeButton::ResetForTests();
        InterstitialManager::ResetForTests();
        EarningsButtons::SetRewardVideoAvailabilityForTests({});
    }

    /// Loads the main scene; `tune` may change the settings record before the first frame (the screens read
    /// it when they start).
    void LoadGame(const std::function<void(ZDGameSettings::GameSettings&)>& tune = {}) {
        LoadMainScene();
        if (tune) {
            auto settings = Zandor::GetGameSettings();
            ASSERT_NE(settings, nullptr);
            tune(*settings);
        }
    }

    /// The next run of the game on the same device: the quit order, the store read again from its file, the
    /// game's statics fresh and the engine systems installed on the new app.
    void NewRun() {
        Restart();
        ResetGameStatics();
        ResetUiStatics();
        m_systems = Engine::InstallUISystems(*m_app);
        Engine::PhysicsSystem::Install(*m_app);
    }

    /// The links opened (store pages, mail), in order.
    std::vector<std::string> opened;

    /// The gameplay block of the running settings record.
    static ZDGameSettings::GameplaySettings& Gameplay() { return *Zandor::GetGameSettings()->gameplaySettings; }

    /// First active object called `name` anywhere in the world, or nullptr.
    static Engine::GameObject* Find(const std::string& name) {
        for (Engine::GameObject* root : Engine::World::Current()->rootObjects()) {
            if (Engine::GameObject* found = FindUnder(*root, name)) return found;
        }
        return nullptr;
    }
    /// First active object called `name` in `root`'s subtree, or nullptr.
    static Engine::GameObject* FindUnder(Engine::GameObject& root, const std::string& name) {
        if (root.IsPendingDestroy() || !root.activeInHierarchy()) return nullptr;
        if (root.name() == name) return &root;
        for (Engine::Transform* child : root.transform().children()) {
            if (Engine::GameObject* found = FindUnder(child->gameObject(), name)) return found;
        }
        return nullptr;
    }
    /// True when a tap on the active object `name` would reach its control now.
    static bool Clickable(const std::string& name) {
        Engine::GameObject* object = Find(name);
        return object != nullptr && Engine::UITestDriver::IsClickable(*object);
    }
    /// Waits (up to `limit` frames) until `name` can be tapped, then taps it and runs the tap's frames.
    void TapWhenClickable(const std::string& name, int limit = 600) {
        ASSERT_LE(FramesUntil([&] { return Clickable(name); }, limit), limit) << name << " never became tappable";
        ASSERT_TRUE(Engine::UITestDriver::Click(*Find(name)));
        Frames(2);
    }
    /// The start screen on top of the stack, or nullptr.
    static StartScreen* CurrentStartScreen() {
        return dynamic_cast<StartScreen*>(ZDCore::ScreenManager::Instance()->GetCurrentScreen());
    }
    /// Runs frames until the start screen's start button can be tapped (the object's introduction is over).
    void WaitForStartScreen(int limit = 600) {
        Frames(1);  // the screen's first frame decides whether it introduces the object
        ASSERT_LE(FramesUntil([] { return CurrentStartScreen() != nullptr && Clickable(GameScreens::Names::START_BUTTON); }, limit),
                  limit);
        Frames(1);  // what came alive with the contents starts now
    }
};

}  // namespace BonkTest
