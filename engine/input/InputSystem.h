#pragma once
// The input slot of the frame: pumps the platform drivers, then applies one queued batch to Input.
#include <vector>

#include "engine/App.h"

namespace Engine {

/// A source of platform input (the SDL event pump). Pump() runs at the start of each input slot and
/// turns the platform's pending events into Input::QueueEvent(event) calls (offset 0: this frame).
class InputDriver {
public:
    virtual ~InputDriver() = default;
    /// Reads the platform's pending events into Input's queue. Main thread, once per frame.
    virtual void Pump() = 0;
};

/// Frame system for slot 1 (input). Add it before the UI system so the event system sees this frame's
/// pointer state. Without drivers it is the headless driver: only queued events arrive.
/// Ownership: does not own its drivers (they must outlive it or be removed first).
class InputSystem : public FrameSystem {
public:
    /// Resets Input (a new app starts with no pointer held and an empty queue).
    InputSystem();
    /// Adds a platform driver, pumped each frame in the order added.
    void AddDriver(InputDriver* driver);
    /// Removes a driver added earlier (unknown ones are ignored).
    void RemoveDriver(InputDriver* driver);
    /// Slot 1: pump drivers, then apply the next batch of queued events.
    void PollInput() override;

private:
    std::vector<InputDriver*> m_drivers;
};

}  // namespace Engine
