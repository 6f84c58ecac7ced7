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
}

void SmashablePiece::Reconfig() {
    transform().SetLocalRotation(m_localRotation);
    transform().SetLocalPosition(m_localPosition);
    if (Engine::Rigidbody* body = m_body.Get()) {
        body->SetVelocity(m_velocity);
        body->SetAngularVelocity(m_angularVelocity);
        body->SetIsKinematic(true);
    }
}

void SmashablePiece::AddForce() {
    Engine::Rigidbody* body = m_body.Get();
    if (body == nullptr) return;
    body->SetIsKinematic(false);
    body->AddForce(transform().localPosition() * m_explosionForce, Engine::ForceMode::Impulse);
}
