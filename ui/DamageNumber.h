#pragma once
// DamageNumber: the floating number of a hit, on the game screen. On SmashableHit the text shows the hit's
// damage ("-28") where the droppable struck the object on screen, then rises RISE canvas units and fades over LIFE_FRAMES frames, and hides.
// Frame-counted, so it looks the same at any frame rate of the fixed-step runs and draws no random numbers.
// Main thread.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Text;
}
class Smashable;

/// The game screen's damage number. Ownership: owned by its object; refers to its texts weakly.
class DamageNumber : public Engine::Component {
public:
    static constexpr int LIFE_FRAMES = 60;  ///< Frames the number stays.
    static constexpr float RISE = 120.f;    ///< Canvas units it rises over its life.

    /// The texts it writes (children of this object's rect, which it moves): the number and its shadow.
    void SetTexts(Engine::Text* value, Engine::Text* shadow) {
        m_text = value;
        m_shadow = shadow;
    }
    /// The text of a hit of `damage`: "-" and the amount with thousands separators.
    static std::string Format(int64_t damage);
    /// Frames the number is still shown (0 when hidden).
    int GetFramesLeft() const { return m_framesLeft; }

    /// Follows SmashableHit.
    void Awake() override;
    /// Hidden until a hit.
    void Start() override;
    /// Rises and fades.
    void Update() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void OnHit(Smashable* smashable);

    Engine::WeakRef<Engine::Text> m_text;
    Engine::WeakRef<Engine::Text> m_shadow;
    Engine::Vector2 m_start;
    int m_framesLeft = 0;
};
