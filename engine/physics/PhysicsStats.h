#pragma once
// PhysicsStats: what the last physics step did, for debugging overlays and benchmarks.
#include <cstdint>

namespace Engine {

/// Counts of the last step, for debugging and benchmarks.
struct PhysicsStats {
    int dynamicBodies = 0;
    int kinematicBodies = 0;
    int staticObjects = 0;
    int triggers = 0;
    int awakeBodies = 0;     ///< dynamic bodies not sleeping
    int joints = 0;
    int manifolds = 0;       ///< Bullet contact manifolds after the step
    int contactPoints = 0;   ///< points in those manifolds
    int touchingPairs = 0;   ///< pairs counted as touching after the step
    int enters = 0;          ///< pairs that started touching in the last step
    int exits = 0;           ///< pairs that stopped touching in the last step
    uint64_t steps = 0;      ///< steps taken since creation
    double lastStepMicros = 0;  ///< wall time of the last step, microseconds
};

}  // namespace Engine
