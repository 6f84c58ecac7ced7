/*
 * Links a component to the body that the physics system keeps for it. Property setters store the
 * value in the component first and then, if BodyId() gives a nonzero id, pass it on to the physics
 * world; forces and velocities have no stored copy, so without a body they are dropped. Position
 * and rotation go through the transform, with m_moveRequested telling a sweep from a teleport.
 * OnEnable registers the component with the physics system, and OnDisable, OnDestroy and the
 * destructor unregister it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/physics/PhysicsSystem.h"

namespace Engine {

namespace {

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

PhysicsForceMode ModeOf(ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: return PhysicsForceMode::Force;
        case ForceMode::Acceleration: return PhysicsForceMode::Acceleration;
        case ForceMode::Impulse: return PhysicsForceMode::Impulse;
        case ForceMode::VelocityChange: return PhysicsForceMode::VelocityChange;
    }
    return PhysicsForceMode::Force;
}

// Null when there is no physics system. Callers dereference the result unchecked because they
// first got a nonzero BodyId(), which needs a current system.
PhysicsWorld* WorldOf() {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? &s->world() : nullptr;
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (m_registered) {
        if (PhysicsSystem* s = PhysicsSystem::Current()) s->Unregister(*this);
    }
}

uint32_t Rigidbody::BodyId() const {
    if (!m_registered) return 0;
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) return 0;
    // Pending changes are built before m_bodyId is read, since the build may be what gives this
    // component its body.
    s->Flush();
    return m_bodyId;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_isKinematic == kinematic) return;
    // Stored before BodyId() runs, because that call may build the body and the fields hold the
    // values it enters with.
    m_isKinematic = kinematic;
    if (uint32_t id = BodyId()) WorldOf()->SetMotion(id, kinematic ? PhysicsMotion::Kinematic : PhysicsMotion::Dynamic);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused along with zero and negative masses.
    if (!(mass > 0.f)) {
        Log::Write(LogSeverity::Error, "Physics", "Rigidbody::SetMass: mass must be above 0 kg; the old mass is kept");
        return;
    }
    m_mass = mass;
    if (uint32_t id = BodyId()) WorldOf()->SetMass(id, mass);
}

void Rigidbody::SetDrag(float drag) {
    // Negative values and NaN both become 0, as neither compares above 0.
    m_drag = drag > 0.f ? drag : 0.f;
    if (uint32_t id = BodyId()) WorldOf()->SetDrag(id, m_drag, m_angularDrag);
}

void Rigidbody::SetAngularDrag(float drag) {
    m_angularDrag = drag > 0.f ? drag : 0.f;
    if (uint32_t id = BodyId()) WorldOf()->SetDrag(id, m_drag, m_angularDrag);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    if (uint32_t id = BodyId()) WorldOf()->SetUseGravity(id, useGravity);
}

Vector3 Rigidbody::velocity() const {
    uint32_t id = BodyId();
    return id ? FromBt(WorldOf()->LinearVelocity(id)) : Vector3::Zero();
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (uint32_t id = BodyId()) WorldOf()->SetLinearVelocity(id, Bt(velocity));
}

Vector3 Rigidbody::angularVelocity() const {
    uint32_t id = BodyId();
    return id ? FromBt(WorldOf()->AngularVelocity(id)) : Vector3::Zero();
}

void Rigidbody::SetAngularVelocity(Vector3 angularVelocity) {
    if (uint32_t id = BodyId()) WorldOf()->SetAngularVelocity(id, Bt(angularVelocity));
}

Vector3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::SetPosition(Vector3 position) {
    // The transform is the truth between steps; the next step teleports the body there.
    transform().SetPosition(position);
    // Position and rotation share this one flag, so a teleport also cancels the sweep asked for by
    // an earlier MovePosition or MoveRotation.
    m_moveRequested = false;
}

Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::SetRotation(Quaternion rotation) {
    transform().SetRotation(rotation);
    m_moveRequested = false;
}

void Rigidbody::MovePosition(Vector3 position) {
    transform().SetPosition(position);
    // Stays false for a dynamic body, which makes the call equal to SetPosition.
    m_moveRequested = m_isKinematic;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    transform().SetRotation(rotation);
    m_moveRequested = m_isKinematic;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    uint32_t id = BodyId();
    if (!id) return position();
    // Between steps the transform may have moved; carry the centre of mass along with it.
    PhysicsWorld* w = WorldOf();
    btTransform pose = w->Pose(id);
    // Takes the centre into the body's own frame with the body's pose, then places it again with
    // the transform's. Without rotation, a body at x = 2 with its centre at x = 3 gives local x =
    // 1; if the transform is now at x = 10, the result is x = 11.
    btVector3 local = pose.invXform(w->CenterOfMass(id));
    const Quaternion r = rotation();
    return position() + r * FromBt(local);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (uint32_t id = BodyId()) WorldOf()->AddForce(id, Bt(force), ModeOf(mode));
}

// Uses the transform's rotation, so a turn made since the last step already counts.
void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (uint32_t id = BodyId()) WorldOf()->AddTorque(id, Bt(torque), ModeOf(mode));
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::Sleep() {
    if (uint32_t id = BodyId()) WorldOf()->Sleep(id);
}

void Rigidbody::WakeUp() {
    if (uint32_t id = BodyId()) WorldOf()->WakeUp(id);
}

bool Rigidbody::IsSleeping() const {
    uint32_t id = BodyId();
    return id && WorldOf()->IsSleeping(id);
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Require()) s->Register(*this);
}

void Rigidbody::OnDisable() {
    if (!m_registered) return;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->Unregister(*this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::OnTransformParentChanged() {
    if (!m_registered) return;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->MarkDirty();
}

}  // namespace Engine
