#pragma once
// Selectable: a control the pointer can press (buttons), with looks for its states given as data.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Color.h"

namespace Engine {

class Graphic;

/// The look a selectable shows. Touch UIs have no hover, so three states suffice.
enum class SelectionState { Normal, Pressed, Disabled };

/// How a selectable shows its state on its target graphic.
enum class Transition { None, ColorTint, SpriteSwap };

/// Tints per state for Transition::ColorTint (multiplied into the target graphic's colour).
struct ColorBlock {
    Color normalColor = Color::White();                   ///< Idle and usable.
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.f};      ///< Held down.
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};  ///< Not interactable.
    float colorMultiplier = 1.f;                          ///< Scales the tint's RGB and alpha.
};

/// Sprites per state for Transition::SpriteSwap (empty: keep the image's own sprite).
struct SpriteState {
    std::string pressedSprite;   ///< Shown while held down.
    std::string disabledSprite;  ///< Shown while not interactable.
};

/// Base of pressable controls. The event system presses the nearest enabled selectable above the
/// graphic a pointer lands on; it then becomes the "currently selected" object when interactable.
/// Ownership: owned by its GameObject; refers to its target graphic weakly.
class Selectable : public Component {
public:
    /// The control's own switch (default true).
    bool interactable() const { return m_interactable; }
    /// Sets the switch; the look follows at the next layout.
    void SetInteractable(bool value) { m_interactable = value; }
    /// True when the control can be used now: its own switch is on, it is enabled on an active object,
    /// and no CanvasGroup above it has interactable = false.
    bool IsInteractable() const;

    /// How the state is shown (default ColorTint).
    Transition transition() const { return m_transition; }
    /// Sets the transition.
    void SetTransition(Transition transition) { m_transition = transition; }
    /// The tints for ColorTint.
    const ColorBlock& colors() const { return m_colors; }
    /// Sets the tints.
    void SetColors(const ColorBlock& colors) { m_colors = colors; }
    /// The sprites for SpriteSwap.
    const SpriteState& spriteState() const { return m_spriteState; }
    /// Sets the sprites.
    void SetSpriteState(SpriteState state) { m_spriteState = std::move(state); }
    /// The graphic that shows the state: the one set, else the first Graphic on this object.
    Graphic* targetGraphic() const;
    /// Sets the target graphic (nullptr: back to the first Graphic on this object).
    void SetTargetGraphic(Graphic* graphic);

    /// The state shown now: Disabled when not interactable, Pressed while the pointer that pressed it is
    /// held, else Normal.
    SelectionState currentSelectionState() const { return StateFor(GroupsAllowInteraction()); }
    /// Writes the current state's tint or sprite into the target graphic.
    void ApplyLook() { ApplyLook(GroupsAllowInteraction()); }
    /// ApplyLook with the CanvasGroup verdict already known (the UI layout slot walks the groups anyway).
    void ApplyLook(bool groupsAllowInteraction);

    /// A press that began on this control ended on it (the event system checked IsInteractable).
    virtual void OnPointerClick() {}

protected:
    Selectable() = default;

private:
    bool GroupsAllowInteraction() const;
    SelectionState StateFor(bool groupsAllowInteraction) const;

    WeakRef<Graphic> m_targetGraphic;
    mutable WeakRef<Graphic> m_ownGraphic;  // this object's first graphic, remembered (the default target)
    ColorBlock m_colors;
    SpriteState m_spriteState;
    Transition m_transition = Transition::ColorTint;
    bool m_interactable = true;
};

}  // namespace Engine
