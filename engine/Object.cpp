/*
 * Numbers new objects and marks destroyed ones dead.
 */
#include "engine/Object.h"

namespace Engine {
namespace {
uint64_t s_nextInstanceId = 1;
}

Object::Object() : m_life(std::make_shared<detail::LifeToken>()), m_instanceId(s_nextInstanceId++) {}

// The token outlives the object while WeakRefs share it.
Object::~Object() { m_life->alive = false; }

}  // namespace Engine
