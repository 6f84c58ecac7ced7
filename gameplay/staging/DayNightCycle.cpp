/*
 * Restarts the day/night state at the configured point and sets its speed, both when the component
 * starts and on each settings update, through the shared Apply.
 */
#include "gameplay/staging/DayNightCycle.h"

#include "core/Zandor.h"
#include "engine/animation/Animator.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsEvents.h"

float DayNightCycle::SpeedFor(int64_t dayNightTimeMs) {
    // A zero or negative length would divide by zero; such a record keeps the clip's own pace.
    if (dayNightTimeMs <= 0) return 1.f;
    // 120000 ms is 120 s, so the 60 s clip plays at 60 / 120 = 0.5.
    return CYCLE_CLIP_SECONDS / (static_cast<float>(dayNightTimeMs) / 1000.f);
}

void DayNightCycle::Awake() {
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { Apply(); });
}

void DayNightCycle::OnDestroy() { ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this); }

void DayNightCycle::Start() { Apply(); }

void DayNightCycle::Apply() {
    Engine::Animator* animator = m_animator.Get();
    auto settings = Zandor::GetGameSettings();
    // Without settings the animator is left as it is until an update brings them.
    if (animator == nullptr || !settings || !settings->gameplaySettings) return;
    animator->Play(CYCLE_STATE, -1, settings->gameplaySettings->dayCycleStart);
    animator->SetSpeed(SpeedFor(settings->gameplaySettings->dayNightTime));
}
