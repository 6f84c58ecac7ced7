#pragma once
// The wall clock. Everything that needs "now" as epoch time asks Engine::Clock, so tests can
// move time by hand. Game time (Time::deltaTime and friends) is a separate stream.
#include <cstdint>
#include <functional>

namespace Engine {

/// Process-wide injectable wall clock. Main thread writes; reads are safe from any thread.
class Clock {
public:
    /// Milliseconds since 1970-01-01 UTC: the system clock, or the fake when one is set.
    static int64_t NowMs();
    /// Replaces the clock with a fixed fake time (tests). Stays until ClearFake().
    static void SetFakeMs(int64_t epochMs);
    /// Moves the fake clock forward (or back with a negative delta); starts it from the real time if unset.
    static void AdvanceFakeMs(int64_t deltaMs);
    /// Goes back to the system clock.
    static void ClearFake();
    /// True while a fake time is set.
    static bool IsFake();
};

}  // namespace Engine
