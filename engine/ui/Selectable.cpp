/*
 * Works out which look a control shows and writes it into its target graphic as a tint or an
 * override sprite. The state is not stored but derived from the control's switch, its activity,
 * the canvas groups above and the current press, so a change shows only once ApplyLook runs again.
 * The layout pass calls ApplyLook before it fills the draw items.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/UILayout.h"

namespace Engine {
namespace {
Color Scaled(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a * factor}; }
}  // namespace

bool Selectable::GroupsAllowInteraction() const { return UILayout::GroupStateAt(transform()).interactable; }

bool Selectable::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() && !IsPendingDestroy() && GroupsAllowInteraction();
}

Graphic* Selectable::targetGraphic() const {
    // The weak reference can still lead to a graphic already marked for destruction, so that is
    // tested as well as null.
    if (Graphic* g = m_targetGraphic.Get(); g != nullptr && !g->IsPendingDestroy()) return g;
    // GetComponent's answer, remembered: a graphic added later goes after it, a destroyed one is looked up again.
    if (Graphic* g = m_ownGraphic.Get(); g != nullptr && !g->IsPendingDestroy()) return g;
    Graphic* own = GetComponent<Graphic>();
    // A null answer is stored too, which means a control without a graphic searches again at each
    // call.
    m_ownGraphic = own;
    return own;
}

void Selectable::SetTargetGraphic(Graphic* graphic) { m_targetGraphic = graphic; }

SelectionState Selectable::StateFor(bool groupsAllowInteraction) const {
    // Disabled is decided before Pressed, so a control switched off while held down shows its
    // disabled look at once.
    if (!m_interactable || !isActiveAndEnabled() || IsPendingDestroy() || !groupsAllowInteraction) {
        return SelectionState::Disabled;
    }
    if (EventSystem::pressedSelectable() == this && Input::GetPointer()) return SelectionState::Pressed;
    return SelectionState::Normal;
}

void Selectable::ApplyLook(bool groupsAllowInteraction) {
    Graphic* graphic = targetGraphic();
    if (graphic == nullptr) return;
    const SelectionState state = StateFor(groupsAllowInteraction);
    Image* image = dynamic_cast<Image*>(graphic);
    switch (m_transition) {
        case Transition::None:
            // White leaves the base colour as it is and wipes a tint written earlier under
            // ColorTint.
            graphic->SetStateTint(Color::White());
            break;
        case Transition::ColorTint: {
            const Color tint = state == SelectionState::Pressed    ? m_colors.pressedColor
                               : state == SelectionState::Disabled ? m_colors.disabledColor
                                                                   : m_colors.normalColor;
            graphic->SetStateTint(Scaled(tint, m_colors.colorMultiplier));
            break;
        }
        case Transition::SpriteSwap:
            graphic->SetStateTint(Color::White());
            if (image != nullptr) {
                image->SetOverrideSprite(state == SelectionState::Pressed    ? m_spriteState.pressedSprite
                                         : state == SelectionState::Disabled ? m_spriteState.disabledSprite
                                                                             : std::string());
            }
            // Returns rather than breaks, because the code after the switch would erase the
            // override sprite just set.
            return;
    }
    // Removes the sprite left over from an earlier SpriteSwap. An override set on this image by
    // other code is cleared here as well.
    if (image != nullptr && !image->overrideSprite().empty()) image->SetOverrideSprite(std::string());
}

}  // namespace Engine
