/*
 * Finds where an object lies on screen, queues taps there and predicts whether they would land.
 * Click and IsClickable both start from CenterOf. Click only queues input, while TopMostAt and
 * IsClickable build a fresh layout at once.
 */
#include "engine/ui/UITestDriver.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UILayout.h"

namespace Engine {

bool UITestDriver::CenterOf(const GameObject& object, Vector2& out) {
    if (object.IsPendingDestroy() || !object.activeInHierarchy()) return false;
    UIFrame frame;
    if (!UILayout::FrameOf(object.transform(), frame)) return false;
    out = frame.ScreenRect().center();
    return true;
}

bool UITestDriver::Click(const GameObject& object) {
    Vector2 center;
    if (!CenterOf(object, center)) return false;
    ClickAt(center);
    return true;
}

void UITestDriver::ClickAt(Vector2 screenPoint) {
    // Taps queued back to back play one after another instead of interleaving their presses.
    const int start = Input::pendingFrames();
    // With pendingFrames() at 2, Down is queued at 2 and Up at 3, so press and release fall in
    // separate frames.
    Input::QueueEvent({PointerEvent::Type::Down, screenPoint}, start);
    Input::QueueEvent({PointerEvent::Type::Up, screenPoint}, start + 1);
}

GameObject* UITestDriver::TopMostAt(Vector2 screenPoint) {
    UIPass pass;
    pass.Build();
    const RaycastTarget* hit = pass.Raycast(screenPoint);
    return hit != nullptr ? hit->object : nullptr;
}

bool UITestDriver::IsClickable(const GameObject& object) {
    Vector2 center;
    if (!CenterOf(object, center)) return false;
    Selectable* own = EventSystem::HandlerFor(&object);
    if (own == nullptr || !own->IsInteractable()) return false;
    GameObject* top = TopMostAt(center);
    // Handlers are compared, not objects, so a label drawn over its own button still counts as the
    // button.
    return top != nullptr && EventSystem::HandlerFor(top) == own;
}

}  // namespace Engine
