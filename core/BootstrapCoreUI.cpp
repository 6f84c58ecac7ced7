// The start-up step of the core UI (information and force-connection popups, the root canvas). The core UI
// service is not part of this build yet: the step leaves it absent, so the Core access shows no popup and
// has no canvas, and the play gate never blocks (it has no popup to block with).
#include "core/Bootstrap.h"
#include "core/Debugger.h"

namespace ZDCore {

void Bootstrap::CreateCoreUI() {
    m_coreUI.reset();
    m_forceConnectionPopUp = nullptr;
    Debugger::Log("start-up: no core UI in this build");
}

}  // namespace ZDCore
