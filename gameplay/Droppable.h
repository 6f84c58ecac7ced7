#pragma once
// Droppable: what falls onto the smashable. It hangs still (kinematic) until the drop starts, then falls at
// a speed of its own making — not the physics engine's gravity — and on its first contact turns into loose
// physics and scatters.
//
// Fall, every frame while falling (positive velocity.y means downward):
//   1. while |velocity| < droppableSettings.maxDropVelocity:
//        velocity += (0, -1, 0) × dropSpeed × deltaTime × target frame rate;  dropSpeed ×= dropSpeedMultiplier
//      (dropSpeed is negative, so the fall accelerates geometrically until the cap; the speed is then held)
//   2. body position -= velocity × deltaTime
//   3. below y = 0 (fell past everything): clamped to 0, and one second later moved to the smashable, so a
//      drop always ends on the object.
// First contact (the body still kinematic): a heavy haptic, the body moved out of the overlap by the first
// contact's separation, made dynamic, kicked upward by a quarter of its fall speed and spun, and scattered
// (Obliterate). Landing on the "Floor" also plays the sand sound. Every contact stops the fall and the
// waiting rescue.
//
// A plain droppable whistles and falls on GameStarted and removes itself when the action replay ends; the
// Character overrides those steps. Main thread.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace Engine
class SmashablePiece;

/// A droppable object. Ownership: owned by its object; refers to its body, looks and pieces weakly.
class Droppable : public Engine::Component {
public:
    /// Tag of the ground; landing on it plays the sand sound.
    static constexpr const char* FLOOR_TAG = "Floor";
    /// Acceleration term of a plain droppable.
    static constexpr float PLAIN_DROP_SPEED = -0.2f;

    /// The moved physics body (taken from the object when it comes alive, unless set).
    Engine::Rigidbody* body() const { return m_body.Get(); }
    /// Uses `body` as the moved body.
    void SetBody(Engine::Rigidbody* body);
    /// The fall velocity kept by the component (positive y = downward), m/s.
    Engine::Vector3 velocity() const { return m_velocity; }
    /// Sets the fall velocity (the action replay restores a recorded one).
    void SetVelocity(Engine::Vector3 velocity) { m_velocity = velocity; }
    /// The acceleration term.
    float dropSpeed() const { return m_dropSpeed; }
    /// Sets the acceleration term.
    void SetDropSpeed(float dropSpeed) { m_dropSpeed = dropSpeed; }
    /// The looks: [0] intact, [1] scattered (set in the template; fewer than two: no look change).
    void SetStates(std::vector<Engine::GameObject*> states);
    /// True while falling.
    bool IsStarted() const { return m_started; }

    /// Starts (or, for the action replay, restarts) the fall: collider on, intact look, pieces back in place.
    virtual void SetStarted();
    /// Scatters: the scattered look, and the pieces (when there are any and a collider) fly apart.
    void Obliterate();

    /// Subscribes, takes the body (made kinematic), the pieces and the collider.
    void Awake() override;
    /// Nothing for a plain droppable (the Character sets itself up here).
    void Start() override {}
    /// One step of the fall while falling.
    void Update() override;
    /// Ends the subscriptions.
    void OnDestroy() override;
    /// Contact with anything (see the file comment).
    void OnCollisionEnter(const Engine::Collision& collision) override;

protected:
    /// GameStarted: whistle and fall.
    virtual void OnGameStarted();
    /// ActionReplayFinished: the droppable removes itself.
    virtual void OnActionReplayFinished();
    /// Stops falling (the velocity is kept).
    void StopFalling() { m_started = false; }
    /// The collider (own, or the first below).
    Engine::Collider* collider() const { return m_collider.Get(); }
    /// The pieces.
    const std::vector<Engine::WeakRef<SmashablePiece>>& pieces() const { return m_pieces; }

    /// The fall velocity (positive y = downward), m/s.
    Engine::Vector3 m_velocity;
    /// The acceleration term (negative).
    float m_dropSpeed = PLAIN_DROP_SPEED;
    /// True while falling.
    bool m_started = false;

private:
    void Fall();
    Engine::Routine Rescue();

    std::vector<Engine::WeakRef<Engine::GameObject>> m_states;
    Engine::WeakRef<Engine::Rigidbody> m_body;
    std::vector<Engine::WeakRef<SmashablePiece>> m_pieces;
    Engine::WeakRef<Engine::Collider> m_collider;
    Engine::RoutineHandle m_rescue;
};
