#pragma once
// Component: the unit of behaviour attached to a GameObject, and its lifecycle.
//
// Lifecycle (every hook runs on the main thread, called by the engine only):
//  - comes alive: the first time the object is active in the world (created active, or switched on
//    later) the component gets Awake(), then OnEnable() if the component is enabled. Awake runs even
//    for a disabled component; it runs once in the component's life. A component added to an object
//    that is already alive comes alive inside AddComponent. Objects built by a template or a scene
//    builder come alive together when the build is finished, parent first, components in the order
//    they were added, each component's Awake immediately followed by its OnEnable.
//  - switched on again later (object reactivated, or SetEnabled(true)): OnEnable() only.
//  - switched off (object or an ancestor deactivated, or SetEnabled(false)): OnDisable(). When the
//    OBJECT is switched off, the component's routines are stopped as well; disabling only the
//    component leaves its routines running. Teardown goes children first.
//  - Start(): once, just before the component's first Update. A component that comes alive during
//    frame N (in any step of it) starts in frame N+1; one that comes alive between frames (scene
//    built before the first frame) starts in the next frame. Only enabled components start.
//  - every frame: FixedUpdate() before each fixed physics step; Update(); LateUpdate() after all
//    updates and the routine step (see App.h for the whole frame order). Only started, enabled
//    components on active objects get these, in the order they were created.
//  - on contact: OnCollisionEnter/Exit and OnTriggerEnter/Exit, dispatched by the physics system
//    after each fixed step, before Update.
//  - destroyed (end of the frame of Destroy): OnDisable() if it was enabled and alive, then
//    OnDestroy() if it ever came alive (a component whose object was never active gets neither).
//    Its routines stop.
//  - app events: OnApplicationPause(bool), OnApplicationQuit() (before the world's teardown) and
//    OnLowMemory() reach every component that is alive on an active object.
// Hooks that a component type does not override cost nothing per frame: AddComponent<T> records which
// of Update/LateUpdate/FixedUpdate T overrides and only those enter the dispatch lists.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;
class Collision;  // defined by the physics system (engine/physics/)
class Collider;   // defined by the physics system (engine/physics/)

/// Base class of all behaviour on a GameObject. Derive, override the hooks you need, and attach it
/// with GameObject::AddComponent<T>(args...). `gameObject()` is valid already inside T's constructor.
/// Ownership: owned by its GameObject; destroyed with it or by Destroy(component).
class Component : public Object {
public:
    ~Component() override;

    /// The object this component is attached to (valid for the component's whole life).
    GameObject& gameObject() const { return *m_gameObject; }
    /// The object's transform.
    Transform& transform() const;
    /// The object's name.
    const std::string& name() const;
    /// The object's tag.
    const std::string& tag() const;
    /// True when the object's tag equals `tag`.
    bool CompareTag(const std::string& tag) const;

    /// The component's own switch (default on). Independent of the object's active flag.
    bool enabled() const { return m_enabled; }
    /// Switches the component on/off; calls OnEnable/OnDisable when the object is alive and active.
    void SetEnabled(bool enabled);
    /// True when the component is enabled and its object is active in the hierarchy and alive.
    bool isActiveAndEnabled() const { return m_onEnableCalled; }
    /// True once Start() has run.
    bool started() const { return m_started; }

    /// First component of type T on this object (see GameObject::GetComponent).
    template <class T>
    T* GetComponent() const;
    /// First T on this object or its descendants (see GameObject::GetComponentInChildren).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// First T on this object or its ancestors (see GameObject::GetComponentInParent).
    template <class T>
    T* GetComponentInParent() const;

    /// Starts a routine owned by this component. It runs at once up to its first co_await, then
    /// resumes on the main thread as its awaitables allow (see Routine.h). Refused (error logged, empty
    /// handle, routine discarded) when the object is not active or the component is pending destroy.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops a routine of this component (its frame is destroyed at once, or at its next suspension if it
    /// is the one running now). Unknown or finished handles are ignored.
    void StopRoutine(RoutineHandle handle);
    /// Stops every routine this component owns.
    void StopAllRoutines();

    // ---- lifecycle hooks (called by the engine; see the file comment for when) ----
    /// Once, when the component first comes alive.
    virtual void Awake() {}
    /// Each time the component becomes enabled on an active object.
    virtual void OnEnable() {}
    /// Once, just before the first Update (the frame after coming alive).
    virtual void Start() {}
    /// Before each fixed physics step; Time::deltaTime() is the fixed step here.
    virtual void FixedUpdate() {}
    /// Once per frame.
    virtual void Update() {}
    /// Once per frame, after every Update and the routine step.
    virtual void LateUpdate() {}
    /// Each time the component stops being enabled on an active object, and before OnDestroy.
    virtual void OnDisable() {}
    /// Once, when the component is destroyed (only if it ever came alive).
    virtual void OnDestroy() {}

    /// A contact with another body began (at least one side dynamic). Called after the physics step.
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    /// A contact with another body ended. Called after the physics step.
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    /// Another collider entered this trigger, or this collider entered another's trigger.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// Another collider left this trigger, or this collider left another's trigger.
    virtual void OnTriggerExit(Collider& other) { (void)other; }

    /// The app was paused (true) or resumed (false).
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    /// The app is quitting; called once before the world is torn down.
    virtual void OnApplicationQuit() {}
    /// The platform reported low memory.
    virtual void OnLowMemory() {}
    /// This object's parent changed (SetParent).
    virtual void OnTransformParentChanged() {}
    /// A child was added to or removed from this object's transform.
    virtual void OnTransformChildrenChanged() {}

protected:
    Component();

private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;

    /// Bits of the per-frame hooks a component type overrides.
    enum Hook : uint8_t { HookUpdate = 1, HookLateUpdate = 2, HookFixedUpdate = 4 };

    GameObject* m_gameObject;
    uint8_t m_hooks = HookUpdate | HookLateUpdate | HookFixedUpdate;
    bool m_enabled = true;
    bool m_awakeCalled = false;
    bool m_onEnableCalled = false;
    bool m_started = false;
    bool m_inLiveList = false;
};

}  // namespace Engine

#define ENGINE_COMPONENT_DEFINED 1
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/detail/ObjectModelInline.h"
