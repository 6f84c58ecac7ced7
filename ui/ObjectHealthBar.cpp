/*
 * Shows an object's health as two fills, one that jumps and one that follows later. Awake caches
 * the full and stored health and fills both bars; OnSmashableHit moves from the cached value to
 * the newly stored one, so the health must be stored before SmashableHit is raised.
 */
#include "ui/ObjectHealthBar.h"

#include "core/Zandor.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/Smashable.h"

namespace {
constexpr const char* HEALTH_KEY = "smashable_health";
}

void ObjectHealthBar::SetWidgets(Engine::Image* healthBar, Engine::Image* secondaryHealthBar, Engine::Text* objectName) {
    m_healthBar = healthBar;
    m_secondaryHealthBar = secondaryHealthBar;
    m_objectName = objectName;
}

void ObjectHealthBar::Awake() {
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool, Smashable*) { OnSmashableHit(); });
    m_objectFullHealth = ObjectManager::Instance()->GetSmashableHealth();
    m_objectCurrentHealth = Zandor::GetLong(HEALTH_KEY, m_objectFullHealth);
    if (auto* name = m_objectName.Get()) name->SetText(Smashable::GetLocalisedNameOfSmashable());
    const float fill = Fraction(m_objectCurrentHealth);
    if (auto* bar = m_healthBar.Get()) bar->SetFillAmount(fill);
    if (auto* bar = m_secondaryHealthBar.Get()) bar->SetFillAmount(fill);
}

void ObjectHealthBar::OnDestroy() { GameplayEvents::SmashableHit.Unsubscribe(this); }

float ObjectHealthBar::Fraction(int64_t health) const {
    // The casts come first because integer division would give 0 for positive health below full:
    // 150 of 200 is 0.75.
    return m_objectFullHealth > 0 ? static_cast<float>(health) / static_cast<float>(m_objectFullHealth) : 0.f;
}

void ObjectHealthBar::OnSmashableHit() {
    const int64_t stored = Zandor::GetLong(HEALTH_KEY, m_objectFullHealth);
    const float start = Fraction(m_objectCurrentHealth);
    const float end = Fraction(stored);
    // Two trails at once would both write the secondary bar's fill.
    if (m_trail) StopRoutine(m_trail);
    if (gameObject().activeInHierarchy()) m_trail = StartRoutine(Trail(start, end));
    if (auto* bar = m_healthBar.Get()) bar->SetFillAmount(end);
    m_objectCurrentHealth = stored;
}

Engine::Routine ObjectHealthBar::Trail(float start, float end) {
    co_await Engine::WaitForSeconds(TRAIL_HOLD);
    float elapsed = 0.f;
    while (elapsed < TRAIL_DRAIN) {
        elapsed += Engine::Time::deltaTime();
        // The factor 2 is 1 / TRAIL_DRAIN and has to change with it. Going from 1.0 to 0.6, the
        // bar stands at 0.8 after 0.25 s.
        if (auto* bar = m_secondaryHealthBar.Get()) bar->SetFillAmount(Engine::Mathf::Lerp(start, end, 2.f * elapsed));
        co_await Engine::NextFrame();
    }
}
