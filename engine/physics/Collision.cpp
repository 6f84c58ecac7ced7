/*
 * Reaches the other object's transform here, where GameObject is a complete type.
 */
#include "engine/physics/Collision.h"

#include "engine/GameObject.h"

namespace Engine {

Transform& Collision::transform() const { return m_gameObject->transform(); }

}  // namespace Engine
