#pragma once
// A headless world for start-up tests, on top of KitFixture's temporary data folder and fake clock: a
// fresh App, the locator and the static hubs emptied, the platform stand-ins back to a fresh install.
// BuildMainScene() builds a scene the way the game's main scene does: a start-up object with its
// save-data configuration, and the game's objects switched off, listed in the execution order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdEvents.h"
#include "ads/AdsCheckCanShow.h"
#include "ads/AdsProviderBase.h"
#include "core/AppDelegateLoudspeaker.h"
#include "core/Bootstrap.h"
#include "core/BucketBase.h"
#include "core/CoreEvents.h"
#include "core/DeviceSettings.h"
#include "core/SaveDataInterface.h"
#include "core/UIEvents.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsScriptable.h"
#include "core/Umbrella.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/web/InProcessTransport.h"
#include "platform/AdMediation.h"
#include "platform/DeviceLocation.h"
#include "platform/LocalNotifications.h"
#include "platform/NetworkSettings.h"
#include "platform/Permissions.h"
#include "tests/core/KitFixture.h"
#include "tests/core/KitStatics.h"

namespace BonkTest {

/// A project bucket for tests: "BUCKET_TEST" with the keys "test_int", "test_list", "test_flag".
class TestProjectBucket final : public ZDCore::BucketBase {
public:
    void AddKeys(ZDCore::KeyBucketDict& d) override { RegisterKeys(d, {"test_int", "test_list", "test_flag"}); }
    std::string GetBucketKey() const override { return "BUCKET_TEST"; }
};

/// The save-data configuration of the test scene; `extraKeys` lets a test register a key twice.
class TestSaveDataInterface final : public ZDCore::SaveDataInterface {
public:
    std::vector<std::string> extraKeys;
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZDCore::BucketBase>>& out) override {
        out.push_back(std::make_unique<TestProjectBucket>());
        if (!extraKeys.empty()) out.push_back(std::make_unique<KeysBucket>(extraKeys));
    }

private:
    class KeysBucket final : public ZDCore::BucketBase {
    public:
        explicit KeysBucket(std::vector<std::string> keys) : m_keys(std::move(keys)) {}
        void AddKeys(ZDCore::KeyBucketDict& d) override {
            for (const auto& k : m_keys) d.Add(k, this);
        }
        std::string GetBucketKey() const override { return "BUCKET_EXTRA"; }

    private:
        std::vector<std::string> m_keys;
    };
};

/// Runs a callback when it comes alive (Awake), to observe what a game component sees at that moment.
class AwakeProbe final : public Engine::Component {
public:
    std::function<void()> onAwake;
    void Awake() override {
        if (onAwake) onAwake();
    }
};

/// Base fixture for start-up tests.
class StartUpFixture : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        ResetKitStatics();
        ResetPlatform();
        Engine::WebRequests::SetTransport(m_network);  // the backend client's start-up never leaves the process
        m_app = std::make_unique<Engine::App>();
    }
    void TearDown() override {
        m_app.reset();
        ResetKitStatics();
        ResetPlatform();
        Platform::DeviceLocation::SetLocaleOverride("");
        Engine::WebRequests::SetTransport(nullptr);
        KitFixture::TearDown();
    }
    /// Empties the locator and the static event hubs.
    static void ResetKitStatics() { BonkTest::ResetKitStatics(); }
    /// The platform stand-ins as on a fresh install (British English, online, nothing granted).
    static void ResetPlatform() { BonkTest::ResetPlatform(); }

    /// The simulated ad network from now on fills no rewarded video (loads in flight included).
    static void NoRewardedVideos() {
        Platform::AdNetworkScript script = Platform::AdMediation::Agent().Script();
        script.rewarded.fillRate = 0.f;
        Platform::AdMediation::Agent().SetScript(script);
    }

    /// What BuildMainScene made.
    struct MainScene {
        Engine::GameObject* root = nullptr;
        ZDCore::Bootstrap* bootstrap = nullptr;
        TestSaveDataInterface* saveData = nullptr;
        std::vector<Engine::GameObject*> gameObjects;  // switched off, in the execution order
        ZDCore::Bootstrap::Configuration config;        // `configure` may set the services' hooks
    };

    /// Builds the start-up object and `gameObjectCount` switched-off game objects (each with an
    /// AwakeProbe) inside one build, so everything comes alive together at its end as in a scene load.
    /// `configure` may adjust the configuration components before they come alive.
    MainScene BuildMainScene(int gameObjectCount = 1, const std::function<void(MainScene&)>& configure = {}) {
        MainScene scene;
        Engine::World& world = m_app->world();
        world.BeginBuild();
        scene.root = Engine::GameObject::Create("Bootstrap");
        scene.saveData = scene.root->AddComponent<TestSaveDataInterface>();
        for (int i = 0; i < gameObjectCount; ++i) {
            Engine::GameObject* o = Engine::GameObject::Create("Game" + std::to_string(i));
            o->AddComponent<AwakeProbe>();
            o->SetActive(false);
            scene.gameObjects.push_back(o);
        }
        if (configure) configure(scene);
        ZDCore::Bootstrap::Configuration config = scene.config;
        config.saveDataInterface = scene.saveData;
        config.sceneExecutionOrder = scene.gameObjects;
        scene.bootstrap = scene.root->AddComponent<ZDCore::Bootstrap>(std::move(config));
        world.EndBuild();
        return scene;
    }

    /// Runs start-up with a `SaveData` configuration component (the save store's buckets) and `settings` as
    /// the shipped settings record.
    template <class SaveData>
    void StartKitWithSettings(std::shared_ptr<ZDGameSettings::GameSettings> settings) {
        Engine::World& world = m_app->world();
        world.BeginBuild();
        Engine::GameObject* root = Engine::GameObject::Create("Bootstrap");
        auto* saveData = root->AddComponent<SaveData>();
        auto* gameSettings = root->AddComponent<ZDGameSettings::GameSettingsInterface>(
            ZDGameSettings::GameSettingsScriptable::FromRecord(std::move(settings)));
        ZDCore::Bootstrap::Configuration config;
        config.saveDataInterface = saveData;
        config.gameSettingsInterface = gameSettings;
        root->AddComponent<ZDCore::Bootstrap>(std::move(config));
        world.EndBuild();
    }

    /// The "network" of the start-up tests: requests wait here until a test answers them.
    std::shared_ptr<Engine::InProcessTransport> m_network = std::make_shared<Engine::InProcessTransport>();

    /// Runs `n` frames of 1/60 s.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) m_app->Frame(1.f / 60.f);
    }

    /// Ends this world (quit order, teardown) and starts a fresh App, as a new run of the game would
    /// (the device's platform state stays).
    void Restart() {
        m_app->Shutdown();
        m_app.reset();
        ResetKitStatics();
        ReloadPreferences();
        m_app = std::make_unique<Engine::App>();
    }

    std::unique_ptr<Engine::App> m_app;
};

}  // namespace BonkTest
