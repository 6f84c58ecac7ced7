#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// A capsule collider: `height` metres tip to tip along `direction`, `radius` metres thick. A height
/// below twice the radius makes a sphere.
/// Ownership: owned by its GameObject.
class CapsuleCollider final : public Collider {
public:
    /// Radius in object space (default 0.5).
    float radius() const { return m_radius; }
    /// Sets the radius.
    void SetRadius(float radius);
    /// Length tip to tip in object space (default 2).
    float height() const { return m_height; }
    /// Sets the length.
    void SetHeight(float height);
    /// Axis: 0 = X, 1 = Y (default), 2 = Z.
    int direction() const { return m_direction; }
    /// Sets the axis (clamped to 0..2).
    void SetDirection(int direction);
    /// The capsule in object space.
    ColliderShape Shape() const override;

private:
    float m_radius = 0.5f;
    float m_height = 2.f;
    int m_direction = 1;
};

}  // namespace Engine
