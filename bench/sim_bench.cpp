// The whole game simulated headless, as `bonkaroo --headless --autoplay 100` runs it: the main scene, the
// autoplay bot tapping through the UI, physics, animation, UI layout and the null renderer, 100 drops.
//   sim_s_per_wall_s      simulated seconds (60 frames each) per wall-clock second — the headless speed-up
//   frame_us              average wall time of one whole frame (the bot's look at the screen included)
//   physics_us_per_frame  average time of the bare physics step (Bullet) of the same bodies in the same
//                         frames (0 in frames without a step, as during slow motion)
//   frame_per_physics     frame_us ÷ physics_us_per_frame: what the rest of the frame costs on top
//   awake_bodies, contact_points  averages over the physics steps (what the step had to solve)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/UISystem.h"
#include "game/Autoplay.h"
#include "game/GameContent.h"
#include "tests/engine/TempFolder.h"

namespace {

constexpr int DROPS = 100;

void HundredDrops(benchmark::State& state) {
    double simulated = 0.0, wall = 0.0, physicsMicros = 0.0, awakeBodies = 0.0, contactPoints = 0.0;
    long physicsSteps = 0;
    long frames = 0;
    for (auto _ : state) {
        BonkTest::TempFolder data("bonk-sim-bench");
        Engine::Application::SetPersistentDataPath(data.Path().string());
        Engine::Preferences::ResetForTests(data.Path().string());
        Engine::Random::Seed(1);
        auto app = std::make_unique<Engine::App>();
        StartHeadlessGame(*app);
        std::FILE* sink = std::fopen("/dev/null", "w");
        uint64_t steps = Engine::Physics::Stats().steps;
        const int framesBefore = Engine::Time::frameCount();
        const auto start = std::chrono::steady_clock::now();
        const int exitCode = Autoplay::Run(*app, DROPS, sink, [&] {
            const auto& stats = Engine::Physics::Stats();
            if (stats.steps != steps) {  // one step per frame at most here
                physicsMicros += stats.lastStepMicros;
                awakeBodies += stats.awakeBodies;
                contactPoints += stats.contactPoints;
                ++physicsSteps;
            }
            steps = stats.steps;
        });
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += Engine::Time::frameCount() - framesBefore;
        simulated += Engine::Time::unscaledTimeAsDouble();
        std::fclose(sink);
        if (exitCode != 0) state.SkipWithError("the autoplay run did not finish its drops");
        app->Shutdown();
        app.reset();
        Engine::Clock::ClearFake();
    }
    const double frameUs = frames > 0 ? wall * 1e6 / double(frames) : 0.0;
    const double physicsUs = frames > 0 ? physicsMicros / double(frames) : 0.0;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0.0;
    state.counters["frame_us"] = frameUs;
    state.counters["physics_us_per_frame"] = physicsUs;
    state.counters["frame_per_physics"] = physicsUs > 0 ? frameUs / physicsUs : 0.0;
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["awake_bodies"] = physicsSteps > 0 ? awakeBodies / double(physicsSteps) : 0.0;
    state.counters["contact_points"] = physicsSteps > 0 ? contactPoints / double(physicsSteps) : 0.0;
}

}  // namespace

BENCHMARK(HundredDrops)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
