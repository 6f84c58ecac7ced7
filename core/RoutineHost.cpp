/*
 * Keeps one shared component on which plain code can run routines. Start goes through Instance,
 * which may create the host; Stop and IsRunning only look at the weak handle, so they never create
 * one.
 */
#include "core/RoutineHost.h"

#include "core/Debugger.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace ZDCore {

Engine::WeakRef<RoutineHost> RoutineHost::s_instance;

RoutineHost* RoutineHost::Instance() {
    // A host already marked for destruction is replaced, since routines started on it would stop
    // with it.
    if (RoutineHost* host = s_instance.Get(); host && !host->IsPendingDestroy()) return host;
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    Engine::GameObject* object = world->CreateGameObject("RoutineHost");
    world->DontDestroyOnLoad(object);
    RoutineHost* host = object->AddComponent<RoutineHost>();
    s_instance = host;
    return host;
}

Engine::RoutineHandle RoutineHost::Start(Engine::Routine routine) {
    RoutineHost* host = Instance();
    if (!host) {
        Debugger::Error("RoutineHost: no world to run a routine in; create the App (or a World) first");
        // The empty handle tests false, so Stop ignores it and IsRunning answers false.
        return {};
    }
    return host->StartRoutine(std::move(routine));
}

void RoutineHost::Stop(Engine::RoutineHandle handle) {
    if (!handle) return;
    if (RoutineHost* host = s_instance.Get()) host->StopRoutine(handle);
}

bool RoutineHost::IsRunning(Engine::RoutineHandle handle) {
    RoutineHost* host = s_instance.Get();
    if (!handle || !host) return false;
    return host->gameObject().world().routines().IsRunning(handle);
}

}  // namespace ZDCore
