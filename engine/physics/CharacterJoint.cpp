/*
 * Holds the settings of a ragdoll joint and keeps its place in the physics system's list. OnEnable
 * registers it; OnDisable, OnDestroy or the destructor takes it out, with m_registered guarding
 * against doing so twice. Setters store a value and call Changed, which only marks the joint for
 * rebuilding.
 */
#include "engine/physics/CharacterJoint.h"

#include <algorithm>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

CharacterJoint::~CharacterJoint() {
    if (m_registered) {
        if (PhysicsSystem* s = PhysicsSystem::Current()) s->Unregister(*this);
    }
}

void CharacterJoint::Changed() {
    if (!m_registered) return;
    // A fresh joint is made at the bodies' current pose before the next step.
    m_builtBody = 0;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->MarkJointsDirty();
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    m_connectedBody = body;
    Changed();
}

void CharacterJoint::SetAnchor(Vector3 anchor) {
    m_anchor = anchor;
    Changed();
}

void CharacterJoint::SetAxis(Vector3 axis) {
    m_axis = axis;
    Changed();
}

void CharacterJoint::SetSwingAxis(Vector3 axis) {
    m_swingAxis = axis;
    Changed();
}

// Swapping comes before clamping, so the stored pair stays ordered: (90, -200) becomes (-200, 90)
// and is kept as (-180, 90).
void CharacterJoint::SetTwistLimits(float low, float high) {
    if (low > high) std::swap(low, high);
    m_lowTwist = std::clamp(low, -180.f, 180.f);
    m_highTwist = std::clamp(high, -180.f, 180.f);
    Changed();
}

void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    m_swing1 = std::clamp(swing1, 0.f, 180.f);
    m_swing2 = std::clamp(swing2, 0.f, 85.f);
    Changed();
}

bool CharacterJoint::isConnected() const {
    PhysicsSystem* s = PhysicsSystem::Current();
    // The id can outlast the joint, because the world drops joints together with a removed body,
    // so the world is asked too.
    return m_registered && s && m_jointId && s->world().HasJoint(m_jointId);
}

void CharacterJoint::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Require()) s->Register(*this);
}

void CharacterJoint::OnDisable() {
    if (!m_registered) return;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->Unregister(*this);
}

void CharacterJoint::OnDestroy() { OnDisable(); }

}  // namespace Engine
