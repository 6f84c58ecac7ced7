/*
 * Each call looks the configuration up afresh through Configuration(), asks it for a popup
 * template or the canvas, and hands a template on to PopUpBase::ShowPopup. Until Initialise has
 * stored a delegate, the calls answer nullptr or false. When no template comes back, the closed
 * callback is dropped without being run.
 */
#include "core/CoreUI.h"

#include "core/Debugger.h"
#include "core/ui/PopUpForceConnection.h"
#include "core/ui/PopUpInfo.h"
#include "engine/Component.h"

namespace ZDCore {

void CoreUI::Initialise(IDelegate* configuration) {
    m_delegate = configuration;
    // A null configuration casts to null, so a second call with nullptr clears all three members.
    Engine::Component* component = dynamic_cast<Engine::Component*>(configuration);
    m_delegateComponent = component;
    // Kept apart from the weak reference, since an unusable reference alone could mean a plain
    // object or a component that has gone.
    m_delegateIsComponent = component != nullptr;
}

const CoreUI::IDelegate* CoreUI::Configuration() const {
    if (m_delegate == nullptr) return nullptr;
    // A configuration component may go with its scene; a plain object is trusted to outlive the service.
    if (m_delegateIsComponent && !m_delegateComponent.IsUsable()) return nullptr;
    return m_delegate;
}

PopUpInfo* CoreUI::ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText) {
    const IDelegate* configuration = Configuration();
    const Engine::Template* popupTemplate = configuration ? configuration->GetInfoPopUp() : nullptr;
    if (popupTemplate == nullptr) {
        Debugger::Warning("CoreUI: no information popup is configured; nothing shown", Subsystem::UI);
        return nullptr;
    }
    PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>(popupTemplate, std::move(closedCallback));
    // ShowPopup's answer is checked before use; an empty override leaves the popup's own text.
    if (popup != nullptr && !overrideBodyText.empty()) popup->SetBodyText(overrideBodyText);
    return popup;
}

PopUpForceConnection* CoreUI::ShowForceConnection(std::function<void()> closedCallback) {
    const IDelegate* configuration = Configuration();
    const Engine::Template* popupTemplate = configuration ? configuration->GetForceConnectionPopUp() : nullptr;
    if (popupTemplate == nullptr) {
        Debugger::Warning("CoreUI: no force-connection popup is configured; nothing shown", Subsystem::UI);
        return nullptr;
    }
    return PopUpBase::ShowPopup<PopUpForceConnection>(popupTemplate, std::move(closedCallback));
}

Engine::Canvas* CoreUI::GetCanvas() const {
    const IDelegate* configuration = Configuration();
    return configuration ? configuration->GetCanvas() : nullptr;
}

bool CoreUI::HasForceConnectionPopUp() const {
    const IDelegate* configuration = Configuration();
    // Asks for the template itself, so with CoreUIInterface a set path goes through
    // Resources::Load here too.
    return configuration != nullptr && configuration->GetForceConnectionPopUp() != nullptr;
}

void CoreUI::ShowForceConnectionPopUp(std::function<void()> closedCallback) {
    ShowForceConnection(std::move(closedCallback));
}

}  // namespace ZDCore
