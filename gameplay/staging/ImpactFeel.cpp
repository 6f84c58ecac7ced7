/*
 * Turns each hit into a decaying camera shake and, when the object survives at normal time scale,
 * a brief slowdown. OnHit only sets the amplitude, counters and time scale; LateUpdate then moves
 * the camera and counts down, and RestAfterDrawing takes the same offset off after the frame. The
 * camera's rotation must not change between those two steps, because both turn m_applied by the
 * current rotation.
 */
#include "gameplay/staging/ImpactFeel.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/Smashable.h"
#include "gameplay/UpgradeManager.h"

int64_t ImpactFeel::HitDamage() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    return upgrades ? static_cast<int64_t>(upgrades->GetPowerBenefit()) : 0;
}

float ImpactFeel::DamageShare(bool destroyed, int64_t damage, int64_t fullHealth) {
    if (destroyed) return 1.f;
    if (fullHealth <= 0 || damage <= 0) return 0.f;
    return std::min(1.f, static_cast<float>(damage) / static_cast<float>(fullHealth));
}

Engine::Vector3 ImpactFeel::ShakeOffset(int frame, float amplitude) {
    if (frame < 0 || frame >= SHAKE_FRAMES || amplitude <= 0.f) return {};
    // A fixed wobble, fading linearly: two unrelated frequencies so the view does not swing on a line.
    const float fade = 1.f - static_cast<float>(frame) / static_cast<float>(SHAKE_FRAMES);
    const float f = static_cast<float>(frame);
    return Engine::Vector3(std::sin(f * 2.1f + 0.5f), std::sin(f * 2.9f + 1.3f), 0.f) * (amplitude * fade);
}

void ImpactFeel::Awake() {
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable* smashable) { OnHit(destroyed, smashable); });
}

void ImpactFeel::Start() { StartRoutine(RestAfterDrawing()); }

void ImpactFeel::OnDestroy() {
    GameplayEvents::SmashableHit.Unsubscribe(this);
    if (m_hitStopFrames > 0 && Engine::Time::timeScale() == HIT_STOP_SCALE) Engine::Time::SetTimeScale(1.f);
}

void ImpactFeel::OnHit(bool destroyed, Smashable* smashable) {
    const int64_t full = smashable ? smashable->GetMaxHealth() : 0;
    // A share of 0.5 gives an amplitude of 0.06 + 0.29 × 0.5 = 0.205 m and a stop of 3 + round(0.5
    // × 4) = 5 frames; a null smashable gives share 0 unless destroyed, the feeblest shake.
    const float share = DamageShare(destroyed, HitDamage(), full);
    m_amplitude = SHAKE_MIN + (SHAKE_MAX - SHAKE_MIN) * share;
    // A hit during a running hit-stop restarts the shake but leaves the stop's count alone, as the
    // scale is no longer 1.
    m_shakeFrame = 0;
    if (destroyed || Engine::Time::timeScale() != 1.f) return;  // the replay's slow motion, or a pause, owns time
    m_hitStopFrames = HIT_STOP_MIN_FRAMES +
                      static_cast<int>(std::lround(share * static_cast<float>(HIT_STOP_MAX_FRAMES - HIT_STOP_MIN_FRAMES)));
    Engine::Time::SetTimeScale(HIT_STOP_SCALE);
}

void ImpactFeel::LateUpdate() {
    // Game time is given back only while the scale is still the one set here, so a pause or slow
    // motion begun meanwhile is kept.
    if (m_hitStopFrames > 0 && --m_hitStopFrames == 0 && Engine::Time::timeScale() == HIT_STOP_SCALE)
        Engine::Time::SetTimeScale(1.f);
    if (m_shakeFrame >= SHAKE_FRAMES) {
        m_drawn = {};
        return;
    }
    m_applied = ShakeOffset(m_shakeFrame++, m_amplitude);
    m_drawn = m_applied;
    // In camera space, so the view shakes sideways and up whatever way the camera looks.
    transform().SetPosition(transform().position() + transform().rotation() * m_applied);
}

Engine::Routine ImpactFeel::RestAfterDrawing() {
    for (;;) {
        co_await Engine::EndOfFrame();
        if (m_applied.sqrMagnitude() > 0.f) {
            transform().SetPosition(transform().position() - transform().rotation() * m_applied);
            m_applied = {};
        }
    }
}
