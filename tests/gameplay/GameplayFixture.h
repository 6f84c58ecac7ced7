#pragma once
// The gameplay tests' fixture: UIKitFixture's headless App (temporary data folder, fake clock, in-process
// network, kit statics emptied, input/animation/UI systems, the kit's popups) plus the physics system, the
// game's content registered, a fixed random seed, and every gameplay static reset between cases. Frames run
// at the fixed 1/60 s step.
//
// Two ways in:
//  - LoadMainScene(): the game's real main scene (start-up with the shipped settings document, crane,
//    containers, managers, game manager);
//  - StartKit(settings): start-up only, with `settings` as the shipped record, for cases that place their
//    own objects (MakeObjectManager adds the game's records).
// EventLog records every gameplay event in order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Bootstrap.h"
#include "core/Zandor.h"
#include "core/ui/ScreenManager.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "platform/DeviceLocation.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UISystem.h"
#include "game/GameContent.h"
#include "game/GameContentParts.h"
#include "game/ProjectSaveDataInterface.h"
#include "game_settings/GameSettingsEvents.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsScriptable.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/Smashable.h"
#include "gameplay/UpgradeManager.h"
#include "tests/core/UIKitFixture.h"
#include "tests/gameplay/GameStatics.h"

namespace BonkTest {

/// Every gameplay event, in the order raised (SmashableHit with its arguments and the stored health seen).
class EventLog {
public:
    struct Hit {
        bool destroyed;
        Smashable* smashable;
        int64_t storedHealth;  ///< "smashable_health" as a subscriber reads it during the event
    };
    EventLog() {
        Watch(GameplayEvents::GameStarted, "GameStarted");
        Watch(GameplayEvents::SmashableHitAgain, "SmashableHitAgain");
        Watch(GameplayEvents::DroppableUpgraded, "DroppableUpgraded");
        Watch(GameplayEvents::RestartedGame, "RestartedGame");
        Watch(GameplayEvents::ActionReplayRecording, "ActionReplayRecording");
        Watch(GameplayEvents::ActionReplayFinished, "ActionReplayFinished");
        GameplayEvents::DropableCreated.Subscribe(this, [this](Engine::GameObject* o) {
            names.push_back("DropableCreated");
            created.push_back(o);
        });
        GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable* s) {
            names.push_back("SmashableHit");
            hits.push_back({destroyed, s, Zandor::GetLong("smashable_health", -999)});
        });
    }
    ~EventLog() {
        for (auto* e : m_plain) e->Unsubscribe(this);
        GameplayEvents::DropableCreated.Unsubscribe(this);
        GameplayEvents::SmashableHit.Unsubscribe(this);
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// How often `name` was raised.
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& s : names) n += s == name ? 1 : 0;
        return n;
    }

    std::vector<std::string> names;
    std::vector<Engine::GameObject*> created;
    std::vector<Hit> hits;

private:
    void Watch(ZDCore::Event<>& event, const char* name) {
        event.Subscribe(this, [this, name] { names.push_back(name); });
        m_plain.push_back(&event);
    }
    std::vector<ZDCore::Event<>*> m_plain;
};

/// One sound request seen by GameSounds' listener.
struct SoundRequest {
    SoundClip clip;
    float volume;
    int channel;
    float pitch;
};

/// Base fixture for gameplay tests.
class GameplayFixture : public UIKitFixture {
protected:
    void SetUp() override {
        UIKitFixture::SetUp();
        // A device outside the consent region: no consent popup opens over the screens these suites drive
        // (the consent flow has its own suites).
        Platform::DeviceLocation::SetCountryOverride("US");
        ResetGameStatics();
        Engine::Random::Seed(20240607);
        Engine::PhysicsSystem::Install(*m_app);
        RegisterGameContent();
        GameSounds::SetListener([this](const SoundClip& clip, float volume, int channel, float pitch) {
            sounds.push_back({clip, volume, channel, pitch});
        });
    }
    void TearDown() override {
        m_app.reset();
        ResetGameStatics();
        UIKitFixture::TearDown();
    }

    static void ResetGameStatics() { BonkTest::ResetGameStatics(); }

    /// A fresh copy of the shipped settings record (tests may change it before StartKit).
    static std::shared_ptr<ZDGameSettings::GameSettings> ShippedSettings() {
        auto asset = ZDGameSettings::GameSettingsScriptable::Load();
        return asset ? asset->gameSettings : nullptr;
    }

    /// Loads the game's main scene (start-up runs inside the load).
    void LoadMainScene() { Engine::SceneManager::LoadScene(GameContent::MAIN_SCENE); }

    /// Runs start-up with the game's buckets and `settings` as the shipped record.
    void StartKit(std::shared_ptr<ZDGameSettings::GameSettings> settings) {
        StartKitWithSettings<ProjectSaveDataInterface>(std::move(settings));
    }

    /// An object manager with the game's records (the main scene's, without the rest of it).
    ObjectManager* MakeObjectManager() {
        auto* manager = Engine::GameObject::Create("Managers")->AddComponent<ObjectManager>();
        manager->SetRecords(GameContent::DroppableRecords(), GameContent::SmashableRecords(), GameContent::ChestRecord());
        return manager;
    }

    /// The sound requests of one list or role, in order.
    std::vector<SoundRequest> SoundsOf(const std::string& list) const {
        std::vector<SoundRequest> out;
        for (const auto& s : sounds) {
            if (s.clip.list == list) out.push_back(s);
        }
        return out;
    }

    std::vector<SoundRequest> sounds;
};

}  // namespace BonkTest
