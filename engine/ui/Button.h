#pragma once
// Button: a selectable that runs its click listeners when tapped.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

/// A tappable control. A click (press and release both on the button, while it is interactable) runs
/// onClick's listeners in the input slot of the frame of the release. A non-interactable button swallows
/// the tap and runs nothing. Ownership: owned by its GameObject; owns its listener list.
class Button : public Selectable {
public:
    /// An interactable button with no listeners.
    Button() = default;
    /// The click listeners (add with onClick().AddListener(...)).
    UIEvent& onClick() { return m_onClick; }
    /// The click listeners (read-only).
    const UIEvent& onClick() const { return m_onClick; }

    /// Runs onClick when the button is interactable.
    void OnPointerClick() override;

private:
    UIEvent m_onClick;
};

}  // namespace Engine
