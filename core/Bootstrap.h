#pragma once
// Bootstrap: the start-up component. The first scene holds exactly one; when it comes alive it creates
// every service of the kit in a fixed order, hands each to the Umbrella, and only then switches on the
// game's scene objects (m_sceneExecutionOrder), so every game component finds its services ready and its
// saved state loaded when it comes alive.
//
// The sequence is one table (Bootstrap.cpp, StartUpSequence): a named step per service, run in order and
// logged by name ("start-up: SaveDataManager", ...; visible with --log). A service added to the kit adds
// its step at its place in that table. A step that fails is logged and the sequence goes on; the services
// after it find the missing one absent through its access object.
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
// Pause and resume (one flag, true = paused) go, in order, to: the high-priority pause event, the use
// statistics, the save store (which flushes when pausing), the local notifications, the low-priority pause
// event. Quit: the high-priority quit event, the save store, the low-priority quit event. A memory warning
// unloads unused resources. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "core/NetworkSettingsManager.h"
#include "core/ServiceForwards.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace ZDCore {

class AppDelegateLoudspeaker;
class SaveDataInterface;

/// The start-up component. Ownership: owned by its object; owns every service it creates for the life of
/// the process (scene-component services are owned by their own objects, kept across scene loads).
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

    /// One named step of the start-up sequence.
    struct Step {
        const char* name;                ///< the step's name, as logged
        void (Bootstrap::*run)();        ///< the step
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
    /// The start-up sequence, in order.
    static const std::vector<Step>& StartUpSequence();
    /// The names of the start-up steps, in order.
    static std::vector<std::string> StartUpStepNames();

    /// Runs the start-up sequence (or removes this copy when another start-up component lives).
    void Awake() override;
    /// Once before the first frame: the boot cross-promotion interstitial, then the storage-permission
    /// question (asked at most once per install).
    void Start() override;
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
    /// The backend client.
    ZDServer::Server::Server* GetServer() const { return m_server.get(); }
    /// The client A/B test system.
    ZDServer::ClientAB::ClientABTestSystem* GetClientABTestSystem() const { return m_clientABTestSystem.get(); }
    /// The player handler.
    ZDServer::Player::PlayerHandler* GetPlayerHandler() const { return m_playerHandler.get(); }
    /// The localisation service.
    ZDLocalisation::TextManager* GetTextManager() const { return m_textManager.get(); }
    /// The settings service.
    ZDGameSettings::GameSettingsManager* GetGameSettingsManager() const { return m_gameSettingsManager.get(); }

    /// The preferences entry that records that the storage permission was asked.
    static constexpr const char* PERMISSIONS_ASKED_KEY = "permissions_asked";

private:
    // start-up steps, in sequence order
    void CreateSaveDataManager();
    void CreateUseStatsManager();
    void CreateAppDelegateLoudspeaker();
    void CreateDeviceSettingsManager();
    void CreateLocalPushNotification();
    void CreateCoreUI();  // BootstrapCoreUI.cpp
    void CreateNetworkSettingsManager();
    void InitialiseCoreUmbrella();
    void CreateServer();  // BootstrapServer.cpp
    void CreateTextManager();  // BootstrapLocalisation.cpp
    void CreateGameSettingsManager();  // BootstrapGameSettings.cpp
    void SwitchOnSceneExecutionOrder();

    void AskForStoragePermission();
    void OnMemoryWarning();
    /// The parent for the service objects placed "at the start-up object's level".
    Engine::Transform* Level() const;

    static inline Engine::WeakRef<Bootstrap> s_instance;

    // configuration (set in the scene)
    CoreUIInterface* m_coreUIInterface = nullptr;
    ZDServer::Server::ServerInterface* m_serverInterface = nullptr;
    SaveDataInterface* m_saveDataInterface = nullptr;
    ZDCrossPromotion::CrossPromotion::CrossPromotionInterface* m_crossPromotionInterface = nullptr;
    ZDGDPR::GDPR::GDPRInterface* m_gdprInterface = nullptr;
    ZDMarket::MarketInterface* m_marketInterface = nullptr;
    ZDRating::Rating::RatingInterface* m_ratingInterface = nullptr;
    ZDAudio::AudioInterface* m_audioInterface = nullptr;
    ZDGameSettings::GameSettingsInterface* m_gameSettingsInterface = nullptr;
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
    std::unique_ptr<ZDServer::ClientAB::ClientABTestSystem> m_clientABTestSystem;
    std::unique_ptr<ZDServer::Server::Server> m_server;
    std::unique_ptr<ZDServer::Player::PlayerHandler> m_playerHandler;
    std::unique_ptr<ZDLocalisation::TextManager> m_textManager;
    std::unique_ptr<ZDGameSettings::GameSettingsManager> m_gameSettingsManager;
};

}  // namespace ZDCore
