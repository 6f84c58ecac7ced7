#pragma once
// World: owns every GameObject of the running game, its scenes, the per-frame dispatch lists and the
// routine scheduler. There is one current world (the App's); free functions below act on it.
//
// Rules:
//  - Destroy(object / component) is deferred: the target is marked pending destroy at once (skipped by
//    every later dispatch and lookup of the frame) and really destroyed in the frame's last step
//    (FlushDestroys): OnDisable then OnDestroy, children first, then freed. Destroys requested from
//    OnDestroy are carried out in the same flush.
//  - Dispatch lists (FixedUpdate, Update, LateUpdate) hold the enabled, alive components that override
//    the hook, in creation order. They are rebuilt only when a component is switched on or off; an idle
//    frame allocates nothing.
//  - A "build" (template instantiation, scene building) suspends coming alive: objects and components
//    made inside it come alive together when the outermost build ends (Component.h has the order).
//  - FindObjectOfType searches every loaded scene (surviving objects included), roots in creation order,
//    each tree depth first.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

namespace Engine {

class SceneManager;

/// Handle of the scene that holds objects marked to survive scene loads.
inline constexpr int SURVIVING_SCENE_HANDLE = -1;

/// The object store and dispatcher. Main thread only.
/// Ownership: owns every GameObject (and through them every component) and the routine scheduler;
/// the App owns the World.
class World {
public:
    /// Creates an empty world with one empty active scene named "Untitled", and makes it current if none is.
    World();
    /// Tears down every object (OnDisable/OnDestroy, children first) and stops every routine.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world (the App's), or nullptr.
    static World* Current();
    /// Makes `world` current (App and tests; nullptr allowed).
    static void SetCurrent(World* world);

    /// Creates an active object (see GameObject::Create).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Defers destruction of `object` and its subtree to the end of the frame. Null or pending: no-op.
    void Destroy(GameObject* object);
    /// Defers destruction of one component. The transform cannot be destroyed (destroy the object).
    void Destroy(Component* component);
    /// Moves the root of `object`'s tree into the set that survives non-additive scene loads.
    void DontDestroyOnLoad(GameObject* object);

    /// First component of type T on an active object (or any object with includeInactive), or nullptr.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    /// Every component of type T (see FindObjectOfType for which objects count).
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    /// First active object named `name`; a path "a/b" walks down from a root named "a".
    GameObject* Find(std::string_view name) const;
    /// First active object with the tag, or nullptr.
    GameObject* FindWithTag(std::string_view tag) const;
    /// Every active object with the tag.
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    /// Root objects in creation order (pending-destroy ones included), across all scenes.
    const std::vector<GameObject*>& rootObjects() const { return m_roots; }
    /// Number of objects that exist (pending destroy included).
    int objectCount() const { return static_cast<int>(m_objects.size()); }

    /// The routine scheduler of this world.
    RoutineScheduler& routines() { return m_routines; }
    /// The scenes of this world.
    SceneManager& scenes() { return *m_scenes; }

    // ---- frame steps, called by App::Frame in its order ----
    /// Frame start: components that came alive before now become due to Start in this frame.
    void BeginFrame();
    /// FixedUpdate on the dispatch list.
    void RunFixedUpdates();
    /// Start for the components due this frame (still enabled, not pending destroy).
    void RunStarts();
    /// Update on the dispatch list.
    void RunUpdates();
    /// LateUpdate on the dispatch list.
    void RunLateUpdates();
    /// Carries out the deferred destroys, then the pending scene loads and unloads.
    void FlushDestroys();
    /// OnApplicationPause(paused) to every alive component on an active object.
    void BroadcastPause(bool paused);
    /// OnApplicationQuit() to every alive component on an active object.
    void BroadcastQuit();
    /// OnLowMemory() to every alive component on an active object.
    void BroadcastLowMemory();
    /// Destroys every object now (OnDisable/OnDestroy children first) and every routine. Not during a frame step.
    void DestroyAllNow();

    // ---- builds (templates, scenes) ----
    /// Starts a build: nothing made until the matching EndBuild comes alive.
    void BeginBuild();
    /// Ends a build; at the outermost end, every object made since comes alive (parent first).
    void EndBuild();
    /// True while a build is in progress.
    bool building() const { return m_buildDepth > 0; }
    /// True between BeginFrame and the end of FlushDestroys (structural changes are deferred then).
    bool inFrame() const { return m_inFrame; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    // object bookkeeping
    void Register(GameObject* object, std::unique_ptr<GameObject> owned);
    void AddRoot(GameObject* object, int index = -1);
    void RemoveRoot(GameObject* object);
    int RootIndex(const GameObject* object) const;
    void SetRootIndex(GameObject* object, int index);
    // lifecycle
    void BringAlive(GameObject& object);                 // subtree, parent first
    void BringAlive(Component& component);
    void SwitchOff(GameObject& object, bool stopRoutines);  // subtree, children first
    void SwitchOff(Component& component, bool stopRoutines);
    void ActiveChanged(GameObject& object, bool wasActiveInHierarchy);
    void ComponentAdded(Component& component);
    void ComponentEnabledChanged(Component& component);
    void MarkLive(Component& component, bool live);
    void RebuildLists();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void TearDown(GameObject& object);  // OnDisable/OnDestroy over the subtree, children first
    void FlushQueues();
    void Free(GameObject& object);
    int SceneForNewRoot() const;
    static void Call(Component& component, void (Component::*hook)(), const char* hookName);
    template <class Fn>
    void Broadcast(Fn&& call);
    template <class Fn>
    void ForEachObject(bool includeInactive, Fn&& fn) const;

    std::vector<std::unique_ptr<GameObject>> m_objects;  // ownership, creation order
    std::vector<GameObject*> m_roots;
    std::vector<Component*> m_live;          // alive and enabled components, by sequence
    std::vector<Component*> m_updateList;
    std::vector<Component*> m_lateList;
    std::vector<Component*> m_fixedList;
    std::vector<Component*> m_startQueue;    // came alive this frame: due next frame
    std::vector<Component*> m_startDue;      // due in this frame's Start step
    std::vector<GameObject*> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
    std::vector<GameObject*> m_builtRoots;   // objects made during a build
    std::vector<Component*> m_scratch;
    RoutineScheduler m_routines;
    std::unique_ptr<SceneManager> m_scenes;
    int m_buildDepth = 0;
    bool m_listsDirty = true;
    bool m_inTearDown = false;
    bool m_inFrame = false;
    bool m_freedAny = false;
};

/// Deferred destroy of an object and its subtree in the current world (see World::Destroy).
void Destroy(GameObject* object);
/// Deferred destroy of one component in the current world.
void Destroy(Component* component);
/// Marks `object`'s root to survive non-additive scene loads.
void DontDestroyOnLoad(GameObject* object);

/// First T in the current world (see World::FindObjectOfType); nullptr without a world.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}
/// Every T in the current world.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

template <class Fn>
void World::ForEachObject(bool includeInactive, Fn&& fn) const {
    // Depth-first over every root; returns early when fn answers true.
    struct Walker {
        static bool Walk(GameObject& o, bool inactive, Fn& f) {
            if (o.IsPendingDestroy()) return false;
            if (!inactive && !o.activeSelf()) return false;
            if (f(o)) return true;
            for (Transform* child : o.transform().children()) {
                if (Walk(child->gameObject(), inactive, f)) return true;
            }
            return false;
        }
    };
    for (GameObject* root : m_roots) {
        if (Walker::Walk(*root, includeInactive, fn)) return;
    }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(includeInactive, [&](GameObject& o) {
        found = o.GetComponent<T>();
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(includeInactive, [&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (c->IsPendingDestroy()) continue;
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return false;
    });
    return out;
}

}  // namespace Engine
