/*
 * Passes a click on to the listeners, provided the button is interactable.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick() {
    if (IsInteractable()) m_onClick.Invoke("Button.onClick");
}

}  // namespace Engine
