#pragma once
// Physics: static settings and debugging counts of the current physics system.
#include "engine/Math.h"
#include "engine/physics/PhysicsStats.h"

namespace Engine {

/// Global physics settings. Main thread only.
/// Ownership: holds no objects; forwards to the current PhysicsSystem.
class Physics {
public:
    /// Gravity in m/s² (default (0, -9.81, 0)); kept across physics systems.
    static Vector3 gravity();
    /// Sets gravity for every body (now and in later physics systems).
    static void SetGravity(Vector3 gravity);
    /// Counts of the last physics step (bodies, contacts, time); all zero without a physics system.
    static PhysicsStats Stats();
};

}  // namespace Engine
