/*
 * Describes a sphere collider from its centre and radius; SetRadius drops the sign, then reports
 * the change.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace Engine {

void SphereCollider::SetRadius(float radius) {
    m_radius = std::fabs(radius);
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center();
    s.radius = m_radius;
    return s;
}

}  // namespace Engine
