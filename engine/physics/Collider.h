#pragma once
// Collider: the shape part of physics. A collider belongs to the nearest Rigidbody on its object or
// above it (all of a body's solid colliders form one compound shape), or, with no Rigidbody above it,
// is a static collider. A trigger collider (isTrigger) has no contact response and reports
// OnTriggerEnter/Exit instead of collisions.
//
// The collider takes part while it is enabled and its object is active. Changes (size, center, trigger
// flag, switching on and off, re-parenting) are picked up before the next physics step, or at once when
// a Rigidbody is asked something. Sizes follow the object's world scale.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Rigidbody;

/// A collider's primitive in its object's local frame, before scaling.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center;                ///< local offset of the shape's centre
    Vector3 size = Vector3::One();  ///< box: full size
    float radius = 0.5f;           ///< sphere and capsule
    float height = 2.f;            ///< capsule: tip to tip
    int direction = 1;             ///< capsule axis: 0 = X, 1 = Y, 2 = Z
};

/// Base of BoxCollider, SphereCollider and CapsuleCollider. Main thread only.
/// Ownership: owned by its GameObject; the physics system only refers to it while it is switched on.
class Collider : public Component {
public:
    ~Collider() override;

    /// True for a trigger: no contact response, OnTriggerEnter/Exit instead of collisions.
    bool isTrigger() const { return m_isTrigger; }
    /// Makes the collider a trigger or a solid.
    void SetIsTrigger(bool trigger);
    /// Local offset of the shape's centre (object space, before scaling).
    Vector3 center() const { return m_center; }
    /// Moves the shape's centre.
    void SetCenter(Vector3 center);
    /// The rigidbody this collider moves with, or nullptr for a static collider (or one not in the world).
    Rigidbody* attachedRigidbody() const;
    /// The primitive in object space, before scaling.
    virtual ColliderShape Shape() const = 0;

    /// Joins the physics world (built before the next step).
    void OnEnable() final;
    /// Leaves the physics world at once.
    void OnDisable() final;
    /// Leaves the physics world (if still in it).
    void OnDestroy() final;
    /// Re-parented: which body it belongs to is worked out again.
    void OnTransformParentChanged() final;

protected:
    Collider() = default;
    /// Tells the physics system that the shape changed.
    void ShapeChanged();

private:
    friend class PhysicsSystem;

    Vector3 m_center;
    bool m_isTrigger = false;
    bool m_registered = false;
    // Kept by the physics system:
    Rigidbody* m_attached = nullptr;  // body whose compound holds this collider (or that a trigger rides on)
    uint32_t m_objectId = 0;          // own physics object (static collider or trigger); 0 inside a compound
    bool m_ownObjectIsTrigger = false;
    uint32_t m_ownObjectOwner = 0;
};

}  // namespace Engine
