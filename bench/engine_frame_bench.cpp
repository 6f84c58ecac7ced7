// Cost of one engine frame: dispatch over many components, routines waiting, and the allocation count
// of an idle frame (the goal is zero: dispatch lists are rebuilt only when objects change).
//   BM_Frame            synthetic worlds of 100 to 10000 objects
//   BM_FrameWithChurn   one object created and destroyed every frame
//   BM_MainSceneIdle    the game's main scene as the headless game builds it (physics, UI, null renderer),
//                       waiting on the start screen with nothing touched: the idle frame of the real game
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/UISystem.h"
#include "game/GameContent.h"
#include "tests/engine/TempFolder.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The counting operator new allocates with malloc, so the matching deletes free (which GCC cannot see).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Spinner : public Engine::Component {
public:
    void Update() override { transform().Rotate(Engine::Vector3::Up(), 1.f); }
};
class Idle : public Engine::Component {};
class Waiter : public Engine::Component {
public:
    Engine::Routine Loop() {
        for (;;) co_await Engine::WaitForSeconds(0.5f);
    }
};

void BuildWorld(int objects) {
    for (int i = 0; i < objects; ++i) {
        Engine::GameObject* o = Engine::GameObject::Create("Object");
        if (i % 2 == 0) o->AddComponent<Spinner>();
        o->AddComponent<Idle>();
        if (i % 10 == 0) {
            Waiter* w = o->AddComponent<Waiter>();
            w->StartRoutine(w->Loop());
        }
    }
}

// A frame over `range(0)` objects: half with Update, all with a component that has no per-frame hook,
// one in ten with a waiting routine.
void BM_Frame(benchmark::State& state) {
    Engine::App app;
    BuildWorld(static_cast<int>(state.range(0)));
    app.Frame(1.f / 60.f);  // Start everything; lists built
    app.Frame(1.f / 60.f);
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        app.Frame(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000);

// Creating and destroying an object with two components each frame (lists rebuilt every frame).
void BM_FrameWithChurn(benchmark::State& state) {
    Engine::App app;
    BuildWorld(1000);
    app.Frame(1.f / 60.f);
    for (auto _ : state) {
        Engine::GameObject* o = Engine::GameObject::Create("Temp");
        o->AddComponent<Spinner>();
        Engine::Destroy(o);
        app.Frame(1.f / 60.f);
    }
}
BENCHMARK(BM_FrameWithChurn);

// One measured frame, kept out of line so a profiler can single out the measured frames
// (valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(Engine::App& app) { app.Frame(1.f / 60.f); }

// The main scene idling on the start screen (after start-up and its intro have settled). The kit's
// singletons live for the process, so this runs once (a fixed iteration count) in a fresh process.
void BM_MainSceneIdle(benchmark::State& state) {
    BonkTest::TempFolder data("bonk-frame-bench");
    Engine::Application::SetPersistentDataPath(data.Path().string());
    Engine::Preferences::ResetForTests(data.Path().string());
    Engine::Application::SetInternetReachable(false);
    Engine::Random::Seed(1);
    {
        Engine::App app;
        StartHeadlessGame(app);
        // Start-up, the start screen's intro and the first backend round (its answers come back over the
        // first seconds) are over after half a minute of game time.
        for (int i = 0; i < 1800; ++i) app.Frame(1.f / 60.f);
        const long before = g_allocations.load();
        long frames = 0;
        for (auto _ : state) {
            MeasuredFrame(app);
            ++frames;
        }
        state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames ? frames : 1);
        app.Shutdown();
    }
    Engine::Application::SetInternetReachable(true);
}
BENCHMARK(BM_MainSceneIdle)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
