#pragma once
// ObjectHealthBar: the game screen's bar of the current object's health. When it comes alive it reads the
// full health (object manager) and the stored "smashable_health" and fills both bars to the fraction left.
// On SmashableHit the main bar drops to the new stored fraction at once while the secondary bar holds the
// old value for 0.5 s of game time and then drains to the new one over the next 0.5 s. Main thread.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

/// The health bar. Ownership: owned by its object; refers to its images and text weakly.
class ObjectHealthBar : public Engine::Component {
public:
    /// Seconds the secondary bar holds the old value.
    static constexpr float TRAIL_HOLD = 0.5f;
    /// Seconds the secondary bar takes to drain.
    static constexpr float TRAIL_DRAIN = 0.5f;

    /// Sets the widgets (template builders).
    void SetWidgets(Engine::Image* healthBar, Engine::Image* secondaryHealthBar, Engine::Text* objectName);
    /// Reads the health and the name, fills the bars, follows SmashableHit.
    void Awake() override;
    /// Ends the subscription.
    void OnDestroy() override;
    /// The health known to the bar.
    int64_t GetCurrentHealth() const { return m_objectCurrentHealth; }

private:
    void OnSmashableHit();
    Engine::Routine Trail(float start, float end);
    float Fraction(int64_t health) const;

    Engine::WeakRef<Engine::Image> m_healthBar;
    Engine::WeakRef<Engine::Image> m_secondaryHealthBar;
    Engine::WeakRef<Engine::Text> m_objectName;
    int64_t m_objectFullHealth = 1;
    int64_t m_objectCurrentHealth = 1;
    Engine::RoutineHandle m_trail;
};
