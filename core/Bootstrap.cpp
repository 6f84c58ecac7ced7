/*
 * Runs the kit's start-up table and then passes pause, quit and memory warnings on to what it
 * started. Awake creates and runs each step in table order, and core's own steps call back into
 * Bootstrap's member functions, which fill its service fields. Pause and quit walk a second list
 * of the same steps, sorted by pause place. Saves to the preferences store are held across
 * start-up, pause and quit, so each hold taken here has to be matched by one release.
 */
#include "core/Bootstrap.h"

#include <algorithm>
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
#include "platform/Permissions.h"

namespace ZDCore {

/// One of core's own steps: member operations of Bootstrap, whose services it keeps in its own fields.
class Bootstrap::CoreStep final : public StartUpStep {
public:
    using Operation = void (Bootstrap::*)();
    CoreStep(Operation run, void (Bootstrap::*pause)(bool) = nullptr, Operation quit = nullptr)
        : m_run(run), m_pause(pause), m_quit(quit) {}
    void Run(Bootstrap& bootstrap) override {
        // Remembered before the operation runs, because the pause and quit calls get no Bootstrap
        // argument and a step whose operation throws still receives them.
        m_bootstrap = &bootstrap;
        (bootstrap.*m_run)();
    }
    void OnApplicationPause(bool paused) override {
        if (m_pause) (m_bootstrap->*m_pause)(paused);
    }
    void OnApplicationQuit() override {
        if (m_quit) (m_bootstrap->*m_quit)();
    }

private:
    Operation m_run;
    void (Bootstrap::*m_pause)(bool);
    Operation m_quit;
    Bootstrap* m_bootstrap = nullptr;
};

// Registers factories, not steps: nothing is created until Awake calls an entry's create function.
void AddCoreStartUpSteps(StartUpTable& table) {
    using Step = Bootstrap::CoreStep;
    auto core = [&table](const char* name, int place, int pausePlace, auto make) {
        // Captures make by copy, since the table keeps this function after the helper's parameter
        // is gone.
        table.Add({name, place, pausePlace, [make] { return std::unique_ptr<StartUpStep>(make()); }});
    };
    core("SaveDataManager", StartUpPlace::SAVE_DATA_MANAGER, PausePlace::SAVE_DATA_MANAGER, [] {
        return new Step(&Bootstrap::CreateSaveDataManager, &Bootstrap::PauseSaveDataManager,
                        &Bootstrap::QuitSaveDataManager);
    });
    core("UseStatsManager", StartUpPlace::USE_STATS_MANAGER, PausePlace::USE_STATS_MANAGER,
         [] { return new Step(&Bootstrap::CreateUseStatsManager, &Bootstrap::PauseUseStatsManager,
                                       &Bootstrap::QuitUseStatsManager); });
    core("AppDelegateLoudspeaker", StartUpPlace::APP_DELEGATE_LOUDSPEAKER, PausePlace::NONE,
         [] { return new Step(&Bootstrap::CreateAppDelegateLoudspeaker); });
    core("DeviceSettingsManager", StartUpPlace::DEVICE_SETTINGS_MANAGER, PausePlace::NONE,
         [] { return new Step(&Bootstrap::CreateDeviceSettingsManager); });
    core("LocalPushNotification", StartUpPlace::LOCAL_PUSH_NOTIFICATION, PausePlace::LOCAL_PUSH_NOTIFICATION, [] {
        return new Step(&Bootstrap::CreateLocalPushNotification, &Bootstrap::PauseLocalPushNotification);
    });
    core("CoreUI", StartUpPlace::CORE_UI, PausePlace::NONE, [] { return new Step(&Bootstrap::CreateCoreUI); });
    core("NetworkSettingsManager", StartUpPlace::NETWORK_SETTINGS_MANAGER, PausePlace::NONE,
         [] { return new Step(&Bootstrap::CreateNetworkSettingsManager); });
    core("CoreUmbrella", StartUpPlace::CORE_UMBRELLA, PausePlace::NONE,
         [] { return new Step(&Bootstrap::InitialiseCoreUmbrella); });
    core("SceneExecutionOrder", StartUpPlace::SCENE_EXECUTION_ORDER, PausePlace::NONE,
         [] { return new Step(&Bootstrap::SwitchOnSceneExecutionOrder); });
}

std::vector<std::string> Bootstrap::StartUpStepNames() {
    std::vector<std::string> names;
    for (const StartUpEntry& entry : StartUpTable::Kit().Entries()) names.push_back(entry.name);
    return names;
}

// Also finds a step whose Run threw, because Awake stores each step before running it.
StartUpStep* Bootstrap::FindStep(const std::string& name) const {
    for (const auto& [entry, step] : m_steps)
        if (entry->name == name) return step.get();
    return nullptr;
}

Bootstrap::Bootstrap() = default;

Bootstrap::Bootstrap(Configuration configuration) { Configure(std::move(configuration)); }

// m_pauseOrder holds raw pointers into m_steps, so it is emptied first. The explicit pop_back loop
// fixes the order of destruction, which the vector's own destructor does not promise.
Bootstrap::~Bootstrap() {
    // The steps' services go in the reverse of their creation: a later service may use an earlier one.
    m_pauseOrder.clear();
    while (!m_steps.empty()) m_steps.pop_back();
}

void Bootstrap::Configure(Configuration c) {
    // Taken as weak references before c is moved from, so an object destroyed before the last step
    // reads as null there instead of dangling.
    m_sceneExecutionOrder.assign(c.sceneExecutionOrder.begin(), c.sceneExecutionOrder.end());
    m_configuration = std::move(c);
}

void Bootstrap::Awake() {
    // An instance already waiting for destruction does not block this one, which then takes over
    // s_instance.
    if (Bootstrap* live = s_instance.Get(); live != nullptr && live != this && !live->IsPendingDestroy()) {
        Debugger::Log("start-up: a start-up component already runs; this copy removes itself");
        Engine::Destroy(&gameObject());
        return;
    }
    // Set before any step runs, so that steps can already reach this component through Instance().
    s_instance = this;
    Engine::DontDestroyOnLoad(&gameObject());
    // This hold is ended by ReleaseStartUpSaves, and m_startUpSavesHeld makes sure that happens
    // once.
    Engine::Preferences::HoldSaves();
    m_startUpSavesHeld = true;
    const StartUpTable& table = StartUpTable::Kit();
    std::vector<std::pair<int, StartUpStep*>> pauseOrder;
    for (const StartUpEntry& entry : table.Entries()) {
        Debugger::Log("start-up: " + entry.name);
        try {
            std::unique_ptr<StartUpStep> step = entry.create();
            // Moving the unique_ptr below leaves the step itself in place, so this pointer stays
            // valid. The stored entry address likewise relies on the table's entries staying where
            // they are.
            StartUpStep* raw = step.get();
            // Kept before it runs, so that a step failing half-way still owns (and later frees) what it made.
            m_steps.emplace_back(&entry, std::move(step));
            // Queued before Run, so a step that fails still gets pause and quit calls; the
            // handlers below therefore check their service for null.
            if (entry.pausePlace != PausePlace::NONE) pauseOrder.emplace_back(entry.pausePlace, raw);
            raw->Run(*this);
        } catch (const std::exception& ex) {
            Debugger::Error("start-up: step " + entry.name + " failed: " + ex.what());
        } catch (...) {
            Debugger::Error("start-up: step " + entry.name + " failed");
        }
    }
    // The stable sort keeps start-up order among steps that share a pause place.
    std::stable_sort(pauseOrder.begin(), pauseOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, step] : pauseOrder) m_pauseOrder.push_back(step);
}

void Bootstrap::PauseSaveDataManager(bool paused) {
    if (m_saveDataManager) m_saveDataManager->DoOnApplicationPause(paused);
}

void Bootstrap::QuitSaveDataManager() {
    if (m_saveDataManager) m_saveDataManager->DoOnApplicationQuit();
}

void Bootstrap::PauseUseStatsManager(bool paused) {
    if (m_useStatsManager) m_useStatsManager->DoOnApplicationPause(paused);
}

void Bootstrap::QuitUseStatsManager() {
    if (m_useStatsManager) m_useStatsManager->DoOnApplicationQuit();
}

void Bootstrap::PauseLocalPushNotification(bool paused) {
    if (m_localPushNotification) m_localPushNotification->DoOnApplicationPause(paused);
}

Engine::Transform* Bootstrap::Level() const { return transform().parent(); }

void Bootstrap::CreateSaveDataManager() {
    m_saveDataManager = std::make_unique<SaveDataManager>();
    if (!m_saveDataManager->Initialise(m_configuration.saveDataInterface)) {
        // The store refused its buckets (a key registered twice): run without saving rather than with a
        // store that could misroute values. Nothing on disk is touched.
        Debugger::Error("start-up: the save store is not available; the game runs without saving");
        // From here the null pointer stands for "no saving": the use statistics and the Umbrella
        // are handed null, and ReleaseHeldSaves goes straight to the preferences store.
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
    // The event is static and the handler captures this, so OnDestroy has to unsubscribe before
    // the component goes.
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

// Has to run after the core-UI step, which sets m_forceConnectionPopUp; without a core UI the
// pointer is null.
void Bootstrap::CreateNetworkSettingsManager() {
    m_networkSettingsManager = std::make_unique<NetworkSettingsManager>();
    m_networkSettingsManager->Initialise(m_forceConnectionPopUp);
}

// Hands over plain pointers while ownership stays here. It has to follow the steps that create
// these services, or their slots would be filled with null.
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
            // An empty entry is logged by its index and skipped, so the remaining objects are
            // still switched on.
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
    // Returns without recording anything, so a later start checks again.
    if (device == nullptr || device->Settings().HasStoragePermission()) return;
    // Recorded before the request and whatever the answer, so a refusal does not bring the
    // question back at the next start.
    Engine::Preferences::SetInt(PERMISSIONS_ASKED_KEY, 1);
    if (!Platform::Permissions::HasUserAuthorizedPermission(Platform::Permissions::WRITE_EXTERNAL_STORAGE))
        Platform::Permissions::RequestUserPermission(Platform::Permissions::WRITE_EXTERNAL_STORAGE);
}

void Bootstrap::Update() {
    // The first Update raises the count to 1 and keeps the hold; the second reaches 2 and releases
    // it. After that the flag stops the counting.
    if (m_startUpSavesHeld && ++m_updates >= 2) ReleaseStartUpSaves();
}

void Bootstrap::ReleaseStartUpSaves() {
    if (!m_startUpSavesHeld) return;
    // Cleared before the release, so the start-up hold cannot be ended twice.
    m_startUpSavesHeld = false;
    ReleaseHeldSaves();
}

// Ends exactly one hold, so call it once per HoldSaves.
void Bootstrap::ReleaseHeldSaves() {
    if (m_saveDataManager)
        m_saveDataManager->ReleaseHeldSaves();
    else
        Engine::Preferences::ReleaseSaves();
}

// Takes its own hold on top of a start-up hold that may still be in force. Pausing before the
// second frame ends both, while a resume that early ends only its own and leaves the start-up hold
// to Update.
void Bootstrap::OnApplicationPause(bool paused) {
    if (s_instance.Get() != this) return;
    Engine::Preferences::HoldSaves();
    CoreEvents::highPriorityOnApplicationPause.Raise(paused);
    for (StartUpStep* step : m_pauseOrder) step->OnApplicationPause(paused);
    CoreEvents::lowPriorityOnApplicationPause.Raise(paused);
    // Pausing may be the last the app hears before the system ends it: what start-up held goes now too.
    if (paused) ReleaseStartUpSaves();
    ReleaseHeldSaves();
}

void Bootstrap::OnApplicationQuit() {
    // A duplicate that Awake turned away has no steps and must not raise the quit events a second
    // time.
    if (s_instance.Get() != this) return;
    Engine::Preferences::HoldSaves();
    CoreEvents::highPriorityOnApplicationQuit.Raise();
    for (StartUpStep* step : m_pauseOrder) step->OnApplicationQuit();
    CoreEvents::lowPriorityOnApplicationQuit.Raise();
    // Unlike a resume, quitting always ends the start-up hold, since no later frame can be counted
    // on.
    ReleaseStartUpSaves();
    ReleaseHeldSaves();
}

void Bootstrap::OnMemoryWarning() {
    int dropped = Engine::Resources::UnloadUnusedAssets();
    Debugger::Log("memory warning: " + std::to_string(dropped) + " unused resources unloaded");
}

void Bootstrap::OnDestroy() {
    // A rejected duplicate also passes through here; without this check it would clear the live
    // component's Umbrella slots and subscription.
    if (s_instance.Get() != this) return;
    // Covers destruction before the second frame, when Update has not yet ended the hold. It comes
    // while m_saveDataManager still exists, because the release may go through it.
    ReleaseStartUpSaves();
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Unsubscribe(this);
    // The slots are emptied before the destructor frees the services they point to.
    Umbrella::Instance().Clear();
    s_instance.Reset();
}

}  // namespace ZDCore
