#pragma once
// DayNightCycle: plays the scene's 60 s day/night animation ("DayNightCycle01") so that one cycle lasts
// gameplaySettings.dayNightTime ms, starting at the normalised point dayCycleStart: animator speed =
// 60 ÷ (dayNightTime ÷ 1000). Applied before the first frame and again on every settings update; a
// dayNightTime of 0 or less leaves the cycle at its normal speed. Main thread.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Animator;
}

/// The day/night cycle. Ownership: owned by its object; refers to the animator weakly.
class DayNightCycle : public Engine::Component {
public:
    /// The cycle's state.
    static constexpr const char* CYCLE_STATE = "DayNightCycle01";
    /// Length of the cycle's clip in seconds.
    static constexpr float CYCLE_CLIP_SECONDS = 60.f;

    /// The animator holding CYCLE_STATE.
    void SetAnimator(Engine::Animator* animator) { m_animator = animator; }
    /// The animator speed for a cycle of `dayNightTimeMs` (1 when the time is not positive). Pure.
    static float SpeedFor(int64_t dayNightTimeMs);

    /// Follows settings updates.
    void Awake() override;
    /// Starts the cycle from the current settings.
    void Start() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void Apply();
    Engine::WeakRef<Engine::Animator> m_animator;
};
