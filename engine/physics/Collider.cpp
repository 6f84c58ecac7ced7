/*
 * Connects a collider component to the physics system: enabling registers it, while disabling or
 * destroying it takes it out, guarded by m_registered. Changes to the shape, trigger flag or
 * parent only mark the system dirty, and the rebuild comes later.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsSystem.h"

namespace Engine {

Collider::~Collider() {
    // Normally already gone through OnDisable; this covers a collider torn down without its hooks.
    if (m_registered) {
        if (PhysicsSystem* s = PhysicsSystem::Current()) s->Unregister(*this);
    }
}

void Collider::SetIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 center) {
    m_center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (!m_registered) return;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->MarkDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!m_registered) return nullptr;
    // m_attached is only worked out in a rebuild, so without this it could still name the body
    // from before a re-parent.
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->Flush();
    return m_attached;
}

void Collider::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Require()) s->Register(*this);
}

void Collider::OnDisable() {
    if (!m_registered) return;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->Unregister(*this);
}

void Collider::OnDestroy() { OnDisable(); }

void Collider::OnTransformParentChanged() { ShapeChanged(); }

}  // namespace Engine
