#pragma once
// TimedDestroy: removes its object a number of seconds (game time) after it came alive. Hit effects and
// other short-lived objects carry it, so whoever spawns them does not have to keep track of them.
#include "engine/Component.h"

/// Destroys its object after `seconds` of scaled time. Ownership: owned by its object.
class TimedDestroy : public Engine::Component {
public:
    /// Destroys the object `seconds` after it comes alive (0 or less: at the end of the next frame).
    explicit TimedDestroy(float seconds) : m_seconds(seconds) {}
    /// Seconds until the object goes, counted from coming alive.
    float seconds() const { return m_seconds; }
    /// Starts the countdown.
    void OnEnable() override;

private:
    Engine::Routine Countdown(float seconds);
    float m_seconds;
    bool m_counting = false;
};
