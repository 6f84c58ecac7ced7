#pragma once
// CoreUI: the two popups every part of the kit may need — the information popup and the force-connection
// popup — and the UI canvas, from the scene's core UI configuration. Start-up creates it before the
// network settings (whose play gate shows the force-connection popup through it); the Core access and
// the facade show the information popup through it (Zandor::ShowPopUpInfo, the reward-video request).
//
// Without a configuration (or once its component is gone) nothing is shown and there is no canvas.
// Main thread only.
#include <functional>
#include <string>

#include "core/NetworkSettingsManager.h"
#include "engine/Object.h"

namespace Engine {
class Canvas;
class Component;
struct Template;
}  // namespace Engine

namespace ZDCore {

class PopUpInfo;
class PopUpForceConnection;

/// The core UI service. Ownership: owned by Bootstrap; refers to its configuration (weakly when the
/// configuration is a scene component).
class CoreUI final : public NetworkSettingsManager::IForceConnectionPopUp {
public:
    /// The project hooks of the core UI (the scene's CoreUIInterface implements them).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The information popup's template (a PopUpInfo at its root), or nullptr.
        virtual const Engine::Template* GetInfoPopUp() const = 0;
        /// The force-connection popup's template (a PopUpForceConnection at its root), or nullptr.
        virtual const Engine::Template* GetForceConnectionPopUp() const = 0;
        /// The canvas the UI lives in, or nullptr.
        virtual Engine::Canvas* GetCanvas() const = 0;
    };

    /// Keeps the configuration (may be null).
    void Initialise(IDelegate* configuration);
    /// Shows the information popup with `closedCallback`; a non-empty `overrideBodyText` replaces its
    /// body text. Answers the popup, or nullptr (logged) without a configuration or template.
    PopUpInfo* ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText = "");
    /// Shows the force-connection popup with `closedCallback`; nullptr without a template.
    PopUpForceConnection* ShowForceConnection(std::function<void()> closedCallback);
    /// The configuration's canvas, or nullptr.
    Engine::Canvas* GetCanvas() const;

    /// True when the configuration supplies a force-connection template (the play gate asks).
    bool HasForceConnectionPopUp() const override;
    /// Shows the force-connection popup (the play gate's hook).
    void ShowForceConnectionPopUp(std::function<void()> closedCallback) override;

private:
    const IDelegate* Configuration() const;

    IDelegate* m_delegate = nullptr;
    Engine::WeakRef<Engine::Component> m_delegateComponent;  // set when the configuration is a component
    bool m_delegateIsComponent = false;
};

}  // namespace ZDCore
