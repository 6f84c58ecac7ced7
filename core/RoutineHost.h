#pragma once
// The kit's shared routine runner: a single-instance scene component that exists only to run frame-stepped
// routines for code that is not itself a component (the backend client's queue and responses, the web-image
// loader). Its object, "RoutineHost", is made on first use in the current world and survives scene loads;
// when that world goes away, the next use makes a new one in the world current then.
//
// Routines on the host follow Engine's routine rules (Routine.h); they stop when the host is destroyed, so
// a routine must not outlive what it points at: plain objects that start routines here stop them in their
// destructor (StopRoutine is safe after the host is gone).
//
// Ownership: the component is owned by its object; Instance() keeps only a weak handle. Main thread only.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace ZDCore {

/// Runs routines for non-component code.
class RoutineHost final : public Engine::Component {
public:
    /// The host of the current world, made on first use; nullptr when no world exists.
    static RoutineHost* Instance();
    /// Starts `routine` on the host (empty handle when there is no world).
    static Engine::RoutineHandle Start(Engine::Routine routine);
    /// Stops a routine started with Start; ignored when the host or the routine is gone.
    static void Stop(Engine::RoutineHandle handle);
    /// True while the routine runs on the current host.
    static bool IsRunning(Engine::RoutineHandle handle);

private:
    static Engine::WeakRef<RoutineHost> s_instance;
};

}  // namespace ZDCore
