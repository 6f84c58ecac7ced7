/*
 * Polls airplane mode on a countdown and closes the popup once the mode is off.
 */
#include "core/ui/PopUpForceConnection.h"

#include "core/Zandor.h"
#include "engine/Time.h"

namespace ZDCore {

void PopUpForceConnection::Update() {
    if (IsClosing()) return;
    m_timer -= Engine::Time::deltaTime();
    if (m_timer > 0.f) return;
    // Restarts from the full interval and drops the overshoot: with 0.4 s frames, checks come
    // every 1.2 s.
    m_timer = CHECK_TIME;
    if (!Zandor::IsInAirplaneMode()) Close();
}

}  // namespace ZDCore
