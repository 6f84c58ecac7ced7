/*
 * Creates the settings manager at start-up, publishes it through the Umbrella, and gives core
 * services functions that read their values from it. Those functions ask the manager at each call
 * instead of copying values now, so a record that arrives later takes effect without installing
 * anything again. The step owns the manager, and the functions hold a plain pointer to it.
 */
#include "game_settings/GameSettingsStartUp.h"

#include "core/Bootstrap.h"
#include "core/LocalPushNotification.h"
#include "core/NetworkSettingsManager.h"
#include "core/Umbrella.h"
#include "core/WebImage.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsExtensions.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsManager.h"
#include "game_settings/KitSettings.h"

namespace ZDGameSettings {

GameSettingsStartUp::GameSettingsStartUp() = default;
GameSettingsStartUp::~GameSettingsStartUp() {
    // The web-image source is process-wide; it must not outlive the manager it reads.
    if (m_installedWebImageSource) ZDCore::WebImage::SetCacheTimeoutSource(nullptr);
}

// The order matters: the manager takes the shipped record before the Umbrella hands it out, so a
// reader coming through that slot finds it initialised. The sources come last because they capture
// the manager's pointer.
void GameSettingsStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    m_gameSettingsManager = std::make_unique<GameSettingsManager>();
    m_gameSettingsManager->Initialise(bootstrap.GetConfiguration().gameSettingsInterface);
    ZDCore::Umbrella::Instance().InitialiseGameSettingsUmbrella(m_gameSettingsManager.get());
    InstallSettingsSources(bootstrap);
}

void GameSettingsStartUp::InstallSettingsSources(ZDCore::Bootstrap& bootstrap) {
    GameSettingsManager* manager = m_gameSettingsManager.get();
    // Network settings and push notifications are optional here: when the bootstrap has no such
    // service, its source is skipped and the rest are still installed.
    if (ZDCore::NetworkSettingsManager* network = bootstrap.GetNetworkSettingsManager()) {
        network->SetThresholdsSource([manager]() -> std::optional<ZDCore::ForceConnectionThresholds> {
            auto settings = GameSettingsExtensions::GetForceConnectionSettings(manager->GetGameSettings());
            // No value, rather than zero thresholds, tells the service that the record has no such
            // block.
            if (!settings) return std::nullopt;
            return ZDCore::ForceConnectionThresholds{settings->enabled, settings->showAfterXGames,
                                                     settings->showAfterXBoots, settings->showAfterXSessions};
        });
    }
    if (ZDCore::LocalPushNotification* push = bootstrap.GetLocalPushNotification()) {
        push->SetNotificationsSource([manager] {
            std::vector<ZDCore::PushNotificationInfo> list;
            // This local shared pointer keeps the record alive during the loop, even if the
            // manager replaces its current one. An absent list gives the same empty result as a
            // list without entries, and null entries are skipped.
            auto settings = manager->GetGameSettings();
            if (!settings || !settings->pushNotificationInfos) return list;
            for (const auto& info : *settings->pushNotificationInfos)
                if (info) list.push_back({info->timeInMilliSeconds, info->title, info->message});
            return list;
        });
    }
    ZDCore::WebImage::SetCacheTimeoutSource([manager]() -> std::optional<int64_t> {
        auto settings = manager->GetGameSettings();
        if (!settings || !settings->webImageSettings) return std::nullopt;
        return settings->webImageSettings->imageCacheTimeout;
    });
    // Set only after installing, so destroying a step that never ran leaves the process-wide
    // source alone.
    m_installedWebImageSource = true;
}

// The table gets a factory, not a step, so nothing is constructed until the table calls it.
void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({GameSettingsStartUp::NAME, ZDCore::StartUpPlace::GAME_SETTINGS, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<GameSettingsStartUp>(); }});
}

}  // namespace ZDGameSettings
