#pragma once
// EventSystem: turns this frame's pointer events into presses, selection and clicks.
//
// Rules (run in the input slot, after InputSystem applied the frame's events, by UISystem::PollInput):
//  - Each pointer down or up hit-tests the tree as it is at that moment (a fresh layout pass), against
//    the top-most raycast target (Canvas.h has the order). A popup's full-screen blocker image is such a
//    target, so nothing behind it is reached.
//  - The handler of a hit is the nearest enabled Selectable on the hit object or above it. A label or
//    icon inside a button therefore presses the button.
//  - Down: when the handler is interactable it becomes the pressed control and the currently selected
//    object; otherwise (no handler, or not interactable) the selection is cleared and nothing is pressed.
//  - Up: when the handler under the pointer is the control pressed at the down, still alive and still
//    interactable, it is clicked (Button runs onClick). Every up ends the press.
// The selection persists until the next pointer down (or SetSelectedGameObject).
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UILayout.h"

namespace Engine {

class GameObject;
class Selectable;

/// Pointer routing and selection. Static; main thread only.
/// Ownership: holds weak references to the selected object and the pressed control; owns nothing.
class EventSystem {
public:
    /// The object selected by the last press on an interactable control, or nullptr.
    static GameObject* currentSelectedGameObject();
    /// Selects `object` (nullptr clears the selection).
    static void SetSelectedGameObject(GameObject* object);
    /// The control held down by the pointer now, or nullptr.
    static Selectable* pressedSelectable();
    /// The handler a hit on `object` goes to: the nearest enabled Selectable on it or above it.
    static Selectable* HandlerFor(const GameObject* object);
    /// Every raycast target under `screenPoint`, top-most first, from a fresh layout pass.
    static std::vector<RaycastTarget> RaycastAll(Vector2 screenPoint);
    /// True when a raycast target lies under the pointer's current position.
    static bool IsPointerOverGameObject();

    /// Engine side: walks Input::eventsThisFrame() and routes them (see the file comment), building
    /// `pass` as needed.
    static void Process(UIPass& pass);
    /// Forgets the selection and any press (new app, tests).
    static void Reset();
};

}  // namespace Engine
