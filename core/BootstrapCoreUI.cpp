// The start-up step of the core UI: the information and force-connection popups and the UI canvas,
// from the scene's core UI configuration. The network settings step after this one hands the core UI to
// its play gate. The same step wires the rest of the popup framework into the kit: the device's back
// button reaches the popups (SystemBackPressed), and the session event can tell popups from screens.
#include "core/Bootstrap.h"
#include "core/CoreUI.h"
#include "core/CoreUIInterface.h"
#include "core/Debugger.h"
#include "core/UseStatsManager.h"
#include "core/ui/PopUpBase.h"
#include "core/ui/SystemBackButton.h"
#include "engine/GameObject.h"

namespace ZDCore {

void Bootstrap::CreateCoreUI() {
    m_coreUI = std::make_shared<CoreUI>();
    m_coreUI->Initialise(m_configuration.coreUIInterface);
    m_forceConnectionPopUp = m_coreUI.get();
    if (m_configuration.coreUIInterface == nullptr)
        Debugger::Warning("start-up: no core UI configuration; the kit shows no information or connection popups",
                          Subsystem::UI);
    if (GetComponent<SystemBackButton>() == nullptr) gameObject().AddComponent<SystemBackButton>();
    UseStatsManager::SetPopUpTest(
        [](const Engine::GameObject& object) { return object.GetComponent<PopUpBase>() != nullptr; });
}

}  // namespace ZDCore
