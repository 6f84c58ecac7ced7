#include "core/Bootstrap.h"

#include <exception>

#include "core/AppDelegateLoudspeaker.h"
#include "core/Debugger.h"
#include "core/DeviceSettingsManager.h"
#include "core/LocalPushNotification.h"
#include "core/SaveDataInterface.h"
#include "core/SaveDataManager.h"
#include "core/CoreEvents.h"
#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "game_settings/GameSettingsManager.h"
#include "localisation/TextManager.h"
#include "platform/Permissions.h"
#include "server/ClientABTestSystem.h"
#include "server/PlayerHandler.h"
#include "server/Server.h"

namespace ZDCore {

const std::vector<Bootstrap::Step>& Bootstrap::StartUpSequence() {
    // The order every later service relies on: each step may use the services of the steps above it.
    static const std::vector<Step> steps = {
        // Core
        {"SaveDataManager", &Bootstrap::CreateSaveDataManager},
        {"UseStatsManager", &Bootstrap::CreateUseStatsManager},
        {"AppDelegateLoudspeaker", &Bootstrap::CreateAppDelegateLoudspeaker},
        {"DeviceSettingsManager", &Bootstrap::CreateDeviceSettingsManager},
        {"LocalPushNotification", &Bootstrap::CreateLocalPushNotification},
        {"CoreUI", &Bootstrap::CreateCoreUI},
        {"NetworkSettingsManager", &Bootstrap::CreateNetworkSettingsManager},
        {"CoreUmbrella", &Bootstrap::InitialiseCoreUmbrella},
        {"Server", &Bootstrap::CreateServer},
        {"Localisation", &Bootstrap::CreateTextManager},
        {"GameSettings", &Bootstrap::CreateGameSettingsManager},
        // Analytics, Ads, GDPR, CrossPromotion, Market, Rating, Audio,
        // Haptics and the cross links come here, in that order, as those services join the kit.
        {"SceneExecutionOrder", &Bootstrap::SwitchOnSceneExecutionOrder},
    };
    return steps;
}

std::vector<std::string> Bootstrap::StartUpStepNames() {
    std::vector<std::string> names;
    for (const Step& step : StartUpSequence()) names.emplace_back(step.name);
    return names;
}

Bootstrap::Bootstrap() = default;

Bootstrap::Bootstrap(Configuration configuration) { Configure(std::move(configuration)); }

Bootstrap::~Bootstrap() = default;

void Bootstrap::Configure(Configuration c) {
    m_coreUIInterface = c.coreUIInterface;
    m_serverInterface = c.serverInterface;
    m_saveDataInterface = c.saveDataInterface;
    m_crossPromotionInterface = c.crossPromotionInterface;
    m_gdprInterface = c.gdprInterface;
    m_marketInterface = c.marketInterface;
    m_ratingInterface = c.ratingInterface;
    m_audioInterface = c.audioInterface;
    m_gameSettingsInterface = c.gameSettingsInterface;
    m_sceneExecutionOrder.assign(c.sceneExecutionOrder.begin(), c.sceneExecutionOrder.end());
}

void Bootstrap::Awake() {
    if (Bootstrap* live = s_instance.Get(); live != nullptr && live != this && !live->IsPendingDestroy()) {
        Debugger::Log("start-up: a start-up component already runs; this copy removes itself");
        Engine::Destroy(&gameObject());
        return;
    }
    s_instance = this;
    Engine::DontDestroyOnLoad(&gameObject());
    for (const Step& step : StartUpSequence()) {
        Debugger::Log(std::string("start-up: ") + step.name);
        try {
            (this->*step.run)();
        } catch (const std::exception& ex) {
            Debugger::Error(std::string("start-up: step ") + step.name + " failed: " + ex.what());
        } catch (...) {
            Debugger::Error(std::string("start-up: step ") + step.name + " failed");
        }
    }
}

Engine::Transform* Bootstrap::Level() const { return transform().parent(); }

void Bootstrap::CreateSaveDataManager() {
    m_saveDataManager = std::make_unique<SaveDataManager>();
    if (!m_saveDataManager->Initialise(m_saveDataInterface)) {
        // The store refused its buckets (a key registered twice): run without saving rather than with a
        // store that could misroute values. Nothing on disk is touched.
        Debugger::Error("start-up: the save store is not available; the game runs without saving");
        m_saveDataManager.reset();
    }
}

void Bootstrap::CreateUseStatsManager() {
    m_useStatsManager = std::make_unique<UseStatsManager>();
    m_useStatsManager->Initialise(m_saveDataManager.get());
}

void Bootstrap::CreateAppDelegateLoudspeaker() {
    Engine::GameObject* object = Engine::GameObject::Create("AppDelegateLoudspeaker");
    Engine::DontDestroyOnLoad(object);
    AppDelegateLoudspeaker* receiver = object->AddComponent<AppDelegateLoudspeaker>();
    receiver->SetReadyForMessages();
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe(this, [this] { OnMemoryWarning(); });
    m_appDelegateLoudspeaker = receiver;
}

void Bootstrap::CreateDeviceSettingsManager() {
    Engine::GameObject* object = Engine::GameObject::Create("DeviceSettingsManager", Level());
    Engine::DontDestroyOnLoad(object);
    m_deviceSettingsManager = object->AddComponent<DeviceSettingsManager>();
}

void Bootstrap::CreateLocalPushNotification() {
    m_localPushNotification = std::make_unique<LocalPushNotification>();
    m_localPushNotification->Initialise();
}

void Bootstrap::CreateNetworkSettingsManager() {
    m_networkSettingsManager = std::make_unique<NetworkSettingsManager>();
    m_networkSettingsManager->Initialise(m_forceConnectionPopUp);
}

void Bootstrap::InitialiseCoreUmbrella() {
    Umbrella::Instance().InitialiseCoreUmbrella(m_saveDataManager.get(), m_useStatsManager.get(),
                                                m_deviceSettingsManager, m_localPushNotification.get(),
                                                m_coreUI.get(), m_networkSettingsManager.get());
}

void Bootstrap::SwitchOnSceneExecutionOrder() {
    for (std::size_t i = 0; i < m_sceneExecutionOrder.size(); ++i) {
        Engine::GameObject* object = m_sceneExecutionOrder[i].Get();
        if (object == nullptr) {
            Debugger::Error("start-up: entry " + std::to_string(i) +
                            " of the scene execution order is empty; remove it from the list");
            continue;
        }
        object->SetActive(true);
    }
}

void Bootstrap::Start() {
    if (auto* crossPromotion = Umbrella::Instance().CrossPromotion())
        crossPromotion->TryShowCrossPromotionBootInterstitial();
    AskForStoragePermission();
}

void Bootstrap::AskForStoragePermission() {
    if (Engine::Preferences::GetInt(PERMISSIONS_ASKED_KEY, 0) != 0) return;
    DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    if (device == nullptr || device->Settings().HasStoragePermission()) return;
    Engine::Preferences::SetInt(PERMISSIONS_ASKED_KEY, 1);
    if (!Platform::Permissions::HasUserAuthorizedPermission(Platform::Permissions::WRITE_EXTERNAL_STORAGE))
        Platform::Permissions::RequestUserPermission(Platform::Permissions::WRITE_EXTERNAL_STORAGE);
}

void Bootstrap::OnApplicationPause(bool paused) {
    if (s_instance.Get() != this) return;
    CoreEvents::highPriorityOnApplicationPause.Raise(paused);
    if (m_useStatsManager) m_useStatsManager->DoOnApplicationPause(paused);
    if (m_saveDataManager) m_saveDataManager->DoOnApplicationPause(paused);
    // ads, GDPR and analytics (flush when pausing) go here as they join the kit
    if (m_server) m_server->OnApplicationPause(paused);
    if (m_localPushNotification) m_localPushNotification->DoOnApplicationPause(paused);
    CoreEvents::lowPriorityOnApplicationPause.Raise(paused);
}

void Bootstrap::OnApplicationQuit() {
    if (s_instance.Get() != this) return;
    CoreEvents::highPriorityOnApplicationQuit.Raise();
    if (m_saveDataManager) m_saveDataManager->DoOnApplicationQuit();
    // analytics (flush) goes here as it joins the kit
    if (m_server) m_server->OnApplicationQuit();
    CoreEvents::lowPriorityOnApplicationQuit.Raise();
}

void Bootstrap::OnMemoryWarning() {
    int dropped = Engine::Resources::UnloadUnusedAssets();
    Debugger::Log("memory warning: " + std::to_string(dropped) + " unused resources unloaded");
}

void Bootstrap::OnDestroy() {
    if (s_instance.Get() != this) return;
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Unsubscribe(this);
    Umbrella::Instance().Clear();
    s_instance.Reset();
}

}  // namespace ZDCore
