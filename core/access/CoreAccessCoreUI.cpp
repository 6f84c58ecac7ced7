// The core access object's core-UI operations. The core UI (information and force-connection popups, the
// root canvas) is not part of this build yet: the popup is not shown and there is no canvas.
#include "core/access/CoreAccess.h"

namespace ZDCore {

void Umbrella::CoreAccess::ShowPopUpInfo(std::function<void()>, const std::string&) {}

Engine::Canvas* Umbrella::CoreAccess::GetCanvas() const { return nullptr; }

}  // namespace ZDCore
