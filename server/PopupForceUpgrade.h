#pragma once
// PopupForceUpgrade: shown when the backend rejects this app version (HTTP 426); the request queue stays
// paused behind it. When it comes alive it reports "forced_upgrade_popup" with the app's version; its one
// button opens the game's store page (the settings' links.appstoreAndroidURL) through the platform's URL
// opener, and does nothing when the settings carry no link. Neither the button nor the system back button
// closes it: an outdated client has nothing else to do.
//
// Ownership: owned by its GameObject. Main thread.
#include "core/ui/PopUpBase.h"

namespace Engine {
class GameObject;
}

namespace ZDServer::UI {

/// The force-upgrade popup.
class PopupForceUpgrade : public ZDCore::PopUpBase {
public:
    /// Resource path of the kit's template (the backend configuration names it).
    static constexpr const char* PATH = "Prefabs/Server/PopupForceUpgrade";

    /// Sends the analytics event.
    void Awake() override;
    /// The store button.
    void OnUpgradePressed();
    /// False: the back button does not close it.
    bool AllowHardBackButtonPress() const override { return false; }

    /// Builds the popup on a template root (the standard frame; its button is the store button).
    static void Build(Engine::GameObject& root);
    /// Registers the template at PATH unless one is registered there.
    static void RegisterTemplate();
};

}  // namespace ZDServer::UI
