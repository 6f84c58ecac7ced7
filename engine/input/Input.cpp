/*
 * Holds pointer events in per-frame batches and turns one batch per BeginFrame into the static
 * state game code reads. Position and the held flag carry over between frames, while the three
 * this-frame flags are cleared at each start.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <utility>

namespace Engine {

void Input::QueueEvent(const PointerEvent& event, int frameOffset) {
    const size_t slot = static_cast<size_t>(std::max(frameOffset, 0));
    // Skipped slots become empty batches: offset 2 on an empty queue makes three, and the first
    // two frames apply nothing.
    if (s_batches.size() <= slot) s_batches.resize(slot + 1);
    s_batches[slot].push_back(event);
}

void Input::BeginFrame() {
    s_downThisFrame = false;
    s_upThisFrame = false;
    s_backThisFrame = false;
    s_frameEvents.clear();
    if (s_batches.empty()) return;
    // Swap rather than copy so the batch's storage is reused for this frame's event list.
    std::swap(s_frameEvents, s_batches.front());
    // Moves each later batch one frame nearer.
    s_batches.erase(s_batches.begin());
    // A Down and an Up in one batch leave both flags set and s_held false.
    for (const PointerEvent& e : s_frameEvents) Apply(e);
}

void Input::Apply(const PointerEvent& event) {
    switch (event.type) {
        case PointerEvent::Type::Down:
            s_position = event.position;
            s_held = true;
            s_downThisFrame = true;
            break;
        case PointerEvent::Type::Move:
            s_position = event.position;
            break;
        case PointerEvent::Type::Up:
            s_position = event.position;
            s_held = false;
            s_upThisFrame = true;
            break;
        case PointerEvent::Type::BackButton:
            s_backThisFrame = true;
            break;
    }
}

void Input::Reset() {
    s_batches.clear();
    s_frameEvents.clear();
    s_position = Vector2{};
    s_held = false;
    s_downThisFrame = false;
    s_upThisFrame = false;
    s_backThisFrame = false;
}

}  // namespace Engine
