/*
 * Starts one countdown when the object is first enabled; enabling it again neither restarts the
 * countdown nor adds a second one.
 */
#include "gameplay/TimedDestroy.h"

#include "engine/GameObject.h"
#include "engine/World.h"

void TimedDestroy::OnEnable() {
    if (m_counting) return;
    m_counting = true;
    StartRoutine(Countdown(m_seconds));
}

Engine::Routine TimedDestroy::Countdown(float seconds) {
    if (seconds > 0.f) {
        co_await Engine::WaitForSeconds(seconds);
    } else {
        co_await Engine::NextFrame();
    }
    Engine::Destroy(&gameObject());
}
