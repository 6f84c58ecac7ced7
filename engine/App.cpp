/*
 * Drives the frame loop on the main thread and takes in requests made elsewhere. Signal handlers,
 * RequestQuit and SendLowMemory only set file-wide flags, and PostToMainThread only queues a job
 * under a mutex; Frame delivers low memory and jobs at fixed points, and the two Run loops test
 * for a quit between frames. An exception from a frame system or a posted job is logged and
 * swallowed, so the rest of the frame goes on. Shutdown is final: afterwards Frame returns at
 * once.
 */
#include "engine/App.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>
#include <thread>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/detail/Assert.h"

namespace Engine {
namespace {
App* s_app = nullptr;

// Set from signal handlers and other threads; read by the loop once per frame.
volatile std::sig_atomic_t s_signalQuit = 0;
volatile std::sig_atomic_t s_signalLowMemory = 0;
// Twins of the signal flags for requests from ordinary threads: volatile sig_atomic_t does not
// synchronise threads, an atomic does. quitRequested and DeliverFlags merge each pair.
std::atomic<bool> s_quitRequested{false};
std::atomic<bool> s_lowMemory{false};

extern "C" void OnQuitSignal(int) { s_signalQuit = 1; }
extern "C" void OnLowMemorySignal(int) { s_signalLowMemory = 1; }

constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;
// Float frame deltas summed in double: allow for the rounding of 1/60 when comparing with the step.
constexpr double STEP_TOLERANCE = 1e-6;

template <class Fn>
void ForEachSystem(const std::vector<FrameSystem*>& systems, const char* slot, Fn&& fn) {
    // Walks by index and reads the size again each time, so a system that adds another from inside
    // its call does not invalidate the walk; the newcomer is visited in the same pass.
    for (size_t i = 0; i < systems.size(); ++i) {
        try {
            fn(*systems[i]);
        } catch (const std::exception& e) {
            Log::Write(LogSeverity::Error, "Engine", std::string("a frame system threw in ") + slot + ": " + e.what());
        } catch (...) {
            Log::Write(LogSeverity::Error, "Engine", std::string("a frame system threw in ") + slot);
        }
    }
}
}  // namespace

App::App() {
    ENGINE_ASSERT(s_app == nullptr, "a second Engine::App was created: destroy the first one before making another");
    s_app = this;
    // The flags belong to the file and outlive an App; left set, an old quit request would stop
    // the new loops before their first frame.
    s_quitRequested = false;
    s_signalQuit = 0;
    s_lowMemory = false;
    s_signalLowMemory = 0;
    Time::Reset();
    m_world = std::make_unique<World>();
    World::SetCurrent(m_world.get());
}

App::~App() {
    // The order matters: components and systems get their quit calls while everything still
    // exists, the world stays current while it is destroyed, and the owned systems outlive it.
    Shutdown();
    m_world.reset();
    World::SetCurrent(nullptr);
    m_ownedSystems.clear();
    s_app = nullptr;
}

App* App::Current() { return s_app; }

void App::AddSystem(FrameSystem* system) {
    // Duplicates are dropped because a system listed twice would run twice in every slot.
    if (!system || std::find(m_systems.begin(), m_systems.end(), system) != m_systems.end()) return;
    m_systems.push_back(system);
}

FrameSystem* App::AddSystem(std::unique_ptr<FrameSystem> system) {
    FrameSystem* raw = system.get();
    if (!raw) return nullptr;
    m_ownedSystems.push_back(std::move(system));
    AddSystem(raw);
    return raw;
}

void App::RemoveSystem(FrameSystem* system) {
    ENGINE_ASSERT(!m_inFrame, "App::RemoveSystem during a frame: remove systems between frames");
    // The plain pointer leaves the list first, because erasing the owning entry destroys the
    // system.
    std::erase(m_systems, system);
    std::erase_if(m_ownedSystems, [system](const std::unique_ptr<FrameSystem>& s) { return s.get() == system; });
}

// The frame order of the whole engine. Keep it in step with the comment at the top of App.h.
void App::Frame(float unscaledDelta) {
    ENGINE_ASSERT(!m_inFrame, "App::Frame called from inside a frame");
    if (m_shutDown) return;
    m_inFrame = true;
    // Comes before the pause test so that a low-memory warning reaches components even while
    // paused.
    DeliverFlags();
    // The flag is read once per frame, so a SetPaused made later in this frame stops or restarts
    // the stages from the next one.
    if (m_paused) {
        ForEachSystem(m_systems, "PollInput", [](FrameSystem& s) { s.PollInput(); });
        RunMainThreadJobs();
        m_inFrame = false;
        return;
    }
    World& world = *m_world;
    Time::BeginFrame(unscaledDelta);
    world.BeginFrame();

    // 1. input
    ForEachSystem(m_systems, "PollInput", [](FrameSystem& s) { s.PollInput(); });
    RunMainThreadJobs();

    // 2. fixed physics steps, contacts dispatched after each
    m_accumulator += static_cast<double>(Time::deltaTime());
    const double step = static_cast<double>(Time::fixedDeltaTime());
    int steps = 0;
    // With a step of 0.02 s, 0.05 s in the accumulator runs two steps and carries 0.01 s over,
    // while 0.5 s runs eight and loses the other 0.34 s. The limit is tested only when another
    // step is due, so a frame needing exactly eight keeps its remainder.
    while (m_accumulator + STEP_TOLERANCE >= step) {
        if (steps == MAX_FIXED_STEPS_PER_FRAME) {
            m_accumulator = 0.0;  // drop the backlog rather than spiral
            break;
        }
        // The tolerance can let a step run when the accumulator is a hair short of it; the clamp
        // keeps that from leaving a negative balance.
        m_accumulator = std::max(0.0, m_accumulator - step);
        ++steps;
        Time::SetInFixedStep(true);
        world.RunFixedUpdates();
        const float dt = Time::fixedDeltaTime();
        ForEachSystem(m_systems, "FixedStep", [dt](FrameSystem& s) { s.FixedStep(dt); });
        ForEachSystem(m_systems, "DispatchContacts", [](FrameSystem& s) { s.DispatchContacts(); });
        Time::SetInFixedStep(false);
    }

    // 3. Start, 4. Update, 5. routines, 6. LateUpdate
    world.RunStarts();
    world.RunUpdates();
    world.routines().ResumeWaiting();
    world.RunLateUpdates();

    // 7. animation, 8. UI layout, 9. render
    const float dt = Time::deltaTime();
    ForEachSystem(m_systems, "Animate", [dt](FrameSystem& s) { s.Animate(dt); });
    ForEachSystem(m_systems, "Layout", [](FrameSystem& s) { s.Layout(); });
    ForEachSystem(m_systems, "Render", [](FrameSystem& s) { s.Render(); });

    // 10. end-of-frame routines, 11. deferred destroys and scene loads
    world.routines().ResumeEndOfFrame();
    world.FlushDestroys();
    m_inFrame = false;
}

int App::RunFrames(int frames, float step) {
    int run = 0;
    while (run < frames && !quitRequested() && !m_shutDown) {
        Frame(step);
        ++run;
    }
    return run;
}

void App::RunUntilQuit(float fixedStep) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    while (!quitRequested() && !m_shutDown) {
        const auto now = Clock::now();
        const float measured = std::chrono::duration<float>(now - last).count();
        last = now;
        Frame(fixedStep > 0.f ? fixedStep : measured);
        // A target rate of zero or less counts as one frame per second, which avoids a division by
        // zero.
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(1, Time::targetFrameRate())));
        next += period;
        const auto after = Clock::now();
        // At 60 frames per second the period is about 16.7 ms. When 10 ms late, next stays in the
        // past, the sleep returns at once and later frames regain the time; when 40 ms late, the
        // schedule restarts from now.
        if (next < after - period) next = after;  // fell far behind: do not try to catch up
        std::this_thread::sleep_until(next);
    }
}

void App::SetPaused(bool paused) {
    if (m_paused == paused) return;
    // Set before anyone is told, so a listener that calls SetPaused with the same value returns at
    // once instead of recursing.
    m_paused = paused;
    ForEachSystem(m_systems, "OnPause", [paused](FrameSystem& s) { s.OnPause(paused); });
    m_world->BroadcastPause(paused);
}

void App::RequestQuit() { s_quitRequested.store(true); }

bool App::quitRequested() const { return s_quitRequested.load() || s_signalQuit != 0; }

void App::Shutdown() {
    if (m_shutDown) return;
    // Set first so that a quit hook calling Shutdown again does nothing.
    m_shutDown = true;
    m_world->BroadcastQuit();
    ForEachSystem(m_systems, "OnShutdown", [](FrameSystem& s) { s.OnShutdown(); });
    m_world->DestroyAllNow();
}

void App::SendLowMemory() { s_lowMemory.store(true); }

void App::PostToMainThread(std::function<void()> job) {
    if (!job) return;
    std::lock_guard<std::mutex> lock(m_jobsMutex);
    m_jobs.push_back(std::move(job));
}

void App::RunMainThreadJobs() {
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        if (m_jobs.empty()) return;
        // The swap empties the queue under the lock and the jobs run without it, so a job may post
        // another without deadlock; that one waits for the next frame.
        m_jobsRunning.swap(m_jobs);
    }
    for (auto& job : m_jobsRunning) {
        try {
            job();
        } catch (const std::exception& e) {
            Log::Write(LogSeverity::Error, "Engine", std::string("a main-thread job threw: ") + e.what());
        } catch (...) {
            Log::Write(LogSeverity::Error, "Engine", "a main-thread job threw");
        }
    }
    m_jobsRunning.clear();
}

void App::DeliverFlags() {
    if (s_signalLowMemory) {
        // Cleared before the broadcast, so a signal arriving during it is kept for the next frame.
        // Several warnings between two frames are delivered as one.
        s_signalLowMemory = 0;
        s_lowMemory.store(true);
    }
    if (s_lowMemory.exchange(false)) m_world->BroadcastLowMemory();
}

void App::InstallSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction quit {};
    quit.sa_handler = OnQuitSignal;
    quit.sa_flags = SA_RESETHAND;  // a second Ctrl-C during a stuck shutdown kills the process as usual
    sigemptyset(&quit.sa_mask);
    sigaction(SIGINT, &quit, nullptr);
    sigaction(SIGTERM, &quit, nullptr);
    // The flags stay zero, so unlike the quit handler this one remains installed after the first
    // signal.
    struct sigaction low {};
    low.sa_handler = OnLowMemorySignal;
    sigemptyset(&low.sa_mask);
    sigaction(SIGUSR1, &low, nullptr);
}

}  // namespace Engine
