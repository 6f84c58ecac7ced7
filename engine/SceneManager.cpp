/*
 * Keeps a process-wide table of scene builders and, for each manager, a list of loaded scenes plus
 * a queue of loads and unloads waiting for a frame to end. The static calls find the current
 * world's manager and then answer, act at once or queue a request. ProcessPending counts the
 * requests down and carries out the due ones through LoadNow or Unload. Root objects are tied to a
 * scene by handle, not by name, so one name can be loaded more than once. Callers of the
 * asynchronous calls follow their request through the AsyncOperation they share with its queue
 * entry.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <exception>
#include <map>

#include "engine/Log.h"
#include "engine/World.h"

namespace Engine {
namespace {
// A function-local static is built on first use, so scenes can be registered from static
// initialisers in other source files, whatever their order.
std::map<std::string, SceneBuilder>& Registry() {
    static std::map<std::string, SceneBuilder> registry;
    return registry;
}

// Frames an asynchronous load spends "loading" before its scene is built at the end of a frame.
constexpr int ASYNC_LOAD_FRAMES = 2;
constexpr float ASYNC_LOADING_PROGRESS = 0.9f;
}  // namespace

// ------------------------------------------------------------------ AsyncOperation

void AsyncOperation::AddCompletedListener(std::function<void(AsyncOperation&)> callback) {
    // An empty std::function would throw when called, so it is dropped here.
    if (!callback) return;
    if (m_done) {
        callback(*this);
        return;
    }
    m_listeners.push_back(std::move(callback));
}

// The state is set before the callbacks run, so a callback sees isDone() true, and a listener it
// adds runs at once instead of joining the list. Swapping the list out also releases the
// callbacks, with whatever they captured, when this returns.
void AsyncOperation::Complete(bool failed) {
    m_done = true;
    m_failed = failed;
    m_progress = 1.f;
    std::vector<std::function<void(AsyncOperation&)>> listeners;
    listeners.swap(m_listeners);
    for (auto& listener : listeners) {
        try {
            listener(*this);
        } catch (...) {
            Log::Write(LogSeverity::Error, "Engine", "a scene-load completion callback threw; ignored");
        }
    }
}

// ------------------------------------------------------------------ registry and statics

SceneManager::SceneManager(World& world) : m_world(world) {
    // Handle 1 goes to a scene without a builder, so there is an active scene before the first
    // load, which then gets 2. Handle 0 is never given out and means none.
    m_active = m_nextHandle++;
    m_loaded.push_back(Loaded{m_active, "Untitled"});
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) { Registry()[name] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) { return Registry().count(name) != 0; }

void SceneManager::ClearRegistry() { Registry().clear(); }

SceneManager* SceneManager::CurrentManager() {
    World* w = World::Current();
    return w ? &w->scenes() : nullptr;
}

void SceneManager::LoadScene(const std::string& name) {
    SceneManager* m = CurrentManager();
    if (!m) return;
    if (!HasScene(name)) {
        Log::Write(LogSeverity::Error, "Engine", "LoadScene: no scene registered as '" + name + "'");
        return;
    }
    // Inside a frame or a build the request is queued, since loading at once would destroy objects
    // while that code is still running. With framesLeft 0 it is due at the next ProcessPending
    // call.
    if (m->m_world.inFrame() || m->m_world.building()) {
        m->m_pending.push_back(Pending{name, LoadSceneMode::Single, 0, false, nullptr});
    } else {
        m->LoadNow(name, LoadSceneMode::Single);
    }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    SceneManager* m = CurrentManager();
    if (!m || !HasScene(name)) {
        Log::Write(LogSeverity::Error, "Engine", "LoadSceneAsync: no scene registered as '" + name + "'");
        op->Complete(true);
        return op;
    }
    // The first frame end takes the count from 2 to 1 and sets progress to 0.9; the second reaches
    // 0 and builds the scene.
    m->m_pending.push_back(Pending{name, mode, ASYNC_LOAD_FRAMES, false, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    SceneManager* m = CurrentManager();
    const bool known = m && std::any_of(m->m_loaded.begin(), m->m_loaded.end(),
                                        [&](const Loaded& l) { return l.name == name; });
    if (!known) {
        Log::Write(LogSeverity::Error, "Engine", "UnloadSceneAsync: no loaded scene named '" + name + "'");
        op->Complete(true);
        return op;
    }
    // One frame end takes the count from 1 to 0, so progress goes straight from 0 to 1. The mode
    // is not read for an unload.
    m->m_pending.push_back(Pending{name, LoadSceneMode::Additive, 1, true, op});
    return op;
}

Scene SceneManager::GetActiveScene() {
    SceneManager* m = CurrentManager();
    if (!m) return {};
    for (const Loaded& l : m->m_loaded) {
        if (l.handle == m->m_active) return Scene{l.handle, l.name, true};
    }
    return {};
}

bool SceneManager::SetActiveScene(const std::string& name) {
    SceneManager* m = CurrentManager();
    if (!m) return false;
    // When one name is loaded twice, the earliest load still listed wins.
    for (const Loaded& l : m->m_loaded) {
        if (l.name == name) {
            m->m_active = l.handle;
            return true;
        }
    }
    return false;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    SceneManager* m = CurrentManager();
    if (!m) return {};
    for (const Loaded& l : m->m_loaded) {
        if (l.name == name) return Scene{l.handle, l.name, true};
    }
    return {};
}

int SceneManager::sceneCount() {
    SceneManager* m = CurrentManager();
    return m ? static_cast<int>(m->m_loaded.size()) : 0;
}

// ------------------------------------------------------------------ per world

void SceneManager::Unload(int handle) {
    // Walks a copy, so the loop stays valid if Destroy changes the world's root list.
    for (GameObject* root : std::vector<GameObject*>(m_world.rootObjects())) {
        if (root->sceneHandle() == handle) m_world.Destroy(root);
    }
    m_world.FlushQueues();
    std::erase_if(m_loaded, [handle](const Loaded& l) { return l.handle == handle; });
}

bool SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        Log::Write(LogSeverity::Error, "Engine", "LoadScene: no scene registered as '" + name + "'");
        return false;
    }
    SceneBuilder builder = it->second;  // a builder may register scenes; keep our own copy
    if (mode == LoadSceneMode::Single) {
        // The handles are gathered first because Unload erases from m_loaded, which would
        // invalidate a loop over it.
        std::vector<int> handles;
        for (const Loaded& l : m_loaded) handles.push_back(l.handle);
        for (int h : handles) Unload(h);
    }
    const int handle = m_nextHandle++;
    m_loaded.push_back(Loaded{handle, name});
    const int previousActive = m_active;
    m_active = handle;  // new roots of the builder land in this scene
    m_world.BeginBuild();
    // Exceptions stop here so that EndBuild still follows BeginBuild. A scene whose builder threw
    // stays listed, and the result is still true: false means only an unknown name.
    try {
        builder();
    } catch (const std::exception& e) {
        Log::Write(LogSeverity::Error, "Engine", "scene '" + name + "' builder threw: " + e.what());
    } catch (...) {
        Log::Write(LogSeverity::Error, "Engine", "scene '" + name + "' builder threw");
    }
    if (mode == LoadSceneMode::Additive) m_active = previousActive;
    m_world.EndBuild();
    return true;
}

// Without frameEnded nothing is counted down, so only requests already at 0, such as those from
// LoadScene, are carried out.
void SceneManager::ProcessPending(bool frameEnded) {
    if (m_pending.empty()) return;
    // Take the due loads first: builders may queue more loads (they wait for a later frame).
    std::vector<Pending> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (frameEnded && it->framesLeft > 0) --it->framesLeft;
        if (it->operation && it->framesLeft > 0) it->operation->m_progress = ASYNC_LOADING_PROGRESS;
        if (it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        bool ok = true;
        if (p.unload) {
            // Looked up again by name, since an earlier request may have unloaded the scene in the
            // meantime; the operation then reports failure.
            auto l = std::find_if(m_loaded.begin(), m_loaded.end(), [&](const Loaded& x) { return x.name == p.name; });
            ok = l != m_loaded.end();
            if (ok) {
                // Copied because Unload erases the entry that l points to.
                const int handle = l->handle;
                Unload(handle);
                if (m_active == handle) m_active = m_loaded.empty() ? 0 : m_loaded.front().handle;
            }
        } else {
            ok = LoadNow(p.name, p.mode);
        }
        if (p.operation) p.operation->Complete(!ok);
    }
}

}  // namespace Engine
