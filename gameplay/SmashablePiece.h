#pragma once
// SmashablePiece: one breakable piece of a smashable (or of a droppable). It remembers its rest pose so a
// shattered object can be put back together (the action replay does that before each replayed impact),
// and flies outward from its object's origin when pushed.
//
// The rest pose is recorded when the piece comes alive: the shattered set is switched on in the frame it is
// pushed, so a pose recorded at the piece's first frame would already be the pushed one.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Rigidbody;
}

/// A breakable piece. Ownership: owned by its object; refers to its body weakly.
class SmashablePiece : public Engine::Component {
public:
    /// A piece pushed with `explosionForce` (impulse per metre of its local position).
    explicit SmashablePiece(float explosionForce = 10.f) : m_explosionForce(explosionForce) {}

    /// Restores the recorded local pose, velocity and angular velocity and makes the body kinematic. A piece
    /// that never came alive has nothing recorded and stays as it is.
    void Reconfig();
    /// Makes the body dynamic and pushes it: an impulse of local position × explosion force.
    void AddForce();
    /// The impulse per metre of local position.
    float explosionForce() const { return m_explosionForce; }
    /// The piece's body (this object's Rigidbody), or nullptr.
    Engine::Rigidbody* body() const;
    /// The recorded rest position (local).
    Engine::Vector3 RestPosition() const { return m_localPosition; }

    /// Takes the body and records the rest pose.
    void Awake() override;

private:
    float m_explosionForce;
    Engine::WeakRef<Engine::Rigidbody> m_body;
    Engine::Quaternion m_localRotation;
    Engine::Vector3 m_localPosition;
    Engine::Vector3 m_velocity;
    Engine::Vector3 m_angularVelocity;
    bool m_recorded = false;
};
