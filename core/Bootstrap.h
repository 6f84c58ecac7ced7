#pragma once
// Bootstrap: the start-up component. The first scene holds exactly one; when it comes alive it creates
// every service of the kit in a fixed order, hands each to the Umbrella, and only then switches on the
// game's scene objects (m_sceneExecutionOrder), so every game component finds its services ready and its
// saved state loaded when it comes alive.
//
// The sequence is the start-up table (core/StartUp.h): a named step per service at its documented place,
// run in order and logged by name ("start-up: SaveDataManager", ...; visible with --log). Each service
// wires itself: its folder holds its step, which creates and owns the service, installs its hooks and fills
// its Umbrella slot; core/ holds the table and core's own steps and includes no service header. A step that fails is logged and the sequence goes on; the services after it find the
// missing one absent through its access object.
//
// Adding a service (the full recipe is in core/StartUp.h):
//   - <folder>/<Service>StartUp.h/.cpp: a StartUpStep that creates and owns the service, reads its hook from
//     GetConfiguration(), installs every hook the kit's headers say this service installs, and fills its
//     Umbrella slot; plus AddStartUpSteps(table) adding it at its StartUpPlace (and PausePlace).
//   - one line in kit/KitStartUp.cpp; the access object's definitions in the folder, its header in core/access.
//   - core/ never includes the folder's headers.
//
// Placing it (the main scene's builder):
//   auto* root = Engine::GameObject::Create("Bootstrap");
//   auto* saveData = root->AddComponent<ProjectSaveDataInterface>();      // configuration components
//   Engine::GameObject* game = Engine::GameObject::Create("Game");        // the game's objects ...
//   game->SetActive(false);                                               // ... start switched off
//   ZDCore::Bootstrap::Configuration config;
//   config.saveDataInterface = saveData;
//   config.sceneExecutionOrder = {game};
//   root->AddComponent<ZDCore::Bootstrap>(std::move(config));
// Inside a scene build everything comes alive together at its end, configuration components first (they
// were added first), Bootstrap last among them.
//
// Pause and resume (one flag, true = paused) go, in order, to: the high-priority pause event, every step in
// PausePlace order (use statistics, save store (flushes when pausing), ads, GDPR, analytics, backend client,
// local notifications), the low-priority pause event. Quit: the high-priority quit event, the steps in the
// same order (the use statistics end the running session as a pause does, so the next start knows the time
// away; the save store flushes after them), the low-priority quit event. A memory warning unloads unused resources. Main thread only.
//
// Saves: the preferences store's saves are held (Engine::Preferences::HoldSaves) from the moment start-up
// begins until the second frame, and during each pause and quit, and flushed once when the hold ends (a
// failure told to the player as any save failure is). So a start writes the store once instead of once per
// service that saves while starting, and a pause or quit returns only after its single durable write. A
// pause or quit arriving before the second frame flushes what start-up held too.
#include <memory>
#include <string>
#include <vector>

#include "core/NetworkSettingsManager.h"
#include "core/ServiceForwards.h"
#include "core/StartUp.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace ZDCore {

class AppDelegateLoudspeaker;
class SaveDataInterface;

/// The start-up component. Ownership: owned by its object; owns core's services and every step it ran (each
/// step owns its service) for the life of the process (scene-component services are owned by their own
/// objects, kept across scene loads).
class Bootstrap : public Engine::Component {
public:
    /// The scene's configuration of the start-up component (the services' project hooks and the objects to
    /// switch on last). Any hook may be null: its service then runs without project data.
    struct Configuration {
        CoreUIInterface* coreUIInterface = nullptr;                                         ///< core UI templates, canvas
        ZDServer::Server::ServerInterface* serverInterface = nullptr;                       ///< backend records, A/B tests
        SaveDataInterface* saveDataInterface = nullptr;                                     ///< the game's buckets
        ZDCrossPromotion::CrossPromotion::CrossPromotionInterface* crossPromotionInterface = nullptr;  ///< promo views
        ZDGDPR::GDPR::GDPRInterface* gdprInterface = nullptr;                               ///< consent popup
        ZDMarket::MarketInterface* marketInterface = nullptr;                               ///< market data
        ZDRating::Rating::RatingInterface* ratingInterface = nullptr;                       ///< rating popup
        ZDAudio::AudioInterface* audioInterface = nullptr;                                  ///< mixer, snapshots, sounds
        ZDGameSettings::GameSettingsInterface* gameSettingsInterface = nullptr;             ///< built-in settings
        /// Objects of the scene, switched off when it loads, switched on in this order as the last step.
        std::vector<Engine::GameObject*> sceneExecutionOrder;
    };

    /// A start-up component without configuration (set one with Configure before it comes alive).
    Bootstrap();
    /// A start-up component with its configuration.
    explicit Bootstrap(Configuration configuration);
    ~Bootstrap() override;

    /// Replaces the configuration. Only before the component comes alive.
    void Configure(Configuration configuration);

    /// The live start-up component, or nullptr.
    static Bootstrap* Instance() { return s_instance.Get(); }
    /// The names of the kit's start-up steps, in order.
    static std::vector<std::string> StartUpStepNames();
    /// The configuration the scene gave (the service steps read their hooks from it).
    const Configuration& GetConfiguration() const { return m_configuration; }
    /// The step called `name` once it ran (it owns its service), or nullptr.
    StartUpStep* FindStep(const std::string& name) const;
    /// The step called `name` as its own type, or nullptr.
    template <class T>
    T* FindStep(const std::string& name) const { return dynamic_cast<T*>(FindStep(name)); }
    /// The parent for the service objects placed "at the start-up object's level".
    Engine::Transform* Level() const;

    /// Runs the start-up sequence (or removes this copy when another start-up component lives).
    void Awake() override;
    /// Once before the first frame: the boot cross-promotion interstitial, then the storage-permission
    /// question (asked at most once per install).
    void Start() override;
    /// Second frame: the saves held since start-up are flushed (see "Saves" in the file comment).
    void Update() override;
    /// The ordered pause/resume handling (see the file comment).
    void OnApplicationPause(bool paused) override;
    /// The ordered quit handling (see the file comment).
    void OnApplicationQuit() override;
    /// Forgets the Umbrella's slots when the live start-up component goes away.
    void OnDestroy() override;

    // ---- the services (nullptr when absent) ----
    /// The save store (absent when its initialisation failed).
    SaveDataManager* GetSaveDataManager() const { return m_saveDataManager.get(); }
    /// The use statistics.
    UseStatsManager* GetUseStatsManager() const { return m_useStatsManager.get(); }
    /// The app-message receiver, while its object exists.
    AppDelegateLoudspeaker* GetAppDelegateLoudspeaker() const { return m_appDelegateLoudspeaker.Get(); }
    /// The device-settings component, while its object exists.
    DeviceSettingsManager* GetDeviceSettingsManager() const { return m_deviceSettingsManager.Get(); }
    /// The local notifications.
    LocalPushNotification* GetLocalPushNotification() const { return m_localPushNotification.get(); }
    /// The core UI (absent until the core UI service exists).
    CoreUI* GetCoreUI() const { return m_coreUI.get(); }
    /// The network settings.
    NetworkSettingsManager* GetNetworkSettingsManager() const { return m_networkSettingsManager.get(); }
    // The services of the other folders are reached through their Umbrella slots (or FindStep).

    /// The preferences entry that records that the storage permission was asked.
    static constexpr const char* PERMISSIONS_ASKED_KEY = "permissions_asked";

private:
    class CoreStep;
    friend void AddCoreStartUpSteps(StartUpTable& table);

    // core's start-up steps, in sequence order
    void CreateSaveDataManager();
    void CreateUseStatsManager();
    void CreateAppDelegateLoudspeaker();
    void CreateDeviceSettingsManager();
    void CreateLocalPushNotification();
    void CreateCoreUI();  // BootstrapCoreUI.cpp
    void CreateNetworkSettingsManager();
    void InitialiseCoreUmbrella();
    void SwitchOnSceneExecutionOrder();
    // core's pause and quit handling (PausePlace order)
    void PauseSaveDataManager(bool paused);
    void QuitSaveDataManager();
    void PauseUseStatsManager(bool paused);
    void QuitUseStatsManager();
    void PauseLocalPushNotification(bool paused);

    void AskForStoragePermission();
    /// Ends the start-up hold, if it is still in force.
    void ReleaseStartUpSaves();
    /// Ends one hold of the preferences store's saves, telling the player when the flush fails.
    void ReleaseHeldSaves();
    void OnMemoryWarning();

    static inline Engine::WeakRef<Bootstrap> s_instance;

    // configuration (set in the scene)
    Configuration m_configuration;
    std::vector<Engine::WeakRef<Engine::GameObject>> m_sceneExecutionOrder;

    // services
    std::unique_ptr<SaveDataManager> m_saveDataManager;
    std::unique_ptr<UseStatsManager> m_useStatsManager;
    Engine::WeakRef<AppDelegateLoudspeaker> m_appDelegateLoudspeaker;
    Engine::WeakRef<DeviceSettingsManager> m_deviceSettingsManager;
    std::unique_ptr<LocalPushNotification> m_localPushNotification;
    std::shared_ptr<CoreUI> m_coreUI;  // shared only so that this header needs no complete CoreUI
    /// What the play gate uses of the core UI (set by the core-UI step; null without a core UI).
    NetworkSettingsManager::IForceConnectionPopUp* m_forceConnectionPopUp = nullptr;
    std::unique_ptr<NetworkSettingsManager> m_networkSettingsManager;

    /// The steps that ran, in start-up order, each with its table entry; and the same in pause order.
    /// Declared after core's services so that the later services go first when the start-up component
    /// goes (the reverse of their creation): they may use core's services until then.
    std::vector<std::pair<const StartUpEntry*, std::unique_ptr<StartUpStep>>> m_steps;
    std::vector<StartUpStep*> m_pauseOrder;
    bool m_startUpSavesHeld = false;  // the hold taken when start-up began, until the second frame
    int m_updates = 0;
};

}  // namespace ZDCore
