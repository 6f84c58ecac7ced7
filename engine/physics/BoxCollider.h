#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// A box collider, `size` metres (before scaling) centred on `center`.
/// Ownership: owned by its GameObject.
class BoxCollider final : public Collider {
public:
    /// Full size of the box in object space (default 1×1×1).
    Vector3 size() const { return m_size; }
    /// Resizes the box (negative components are taken as positive).
    void SetSize(Vector3 size);
    /// The box in object space.
    ColliderShape Shape() const override;

private:
    Vector3 m_size = Vector3::One();
};

}  // namespace Engine
