/*
 * Builds the force-upgrade popup in code and sends the player to the store. RegisterTemplate puts
 * Build behind PATH; Build adds the component, lets DefaultPopUps make the frame, then fills in
 * the game's name and rewires the button to OnUpgradePressed. The store link is read at each
 * press, not when the popup opens.
 */
#include "server/PopupForceUpgrade.h"

#include "analytics/AnalyticsEvents.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/access/AnalyticsAccess.h"
#include "core/access/GameSettingsAccess.h"
#include "core/ui/DefaultPopUps.h"
#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game_settings/GameSettings.h"

namespace ZDServer::UI {

void PopupForceUpgrade::Awake() {
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        analytics->SendEvent(ZDAnalytics::Analytics::Events::FORCE_UPGRADE_SHOWN,
                             ZDAnalytics::Analytics::Params::GAME_EDITION_VERSION, Engine::Application::Version());
}

void PopupForceUpgrade::OnUpgradePressed() {
    auto* access = ZDCore::Umbrella::Instance().GameSettings();
    auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !settings->links || settings->links->appstoreAndroidURL.empty()) return;
    Engine::Application::OpenURL(settings->links->appstoreAndroidURL);
}

void PopupForceUpgrade::Build(Engine::GameObject& root) {
    auto* popup = root.AddComponent<PopupForceUpgrade>();
    ZDCore::PopUpFrame frame = ZDCore::DefaultPopUps::BuildFrame(
        root, *popup,
        {{"PopupForceUpgrade.Title", "Update needed"},
         {"PopupForceUpgrade.Body", "A new version of the game is out. Update it to keep playing."},
         {"PopupForceUpgrade.Button", "Update"}});
    // The body names the game: "{0}" is its localised name.
    if (frame.body) {
        std::string body = frame.body->text();
        if (const auto at = body.find("{0}"); at != std::string::npos) {
            // A name equal to its own key is taken as untranslated, like an empty one. With "Get
            // {0} now" the marker is at 4, and its three characters become the name or "the game".
            std::string name = Zandor::GetLocalisedText("Generic.GameName");
            body.replace(at, 3, name.empty() || name == "Generic.GameName" ? "the game" : name);
            frame.body->SetText(body);
        }
    }
    if (frame.closeButton) {
        // Listeners the frame attached must go first, or a press would run them besides opening
        // the store.
        frame.closeButton->onClick().RemoveAllListeners();
        frame.closeButton->onClick().AddListener([popup] { popup->OnUpgradePressed(); });
    }
}

void PopupForceUpgrade::RegisterTemplate() {
    if (!Engine::Resources::Exists(PATH)) Engine::Resources::Register(PATH, Build);
}

}  // namespace ZDServer::UI
