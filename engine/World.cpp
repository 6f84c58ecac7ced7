/*
 * Owns the GameObjects of a world and drives their components from Awake through the update hooks
 * to OnDestroy. A component that comes alive enters m_live and, until started, the start queue;
 * the per-hook lists are rebuilt from m_live when m_listsDirty is set. BeginFrame must come before
 * RunStarts, since it hands over the components that are due. Destroy only marks and queues, and
 * FlushDestroys later runs the callbacks and frees memory, so pointers held by a running pass stay
 * valid until then.
 */
#include "engine/World.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/detail/Assert.h"

namespace Engine {
namespace {
World* s_current = nullptr;

// Dispatch order is creation order; instance ids grow with creation.
bool BySequence(const Component* a, const Component* b) { return a->instanceId() < b->instanceId(); }

void LogHookError(const Component& c, const char* hookName, const char* what) {
    Log::Write(LogSeverity::Error, "Engine",
               std::string("exception in ") + hookName + " of a component on '" + c.gameObject().name() + "': " + what);
}

// Objects of a subtree, parent first (pre-order).
void CollectPreOrder(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform().children()) CollectPreOrder(child->gameObject(), out);
}
}  // namespace

World::World() : m_scenes(std::make_unique<SceneManager>(*this)) {
    // The first world created becomes the current one; later worlds leave it alone until
    // SetCurrent is called.
    if (!s_current) s_current = this;
}

World::~World() {
    // Objects go while m_scenes still exists: an OnDestroy hook that creates a root reaches
    // SceneForNewRoot, which reads it.
    DestroyAllNow();
    m_scenes.reset();
    if (s_current == this) s_current = nullptr;
}

World* World::Current() { return s_current; }
void World::SetCurrent(World* world) { s_current = world; }

void World::Call(Component& component, void (Component::*hook)(), const char* hookName) {
    // A throwing hook must not take the frame down with it: log and carry on, like the other hooks.
    try {
        (component.*hook)();
    } catch (const std::exception& e) {
        LogHookError(component, hookName, e.what());
    } catch (...) {
        LogHookError(component, hookName, "unknown exception");
    }
}

// ------------------------------------------------------------------ objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    World* previous = s_current;
    s_current = this;  // GameObject::CreateWith asks the current world
    GameObject* object = GameObject::CreateWith<Transform>(std::move(name), parent);
    s_current = previous;
    return object;
}

void World::Register(GameObject* object, std::unique_ptr<GameObject> owned) {
    (void)object;
    m_objects.push_back(std::move(owned));
}

int World::SceneForNewRoot() const {
    return m_scenes->activeHandle();
}

void World::AddRoot(GameObject* object, int index) {
    // Handle 0 means no scene yet, so the object joins the active one. A child that SetParent
    // turns into a root arrives with its handle set and keeps it.
    if (object->m_sceneHandle == 0) object->m_sceneHandle = SceneForNewRoot();
    if (index < 0 || index >= static_cast<int>(m_roots.size())) {
        m_roots.push_back(object);
    } else {
        m_roots.insert(m_roots.begin() + index, object);
    }
}

void World::RemoveRoot(GameObject* object) {
    auto it = std::find(m_roots.begin(), m_roots.end(), object);
    if (it != m_roots.end()) m_roots.erase(it);
}

int World::RootIndex(const GameObject* object) const {
    // Sibling index among the roots of the same scene.
    int index = 0;
    // m_roots mixes the roots of all scenes, so only those with the same handle count: in [A1, B1,
    // A2], A2 has index 1.
    for (const GameObject* root : m_roots) {
        if (root == object) return index;
        if (root->m_sceneHandle == object->m_sceneHandle) ++index;
    }
    return -1;
}

void World::SetRootIndex(GameObject* object, int index) {
    RemoveRoot(object);
    // Find the position of the index-th root of the same scene.
    int seen = 0;
    for (size_t i = 0; i < m_roots.size(); ++i) {
        // With [A1, B1, A2] left after the removal, index 1 passes over B1 and inserts before A2.
        // An index past the scene's last root falls through to the append below, which
        // SetAsLastSibling relies on.
        if (m_roots[i]->m_sceneHandle != object->m_sceneHandle) continue;
        if (seen == index) {
            m_roots.insert(m_roots.begin() + static_cast<long>(i), object);
            return;
        }
        ++seen;
    }
    m_roots.push_back(object);
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The handle is set on the topmost ancestor, where the root functions compare it, so passing a
    // child affects its whole tree.
    GameObject& root = object->transform().root().gameObject();
    root.m_sceneHandle = SURVIVING_SCENE_HANDLE;
}

// ------------------------------------------------------------------ lifecycle

void World::ComponentAdded(Component& component) {
    GameObject& object = component.gameObject();
    // Nothing wakes during a build; the object waits for EndBuild. It is queued once per added
    // component, and the flags checked in BringAlive keep the duplicates from repeating hooks.
    if (m_buildDepth > 0) {
        m_builtRoots.push_back(&object);
        return;
    }
    if (&component == &object.transform()) {
        BringAlive(object);  // a new object: its transform first, then whatever is added later
    } else {
        BringAlive(component);
    }
}

void World::BringAlive(GameObject& object) {
    if (object.IsPendingDestroy() || !object.activeInHierarchy()) return;
    // Objects are gathered up front because hooks may reparent or create children meanwhile. Each
    // is checked again at its turn, as an earlier hook may have switched it off.
    std::vector<GameObject*> order;
    CollectPreOrder(object, order);
    for (GameObject* o : order) {
        if (o->IsPendingDestroy() || !o->activeInHierarchy()) continue;
        // Index loop: Awake/OnEnable may add components (they come alive inside AddComponent).
        for (size_t i = 0; i < o->m_components.size(); ++i) BringAlive(*o->m_components[i]);
    }
}

void World::BringAlive(Component& c) {
    GameObject& o = c.gameObject();
    if (c.IsPendingDestroy() || o.IsPendingDestroy() || !o.activeInHierarchy()) return;
    if (!c.m_awakeCalled) {
        // Set before the call, so a hook that leads back here does not run Awake twice. A disabled
        // component on an active object still gets Awake; only OnEnable needs m_enabled.
        c.m_awakeCalled = true;
        Call(c, &Component::Awake, "Awake");
    }
    // Awake may have switched things off or destroyed them.
    if (!c.m_enabled || c.m_onEnableCalled || c.IsPendingDestroy() || o.IsPendingDestroy() || !o.activeInHierarchy()) {
        return;
    }
    c.m_onEnableCalled = true;
    MarkLive(c, true);
    // A component disabled and enabled again before its Start is queued twice; m_started makes
    // RunStarts skip the second entry.
    if (!c.m_started) m_startQueue.push_back(&c);
    Call(c, &Component::OnEnable, "OnEnable");
}

void World::SwitchOff(Component& c, bool stopRoutines) {
    // Comes before the early return so that deactivating an object also ends routines of
    // components that never got OnEnable. ComponentEnabledChanged passes false: disabling a single
    // component leaves its routines running.
    if (stopRoutines) m_routines.StopAllOwnedBy(c);
    if (!c.m_onEnableCalled) return;
    c.m_onEnableCalled = false;
    MarkLive(c, false);
    Call(c, &Component::OnDisable, "OnDisable");
}

void World::SwitchOff(GameObject& object, bool stopRoutines) {
    std::vector<GameObject*> order;
    CollectPreOrder(object, order);
    // Children first: walk the pre-order backwards.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        for (size_t i = o->m_components.size(); i-- > 0;) {
            if (i < o->m_components.size()) SwitchOff(*o->m_components[i], stopRoutines);
        }
    }
}

// The caller must read wasActiveInHierarchy before making its change, or no difference shows.
// Switching off acts at once even during a build, while switching on waits for EndBuild.
void World::ActiveChanged(GameObject& object, bool wasActiveInHierarchy) {
    const bool now = object.activeInHierarchy();
    if (wasActiveInHierarchy == now) return;
    if (!now) {
        SwitchOff(object, true);
    } else if (m_buildDepth > 0) {
        m_builtRoots.push_back(&object);
    } else {
        BringAlive(object);
    }
}

void World::ComponentEnabledChanged(Component& c) {
    if (c.m_enabled) {
        if (m_buildDepth > 0) {
            m_builtRoots.push_back(&c.gameObject());
        } else if (c.m_awakeCalled) {
            BringAlive(c);
        }
    } else {
        SwitchOff(c, false);
    }
}

void World::MarkLive(Component& c, bool live) {
    if (c.m_inLiveList == live) return;
    c.m_inLiveList = live;
    // m_live stays sorted by instance id: among 3, 7 and 12, id 9 goes before 12. The binary
    // search depends on this order to find the entry on removal.
    auto it = std::lower_bound(m_live.begin(), m_live.end(), &c, BySequence);
    if (live) {
        m_live.insert(it, &c);
    } else if (it != m_live.end() && *it == &c) {
        m_live.erase(it);
    }
    m_listsDirty = true;
}

void World::RebuildLists() {
    m_updateList.clear();
    m_lateList.clear();
    m_fixedList.clear();
    // Walking m_live in order gives all three lists creation order. A component with several hook
    // bits lands in several lists.
    for (Component* c : m_live) {
        if (c->m_hooks & Component::HookUpdate) m_updateList.push_back(c);
        if (c->m_hooks & Component::HookLateUpdate) m_lateList.push_back(c);
        if (c->m_hooks & Component::HookFixedUpdate) m_fixedList.push_back(c);
    }
    m_listsDirty = false;
}

// ------------------------------------------------------------------ builds

void World::BeginBuild() { ++m_buildDepth; }

void World::EndBuild() {
    ENGINE_ASSERT(m_buildDepth > 0, "World::EndBuild without BeginBuild");
    // Only the outermost EndBuild wakes the objects; inner pairs just count.
    if (--m_buildDepth > 0) return;
    std::vector<GameObject*> built;
    // Swapped out first, since a hook may run a build of its own and fill m_builtRoots during the
    // loop.
    built.swap(m_builtRoots);
    // Objects came in creation order, so parents precede their children; BringAlive skips what is
    // alive already.
    for (GameObject* o : built) BringAlive(*o);
}

// ------------------------------------------------------------------ frame steps

void World::BeginFrame() {
    m_inFrame = true;
    m_startDue.clear();
    // Only components queued so far get Start this frame. One enabled later, say from a Start
    // hook, goes into the emptied m_startQueue and waits for the next BeginFrame.
    m_startDue.swap(m_startQueue);
}

void World::RunFixedUpdates() {
    // Rebuilt only before the loop, never inside it. A component switched off midway is still
    // listed and is caught by the flag test; one enabled midway has to wait for a later pass.
    if (m_listsDirty) RebuildLists();
    for (size_t i = 0; i < m_fixedList.size(); ++i) {
        Component* c = m_fixedList[i];
        if (c->m_onEnableCalled && c->m_started && !c->IsPendingDestroy()) Call(*c, &Component::FixedUpdate, "FixedUpdate");
    }
}

void World::RunStarts() {
    for (size_t i = 0; i < m_startDue.size(); ++i) {
        Component* c = m_startDue[i];
        // A component disabled since it was queued is dropped here; enabling it again queues it
        // anew.
        if (c->m_started || !c->m_onEnableCalled || c->IsPendingDestroy()) continue;
        c->m_started = true;
        Call(*c, &Component::Start, "Start");
    }
    m_startDue.clear();
}

void World::RunUpdates() {
    if (m_listsDirty) RebuildLists();
    for (size_t i = 0; i < m_updateList.size(); ++i) {
        Component* c = m_updateList[i];
        if (c->m_onEnableCalled && c->m_started && !c->IsPendingDestroy()) Call(*c, &Component::Update, "Update");
    }
}

void World::RunLateUpdates() {
    if (m_listsDirty) RebuildLists();
    for (size_t i = 0; i < m_lateList.size(); ++i) {
        Component* c = m_lateList[i];
        // A component enabled during Update may already be in this list, but m_started holds it
        // back until its Start has run.
        if (c->m_onEnableCalled && c->m_started && !c->IsPendingDestroy()) Call(*c, &Component::LateUpdate, "LateUpdate");
    }
}

template <class Fn>
void World::Broadcast(Fn&& call) {
    // Targets are collected before any call, because a handler may add objects or components and
    // change the containers being walked. They are checked again at their turn in case an earlier
    // handler destroyed them.
    std::vector<Component*> targets;
    ForEachObject(false, [&](GameObject& o) {
        for (const auto& c : o.m_components) {
            if (c->m_awakeCalled && !c->IsPendingDestroy()) targets.push_back(c.get());
        }
        return false;
    });
    for (Component* c : targets) {
        if (c->IsPendingDestroy()) continue;
        try {
            call(*c);
        } catch (const std::exception& e) {
            LogHookError(*c, "an application event", e.what());
        } catch (...) {
            LogHookError(*c, "an application event", "unknown exception");
        }
    }
}

void World::BroadcastPause(bool paused) {
    Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::BroadcastQuit() {
    Broadcast([](Component& c) { c.OnApplicationQuit(); });
}

void World::BroadcastLowMemory() {
    Broadcast([](Component& c) { c.OnLowMemory(); });
}

// ------------------------------------------------------------------ destruction

void World::Destroy(GameObject* object) {
    if (!object || object->IsPendingDestroy()) return;
    std::vector<GameObject*> subtree;
    CollectPreOrder(*object, subtree);
    // Marking the whole subtree now makes the passes skip it at once and a second Destroy on a
    // descendant return early. Only the top object is queued; TearDown collects the subtree again
    // and so includes children added in between.
    for (GameObject* o : subtree) {
        o->m_pendingDestroy = true;
        for (const auto& c : o->m_components) c->m_pendingDestroy = true;
    }
    m_destroyQueue.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->IsPendingDestroy()) return;
    if (component == &component->gameObject().transform()) {
        Log::Write(LogSeverity::Error, "Engine",
                   "Destroy(transform) refused on '" + component->gameObject().name() +
                       "': destroy the GameObject instead");
        return;
    }
    component->m_pendingDestroy = true;
    m_componentDestroyQueue.push_back(component);
}

void World::TearDown(GameObject& object) {
    std::vector<GameObject*> order;
    CollectPreOrder(object, order);
    // Walking backwards gives descendants their callbacks before their ancestors, and later
    // components before earlier ones.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        for (size_t i = o->m_components.size(); i-- > 0;) {
            if (i >= o->m_components.size()) continue;
            DestroyComponentNow(*o->m_components[i]);
        }
    }
}

void World::DestroyComponentNow(Component& c) {
    // Callbacks only; freeing happens in Free (objects) or below (single components).
    m_routines.StopAllOwnedBy(c);
    if (c.m_onEnableCalled) {
        c.m_onEnableCalled = false;
        MarkLive(c, false);
        Call(c, &Component::OnDisable, "OnDisable");
    }
    // OnDestroy pairs with Awake: a component whose object was never active goes without either
    // callback.
    if (c.m_awakeCalled) {
        c.m_awakeCalled = false;  // OnDestroy once
        Call(c, &Component::OnDestroy, "OnDestroy");
    }
    m_routines.StopAllOwnedBy(c);  // OnDisable/OnDestroy cannot leave routines behind
    MarkLive(c, false);
    c.m_life->alive = false;
}

void World::Free(GameObject& object) {
    // Unlink the subtree from the tree, then drop ownership of every object in it.
    if (Transform* parent = object.transform().parent()) {
        parent->UnlinkChild(&object.transform());
    } else {
        RemoveRoot(&object);
    }
    std::vector<GameObject*> subtree;
    CollectPreOrder(object, subtree);
    for (GameObject* o : subtree) {
        for (const auto& c : o->m_components) {
            m_routines.StopAllOwnedBy(*c);
            MarkLive(*c, false);
            c->m_life->alive = false;
            c->m_pendingDestroy = true;
        }
        o->m_life->alive = false;
        o->m_pendingDestroy = true;
    }
    // The memory is still held by m_objects at this point, so pointers in a batch can still be
    // asked IsAlive. FlushQueues releases it when it sees this flag.
    m_freedAny = true;
}

void World::DestroyNow(GameObject& object) {
    // The object may already have gone with an ancestor destroyed earlier in the same batch.
    if (!object.IsAlive()) return;
    TearDown(object);
    Free(object);
}

void World::FlushQueues() {
    // Callbacks run here may call Destroy again, so the loop goes on until both queues are empty.
    // Each batch is swapped into a local vector to keep new requests out of the one being walked.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<Component*> components;
        components.swap(m_componentDestroyQueue);
        for (Component* c : components) {
            if (!c->IsAlive()) continue;
            DestroyComponentNow(*c);
            auto& list = c->gameObject().m_components;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Both start queues must lose the pointer before the erase below frees the
                // component; the later IsAlive test would otherwise read freed memory.
                std::erase(m_startQueue, c);
                std::erase(m_startDue, c);
                list.erase(it);  // frees the component
            }
        }
        std::vector<GameObject*> objects;
        objects.swap(m_destroyQueue);
        for (GameObject* o : objects) DestroyNow(*o);
    }
    if (m_freedAny) {
        m_freedAny = false;
        auto dead = [](const Component* c) { return !c->IsAlive(); };
        // The start queues are purged before m_objects, because the test reads components that the
        // last erase frees.
        std::erase_if(m_startQueue, dead);
        std::erase_if(m_startDue, dead);
        std::erase_if(m_objects, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
    }
}

void World::FlushDestroys() {
    FlushQueues();
    m_scenes->ProcessPending(m_inFrame);
    // Handles whatever was queued for destruction while the scene manager did its pending work,
    // instead of leaving it for the next call.
    FlushQueues();
    m_inFrame = false;
}

void World::DestroyAllNow() {
    m_inTearDown = true;
    // OnDestroy may create objects (a lazily made singleton, say); give it a few rounds, then free silently.
    for (int round = 0; round < 8 && !m_roots.empty(); ++round) {
        std::vector<GameObject*> roots = m_roots;
        for (GameObject* r : roots) Destroy(r);
        FlushQueues();
    }
    m_destroyQueue.clear();
    m_componentDestroyQueue.clear();
    // Roots that remain after eight rounds are freed without callbacks. The loop walks a copy
    // because Free removes each one from m_roots.
    for (GameObject* r : std::vector<GameObject*>(m_roots)) Free(*r);
    m_routines.Clear();
    m_startQueue.clear();
    m_startDue.clear();
    m_live.clear();
    // The per-hook lists still hold pointers to components that are about to be freed, so the next
    // pass must rebuild them first.
    m_listsDirty = true;
    m_objects.clear();
    m_freedAny = false;
    m_inTearDown = false;
}

// ------------------------------------------------------------------ lookups

GameObject* World::Find(std::string_view name) const {
    const size_t slash = name.find('/');
    const std::string_view first = name.substr(0, slash);
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject& o) {
        if (o.name() != first) return false;
        if (slash == std::string_view::npos) {
            found = &o;
            return true;
        }
        if (o.transform().parent() != nullptr) return false;  // a path starts at a root
        // For "a/b/c" the root a is matched here and "b/c" is resolved below it. Transform::Find
        // also returns inactive children, hence the check that follows; on failure the search goes
        // on to another root of the same name.
        Transform* t = o.transform().Find(name.substr(slash + 1));
        if (t && t->gameObject().activeInHierarchy()) {
            found = &t->gameObject();
            return true;
        }
        return false;
    });
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject& o) {
        if (!o.CompareTag(tag)) return false;
        found = &o;
        return true;
    });
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject(false, [&](GameObject& o) {
        if (o.CompareTag(tag)) out.push_back(&o);
        return false;
    });
    return out;
}

// ------------------------------------------------------------------ free functions

void Destroy(GameObject* object) {
    // Null is ignored. The object's own world does the work, whichever world is current.
    if (object) object->world().Destroy(object);
}

void Destroy(Component* component) {
    if (component) component->gameObject().world().Destroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->world().DontDestroyOnLoad(object);
}

}  // namespace Engine
