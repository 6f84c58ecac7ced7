#pragma once
// Player input as game code reads it: the primary pointer (mouse button 0 or the first touch) and the
// system back button, sampled once per frame at the input slot of App::Frame.
//
// How events arrive: drivers (the headless queue used by tests and the autoplay bot, the SDL event pump
// with a display) call Input::QueueEvent. Events are grouped in per-frame batches: offset 0 is applied at
// the next input slot, offset 1 at the one after, and so on. InputSystem (InputSystem.h) applies one batch
// per frame, in queue order, so a press and its release can be spread over two frames exactly like a tap.
//
// Coordinates: screen pixels, origin at the bottom-left, y up (the UI toolkit's convention; the SDL
// driver flips y).
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace Engine {

/// One pointer or button event as delivered by a driver.
struct PointerEvent {
    /// What happened.
    enum class Type : uint8_t {
        Down,        ///< The primary pointer went down at `position`.
        Move,        ///< The primary pointer moved to `position` (held or hovering).
        Up,          ///< The primary pointer was released at `position`.
        BackButton,  ///< The system back button (Android back, Escape on desktop) was pressed.
    };
    Type type = Type::Move;  ///< Kind of event.
    Vector2 position;        ///< Screen position in pixels (ignored for BackButton).
};

/// Per-frame input state. Static; main thread only. Written by InputSystem at the input slot, read by
/// everyone afterwards in the same frame.
/// Ownership: holds the pending event batches and this frame's events; owns nothing else.
class Input {
public:
    /// True while the primary pointer is held down (after this frame's events).
    static bool GetPointer() { return s_held; }
    /// True when the primary pointer went down during this frame.
    static bool GetPointerDown() { return s_downThisFrame; }
    /// True when the primary pointer was released during this frame.
    static bool GetPointerUp() { return s_upThisFrame; }
    /// Last known primary pointer position (screen pixels, bottom-left origin).
    static Vector2 pointerPosition() { return s_position; }
    /// True when the system back button was pressed during this frame.
    static bool GetBackButtonDown() { return s_backThisFrame; }
    /// The events applied in this frame's input slot, in order (the UI event system walks them).
    static const std::vector<PointerEvent>& eventsThisFrame() { return s_frameEvents; }

    /// Queues an event for the input slot `frameOffset` frames from now (0 = the next input slot).
    /// Negative offsets count as 0.
    static void QueueEvent(const PointerEvent& event, int frameOffset = 0);
    /// Number of batches still waiting (0 when the queue is drained).
    static int pendingFrames() { return static_cast<int>(s_batches.size()); }

    /// Engine side (InputSystem): clears this frame's flags, applies the next batch. Main thread.
    static void BeginFrame();
    /// Forgets every queued event and resets the pointer state (tests; InputSystem's constructor).
    static void Reset();

private:
    static void Apply(const PointerEvent& event);

    static inline std::vector<std::vector<PointerEvent>> s_batches;
    static inline std::vector<PointerEvent> s_frameEvents;
    static inline Vector2 s_position;
    static inline bool s_held = false;
    static inline bool s_downThisFrame = false;
    static inline bool s_upThisFrame = false;
    static inline bool s_backThisFrame = false;
};

}  // namespace Engine
