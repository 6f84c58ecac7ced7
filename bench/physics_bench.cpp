// The game's drop in miniature: an 11-body ragdoll falls onto a breakable object made of 20 box pieces
// standing on the floor. Reported per physics step (one 1/60 s frame of the app, all steps of the drop:
// the fall, the impact and the settling).
//   DropOnPieces       the object already shattered: 20 dynamic piece bodies
//   DropOnWholeObject  the object whole: one dynamic body with a 20-box compound shape
//   DropOnFloor        the ragdoll alone, for comparison
// us_per_step is the whole frame as the game runs it (component sync, Bullet, contact dispatch);
// bullet_us_per_step is the Bullet part alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/PhysicsRagdoll.h"

namespace {

constexpr int STEPS = 240;  // 4 s of game time: fall, impact, settling

void BuildFloor() {
    Engine::GameObject* floor = Engine::GameObject::Create("Floor");
    floor->transform().SetPosition({0.f, -0.5f, 0.f});
    floor->AddComponent<Engine::BoxCollider>()->SetSize({40.f, 1.f, 40.f});
}

void BuildWholeObject() {
    Engine::GameObject* root = Engine::GameObject::Create("Smashable");
    root->AddComponent<Engine::Rigidbody>()->SetMass(40.f);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            Engine::GameObject* piece = Engine::GameObject::Create("Piece", &root->transform());
            piece->transform().SetLocalPosition({(float(col) - 2.f) * 0.5f, 0.25f + float(row) * 0.5f, 0.f});
            piece->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        }
    }
}

enum class Target { Pieces, WholeObject, Nothing };

void RunDrop(benchmark::State& state, Target target) {
    double bulletMicros = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<Engine::App>();
        Engine::PhysicsSystem::Install(*app);
        BuildFloor();
        if (target == Target::Pieces) BonkTest::BuildPieces({0.f, 0.f, 0.f});
        if (target == Target::WholeObject) BuildWholeObject();
        BonkTest::BuildRagdoll({0.1f, 6.f, 0.05f});
        app->Frame(1.f / 60.f);  // the first step builds the Bullet objects; not part of the drop
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) {
            app->Frame(1.f / 60.f);
            bulletMicros += Engine::Physics::Stats().lastStepMicros;
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    const double steps = double(STEPS) * double(state.iterations());
    state.counters["us_per_step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bullet_us_per_step"] = benchmark::Counter(bulletMicros / steps);
}

void DropOnPieces(benchmark::State& state) { RunDrop(state, Target::Pieces); }
void DropOnWholeObject(benchmark::State& state) { RunDrop(state, Target::WholeObject); }
void DropOnFloor(benchmark::State& state) { RunDrop(state, Target::Nothing); }

}  // namespace

BENCHMARK(DropOnPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(DropOnWholeObject)->Unit(benchmark::kMillisecond);
BENCHMARK(DropOnFloor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
