/*
 * Routes pointer downs and ups to selectables and remembers the selection and the press. Process
 * hit-tests each event through the caller's pass and resolves the hit with HandlerFor; a down
 * stores the control and its object, and an up clicks if it resolves to the same control. Both are
 * weak references at file level, so a press can span several frames.
 */
#include "engine/ui/EventSystem.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace Engine {
namespace {
WeakRef<GameObject> s_selected;
WeakRef<Selectable> s_pressed;

// An object already marked for destruction counts as gone, even while the weak reference still
// resolves.
template <class T>
T* Usable(const WeakRef<T>& ref) {
    T* object = ref.Get();
    return object != nullptr && !object->IsPendingDestroy() ? object : nullptr;
}
}  // namespace

GameObject* EventSystem::currentSelectedGameObject() { return Usable(s_selected); }

void EventSystem::SetSelectedGameObject(GameObject* object) { s_selected = object; }

Selectable* EventSystem::pressedSelectable() { return Usable(s_pressed); }

Selectable* EventSystem::HandlerFor(const GameObject* object) {
    for (const Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            auto* selectable = dynamic_cast<Selectable*>(component.get());
            // A disabled selectable is passed over and the walk goes on upwards, whereas an
            // enabled but non-interactable one is returned and so stops the search.
            if (selectable != nullptr && !selectable->IsPendingDestroy() && selectable->isActiveAndEnabled()) {
                return selectable;
            }
        }
    }
    return nullptr;
}

std::vector<RaycastTarget> EventSystem::RaycastAll(Vector2 screenPoint) {
    UIPass pass;
    pass.Build();
    return pass.RaycastAll(screenPoint);
}

bool EventSystem::IsPointerOverGameObject() { return !RaycastAll(Input::pointerPosition()).empty(); }

void EventSystem::Process(UIPass& pass) {
    bool built = false;
    for (const PointerEvent& event : Input::eventsThisFrame()) {
        if (event.type != PointerEvent::Type::Down && event.type != PointerEvent::Type::Up) continue;
        // The pass is built at the first down or up, so a frame without either costs no layout
        // here.
        if (!built) {
            pass.Build();
            built = true;
        }
        const RaycastTarget* hit = pass.Raycast(event.position);
        Selectable* handler = hit != nullptr ? HandlerFor(hit->object) : nullptr;
        if (event.type == PointerEvent::Type::Down) {
            if (handler != nullptr && handler->IsInteractable()) {
                s_pressed = handler;
                s_selected = &handler->gameObject();
            } else {
                s_pressed.Reset();
                s_selected.Reset();
            }
            continue;
        }
        Selectable* pressed = Usable(s_pressed);
        // The press is cleared before the click runs, so it ends whether or not a click follows,
        // and listeners already see no pressed control.
        s_pressed.Reset();
        if (pressed != nullptr && pressed == handler && pressed->IsInteractable()) {
            pressed->OnPointerClick();
            built = false;  // listeners may have changed the tree; later events in this frame hit it anew
        }
    }
}

void EventSystem::Reset() {
    s_selected.Reset();
    s_pressed.Reset();
}

}  // namespace Engine
