/*
 * Keeps gravity in a file-level variable, so a value set before a PhysicsSystem exists is picked
 * up when one is constructed; an existing system's world is updated at once.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsSystem.h"

namespace Engine {

namespace {
Vector3 s_gravity{0.f, -9.81f, 0.f};
}

Vector3 Physics::gravity() { return s_gravity; }

void Physics::SetGravity(Vector3 gravity) {
    s_gravity = gravity;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->world().SetGravity(btVector3(gravity.x, gravity.y, gravity.z));
}

PhysicsStats Physics::Stats() {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->Stats() : PhysicsStats{};
}

}  // namespace Engine
