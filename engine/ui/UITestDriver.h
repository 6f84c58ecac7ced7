#pragma once
// UITestDriver: taps the real UI the way a player would, for tests and the autoplay bot. A tap goes
// through the input queue and the event system's hit testing, so a blocker, a popup on top or a
// non-interactable button stops it exactly as it would stop a finger.
#include "engine/Math.h"

namespace Engine {

class GameObject;

/// Tap helpers. Static; main thread only. Nothing owned.
class UITestDriver {
public:
    /// Queues a tap at the centre of `object`'s on-screen rect: the press at the next input slot, the
    /// release at the one after (when input is already queued, the tap follows it). The hit test happens
    /// when the press is applied. False (nothing queued) when the object is not active under a canvas.
    static bool Click(const GameObject& object);
    /// Queues a tap at a screen point (press, then release one frame later; after any queued input).
    static void ClickAt(Vector2 screenPoint);
    /// The centre of `object`'s on-screen rect, computed now. False when the object is not active under
    /// a canvas.
    static bool CenterOf(const GameObject& object, Vector2& out);
    /// True when a tap at `object`'s centre would reach an interactable control that belongs to the
    /// object (the nearest selectable on or above the object is the one the hit goes to).
    static bool IsClickable(const GameObject& object);
    /// The object holding the top-most raycast target at `screenPoint` now, or nullptr.
    static GameObject* TopMostAt(Vector2 screenPoint);
};

}  // namespace Engine
