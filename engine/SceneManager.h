#pragma once
// Scenes: named builder functions that fill a world with objects, loaded singly or additively.
//
// Rules:
//  - RegisterScene(name, builder) records a builder (process-wide, like templates). A builder runs inside
//    a build (World.h), so the whole scene comes alive together when it returns, parent first, in
//    creation order; its components start in the next frame.
//  - LoadScene(name) (single mode) takes effect at the end of the current frame, after the deferred
//    destroys: every object that is not marked to survive scene loads is destroyed (OnDisable,
//    OnDestroy), every other scene is unloaded, then the new scene is built and becomes active.
//    Called outside a frame (before the first one, in tests) it happens at once.
//  - LoadSceneAsync(name, Additive) answers an AsyncOperation at once; the load completes over later
//    frames: progress is 0 when asked, 0.9 from the end of the frame it was asked in, and at the end of
//    the following frame the scene is built (as an extra scene; the active scene does not change),
//    progress becomes 1, isDone true and the completion callbacks run. Its components start in the
//    frame after that. LoadSceneAsync(name, Single) behaves the same but unloads like LoadScene when
//    it completes. UnloadSceneAsync completes at the end of the frame it was asked in.
//  - Unknown scene names: error logged; LoadScene does nothing, LoadSceneAsync answers an operation that
//    is done at once with progress 1 and failed() true.
//  - New root objects go into the active scene. Objects marked by DontDestroyOnLoad live in a scene of
//    their own (SURVIVING_SCENE_HANDLE) that is never unloaded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;

/// How a scene load treats the scenes already loaded.
enum class LoadSceneMode { Single, Additive };

/// A loaded scene as seen by game code (a small value; handle is unique per load).
struct Scene {
    int handle = 0;          ///< Unique id of this load (0 = none).
    std::string name;        ///< Registered name.
    bool isLoaded = false;   ///< True while the scene is loaded.
    /// True when this names a scene load.
    bool IsValid() const { return handle != 0; }
};

/// Progress of an asynchronous scene load. Read on the main thread.
/// Ownership: shared between the scene manager and the caller.
class AsyncOperation {
public:
    /// True once the load has completed (or failed).
    bool isDone() const { return m_done; }
    /// 0 → 0.9 while loading, 1 when done.
    float progress() const { return m_progress; }
    /// True when the scene name was unknown.
    bool failed() const { return m_failed; }
    /// Runs `callback` when done (at once if already done). Main thread.
    void AddCompletedListener(std::function<void(AsyncOperation&)> callback);

private:
    friend class SceneManager;
    void Complete(bool failed);
    bool m_done = false;
    bool m_failed = false;
    float m_progress = 0.f;
    std::vector<std::function<void(AsyncOperation&)>> m_listeners;
};

/// Builds the objects of a scene (called inside a build; create objects with GameObject::Create).
using SceneBuilder = std::function<void()>;

/// The scenes of one World. The static operations act on the current world's manager.
/// Ownership: owned by its World; the builder registry is process-wide.
class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    /// Registers (or replaces) the builder of scene `name`. Any time, main thread.
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    /// True when a builder is registered under `name`.
    static bool HasScene(const std::string& name);
    /// Forgets every registered builder (tests).
    static void ClearRegistry();

    /// Single-mode load in the current world (see the file comment).
    static void LoadScene(const std::string& name);
    /// Asynchronous load in the current world (see the file comment).
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Additive);
    /// Destroys the objects of a loaded scene at the end of the frame (the surviving set cannot be unloaded).
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    /// The active scene of the current world (where new root objects go).
    static Scene GetActiveScene();
    /// Makes a loaded scene active. False when no loaded scene has that name.
    static bool SetActiveScene(const std::string& name);
    /// The loaded scene with that name (invalid Scene when none).
    static Scene GetSceneByName(const std::string& name);
    /// Number of loaded scenes (the surviving set not counted).
    static int sceneCount();

    // ---- per-world side, used by World and App ----
    /// Handle of the active scene.
    int activeHandle() const { return m_active; }
    /// Advances pending loads and carries out due ones; called by World::FlushDestroys each frame.
    void ProcessPending(bool frameEnded);
    /// Loads `name` now in the given mode. False for unknown names.
    bool LoadNow(const std::string& name, LoadSceneMode mode);

private:
    struct Loaded {
        int handle;
        std::string name;
    };
    struct Pending {
        std::string name;
        LoadSceneMode mode;
        int framesLeft;
        bool unload;
        std::shared_ptr<AsyncOperation> operation;
    };
    static SceneManager* CurrentManager();
    void Unload(int handle);

    World& m_world;
    std::vector<Loaded> m_loaded;
    std::vector<Pending> m_pending;
    int m_active = 0;
    int m_nextHandle = 1;
};

}  // namespace Engine
