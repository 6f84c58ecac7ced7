/*
 * Stores a piece's local pose and velocities on waking, so that AddForce can throw it outward and
 * Reconfig can bring it back.
 */
#include "gameplay/SmashablePiece.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"

void SmashablePiece::Awake() {
    m_body = GetComponent<Engine::Rigidbody>();
    m_localRotation = transform().localRotation();
    m_localPosition = transform().localPosition();
    if (Engine::Rigidbody* body = m_body.Get()) {
        m_velocity = body->velocity();
        m_angularVelocity = body->angularVelocity();
    }
    m_recorded = true;
}

Engine::Rigidbody* SmashablePiece::body() const {
    Engine::Rigidbody* body = m_body.Get();
    // Before Awake the reference is still empty, so the component is looked up directly.
    return body ? body : GetComponent<Engine::Rigidbody>();
}

void SmashablePiece::Reconfig() {
    if (!m_recorded) return;
    transform().SetLocalRotation(m_localRotation);
    transform().SetLocalPosition(m_localPosition);
    if (Engine::Rigidbody* body = this->body()) {
        body->SetVelocity(m_velocity);
        body->SetAngularVelocity(m_angularVelocity);
        body->SetIsKinematic(true);
    }
}

void SmashablePiece::AddForce() {
    Engine::Rigidbody* body = this->body();
    if (body == nullptr) return;
    body->SetIsKinematic(false);
    // With the default force of 10, a piece at (0, 2, 0) gets the impulse (0, 20, 0); one at the
    // origin gets none.
    body->AddForce(transform().localPosition() * m_explosionForce, Engine::ForceMode::Impulse);
}
