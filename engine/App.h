#pragma once
// App: the frame loop. The ONE place where the order of a frame is written down (App::Frame):
//
//   1. input                  every system's PollInput(); then main-thread jobs posted from other threads
//   2. fixed physics steps    while the accumulator (fed with scaled deltaTime) holds a fixed step:
//                             FixedUpdate on components, every system's FixedStep(fixedDeltaTime), then
//                             every system's DispatchContacts() (OnCollision*/OnTrigger* hooks)
//   3. Start                  for components that came alive before this frame
//   4. Update
//   5. routines               waiting for time, the next frame, a predicate, a worker or a child
//   6. LateUpdate
//   7. animation step         every system's Animate(deltaTime)
//   8. UI layout              every system's Layout()
//   9. render                 every system's Render()
//  10. end-of-frame routines
//  11. deferred destroys      then pending scene loads
//
// Systems (physics, animation, UI, input, rendering) plug into their slots through FrameSystem without
// editing App.cpp; within a slot they run in the order they were added. At most 8 fixed steps run per
// frame (the rest of the backlog is dropped), so a long stall cannot spiral.
//
// Pause, quit and memory warnings: SetPaused(bool) sends OnApplicationPause to every alive component when
// the flag changes; while paused, Frame() only polls input (time stands still). RequestQuit() (or SIGINT /
// SIGTERM after InstallSignalHandlers) ends the loop after the current frame; Shutdown() then sends
// OnApplicationQuit to every component and tears the world down (OnDisable, OnDestroy). SendLowMemory()
// (or SIGUSR1 after InstallSignalHandlers) delivers OnLowMemory at the start of the next frame.
// Signals only set flags (async-signal-safe); the loop reads them once per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/World.h"

namespace Engine {

/// An engine system that fills slots of the frame order. Override only the slots you need; the App
/// calls them on the main thread, in the order given in App.h.
/// Ownership: the App does not own systems added by pointer (AddSystem(FrameSystem*)); it owns those
/// given as unique_ptr.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    /// Slot 1: read input and platform events for this frame.
    virtual void PollInput() {}
    /// Slot 2: advance the simulation by one fixed step of `dt` scaled seconds. Buffer contacts; do not
    /// call gameplay code here.
    virtual void FixedStep(float dt) { (void)dt; }
    /// Slot 2, after each FixedStep: deliver the buffered contacts to components.
    virtual void DispatchContacts() {}
    /// Slot 7: advance animations by `dt` scaled seconds (animators may use unscaled time themselves).
    virtual void Animate(float dt) { (void)dt; }
    /// Slot 8: lay out UI for this frame.
    virtual void Layout() {}
    /// Slot 9: draw the frame.
    virtual void Render() {}
    /// The app was paused (true) or resumed (false); called before components hear of it.
    virtual void OnPause(bool paused) { (void)paused; }
    /// The App is shutting down; called after OnApplicationQuit reached the components and before the
    /// world is torn down.
    virtual void OnShutdown() {}
};

/// The application: owns the World, runs frames in the fixed order above, drives headless or real-time
/// loops. One App at a time; it makes its World current. Main thread only unless a member says otherwise.
/// Ownership: owns the World and the systems given as unique_ptr.
class App {
public:
    /// Creates the app and its world (made current), resets Time. Asserts when another App exists.
    App();
    /// Shutdown() if not done yet; clears the current app and world.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// The running App, or nullptr.
    static App* Current();

    /// The world.
    World& world() { return *m_world; }

    /// Adds a system (not owned; it must outlive the App or be removed first).
    void AddSystem(FrameSystem* system);
    /// Adds a system the App owns. Answers the raw pointer.
    FrameSystem* AddSystem(std::unique_ptr<FrameSystem> system);
    /// Removes a system (owned ones are destroyed). Not during a frame.
    void RemoveSystem(FrameSystem* system);
    /// The systems in slot order.
    const std::vector<FrameSystem*>& systems() const { return m_systems; }

    /// Runs one frame lasting `unscaledDelta` real seconds (see the order above).
    void Frame(float unscaledDelta);
    /// Runs `frames` frames of exactly 1/60 s (or until a quit is requested), as fast as possible.
    /// Answers the number of frames run.
    int RunFrames(int frames, float step = 1.f / 60.f);
    /// Runs frames paced to Time::targetFrameRate() on the real clock, each with its measured real delta
    /// (or with the fixed `fixedStep` when > 0), until a quit is requested.
    void RunUntilQuit(float fixedStep = 0.f);

    /// Pauses or resumes; components hear OnApplicationPause when the flag changes.
    void SetPaused(bool paused);
    /// True while paused.
    bool paused() const { return m_paused; }
    /// Asks the loop to stop after the current frame. Any thread.
    void RequestQuit();
    /// True once a quit was asked for (RequestQuit or a signal).
    bool quitRequested() const;
    /// The quit order: OnApplicationQuit to components, systems' OnShutdown, then the world's teardown.
    /// Runs once; later calls do nothing.
    void Shutdown();
    /// Reports low memory; delivered as OnLowMemory at the start of the next frame. Any thread.
    void SendLowMemory();
    /// Runs `job` on the main thread at the input step of the next frame. Any thread.
    void PostToMainThread(std::function<void()> job);

    /// SIGINT/SIGTERM → quit request, SIGUSR1 → low memory. Process-wide; installs once.
    static void InstallSignalHandlers();

private:
    void DeliverFlags();
    void RunMainThreadJobs();

    std::unique_ptr<World> m_world;
    std::vector<FrameSystem*> m_systems;
    std::vector<std::unique_ptr<FrameSystem>> m_ownedSystems;
    std::mutex m_jobsMutex;
    std::vector<std::function<void()>> m_jobs;
    std::vector<std::function<void()>> m_jobsRunning;
    double m_accumulator = 0.0;
    bool m_paused = false;
    bool m_shutDown = false;
    bool m_inFrame = false;
};

}  // namespace Engine
