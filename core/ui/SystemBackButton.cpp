/*
 * Polls the input each frame and passes a back press on as an event.
 */
#include "core/ui/SystemBackButton.h"

#include "core/CoreEvents.h"
#include "engine/input/Input.h"

namespace ZDCore {

void SystemBackButton::Update() {
    if (Engine::Input::GetBackButtonDown()) CoreEvents::SendSystemBackPressedEvent();
}

}  // namespace ZDCore
