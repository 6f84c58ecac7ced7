/*
 * Stores a box's size and describes it as a ColliderShape.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace Engine {

void BoxCollider::SetSize(Vector3 size) {
    // A size of (-2, 1, 3) is kept as (2, 1, 3).
    m_size = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center();
    s.size = m_size;
    return s;
}

}  // namespace Engine
