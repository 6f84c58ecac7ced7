#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// A sphere collider of `radius` metres (scaled by the largest axis of the object's scale).
/// Ownership: owned by its GameObject.
class SphereCollider final : public Collider {
public:
    /// Radius in object space (default 0.5).
    float radius() const { return m_radius; }
    /// Sets the radius.
    void SetRadius(float radius);
    /// The sphere in object space.
    ColliderShape Shape() const override;

private:
    float m_radius = 0.5f;
};

}  // namespace Engine
