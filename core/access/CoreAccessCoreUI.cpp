// The core access object's core-UI operations: the information popup and the UI canvas, through the
// core UI service (nothing without it).
#include "core/CoreUI.h"
#include "core/access/CoreAccess.h"

namespace ZDCore {

void Umbrella::CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) {
    if (m_coreUI != nullptr) m_coreUI->ShowInfoPopUp(std::move(closedCallback), overrideBodyText);
}

Engine::Canvas* Umbrella::CoreAccess::GetCanvas() const { return m_coreUI ? m_coreUI->GetCanvas() : nullptr; }

}  // namespace ZDCore
