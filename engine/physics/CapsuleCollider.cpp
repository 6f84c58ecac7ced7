/*
 * Keeps a capsule's dimensions non-negative and its axis within 0..2, reports each change through
 * ShapeChanged, and packs the values into a ColliderShape on request; a height of -3 is stored as
 * 3.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void CapsuleCollider::SetRadius(float radius) {
    m_radius = std::fabs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = std::fabs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    m_direction = std::clamp(direction, 0, 2);
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center();
    s.radius = m_radius;
    s.height = m_height;
    s.direction = m_direction;
    return s;
}

}  // namespace Engine
