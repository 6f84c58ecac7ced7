// The game's drop in miniature: an 11-body ragdoll falls onto a breakable object made of 20 box pieces
// standing on the floor. Reported per physics step (one 1/60 s frame of the app, all steps of the drop:
// the fall, the impact and the settling).
//   DropOnPieces       the object already shattered: 20 dynamic piece bodies
//   DropOnWholeObject  the object whole: one dynamic body with a 20-box compound shape
//   DropOnFloor        the ragdoll alone, for comparison
//   BareBulletDropOnFloor  the same ragdoll (same capsules, masses, joint frames and limits) in a plain
//                      Bullet world with every Bullet default (solver, iterations, sleeping, no
//                      continuous collision): the floor of what a ragdoll step can cost
// us_per_step is the whole frame as the game runs it (component sync, Bullet, contact dispatch);
// bullet_us_per_step is the Bullet part alone; moving_us_per_step is the frame averaged over the steps
// in which some body was awake (what the drop costs while the ragdoll moves, so a world that sleeps sooner
// is not flattered by its cheap quiet steps). Compare DropOnFloor's moving_us_per_step with
// BareBulletDropOnFloor's in the same run.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <chrono>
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

using BenchClock = std::chrono::steady_clock;

void RunDrop(benchmark::State& state, Target target) {
    double bulletMicros = 0.0, movingMicros = 0.0;
    long movingSteps = 0;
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
            const bool moving = Engine::Physics::Stats().awakeBodies > 0;
            const auto start = BenchClock::now();
            app->Frame(1.f / 60.f);
            if (moving) {
                movingMicros += std::chrono::duration<double, std::micro>(BenchClock::now() - start).count();
                ++movingSteps;
            }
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
    state.counters["moving_us_per_step"] = benchmark::Counter(movingSteps ? movingMicros / double(movingSteps) : 0.0);
    state.counters["moving_steps"] = benchmark::Counter(double(movingSteps) / double(state.iterations()));
}

btTransform Pose(Engine::Vector3 p) { return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)); }

// The joint's frame in a limb's local space: x = twist axis, z = first swing axis.
btMatrix3x3 JointBasis(const BonkTest::RagdollLimb& limb) {
    btVector3 x = btVector3(limb.axis.x, limb.axis.y, limb.axis.z).normalized();
    btVector3 swing(limb.swingAxis.x, limb.swingAxis.y, limb.swingAxis.z);
    btVector3 z = (swing - x * x.dot(swing)).normalized();
    btVector3 y = z.cross(x);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

/// The ragdoll of DropOnFloor in a plain Bullet world, every setting at Bullet's default.
struct BareRagdollWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20.f, 0.5f, 20.f)};
    std::unique_ptr<btRigidBody> floor;
    std::vector<std::unique_ptr<btCapsuleShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;

    explicit BareRagdollWorld(Engine::Vector3 hips) {
        world.setGravity(btVector3(0, -9.81f, 0));
        floor = std::make_unique<btRigidBody>(0.f, nullptr, &floorShape);
        floor->setWorldTransform(Pose({0.f, -0.5f, 0.f}));
        world.addRigidBody(floor.get());
        const auto& limbs = BonkTest::RagdollLimbs();
        for (const BonkTest::RagdollLimb& limb : limbs) {
            const float cylinder = std::max(0.f, limb.height - 2.f * limb.radius);
            if (limb.direction == 0) shapes.push_back(std::make_unique<btCapsuleShapeX>(limb.radius, cylinder));
            else if (limb.direction == 2) shapes.push_back(std::make_unique<btCapsuleShapeZ>(limb.radius, cylinder));
            else shapes.push_back(std::make_unique<btCapsuleShape>(limb.radius, cylinder));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(limb.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(limb.mass, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform = Pose(hips + limb.position);
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
        for (size_t i = 1; i < limbs.size(); ++i) {
            const BonkTest::RagdollLimb& limb = limbs[i];
            const BonkTest::RagdollLimb& parent = limbs[size_t(limb.parent)];
            const btMatrix3x3 basis = JointBasis(limb);
            const Engine::Vector3 inParent = limb.position + limb.anchor - parent.position;
            btTransform frameChild(basis, btVector3(limb.anchor.x, limb.anchor.y, limb.anchor.z));
            btTransform frameParent(basis, btVector3(inParent.x, inParent.y, inParent.z));
            auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*bodies[size_t(limb.parent)], *bodies[i],
                                                                      frameParent, frameChild, RO_XYZ);
            constexpr float DEG = 0.0174532925f;
            c->setLinearLowerLimit(btVector3(0, 0, 0));
            c->setLinearUpperLimit(btVector3(0, 0, 0));
            c->setAngularLowerLimit(btVector3(-limb.highTwist * DEG, -limb.swing2 * DEG, -limb.swing1 * DEG));
            c->setAngularUpperLimit(btVector3(-limb.lowTwist * DEG, limb.swing2 * DEG, limb.swing1 * DEG));
            world.addConstraint(c.get(), true);
            joints.push_back(std::move(c));
        }
    }
    ~BareRagdollWorld() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeRigidBody(floor.get());
    }
    bool Moving() const {
        for (const auto& b : bodies)
            if (b->isActive()) return true;
        return false;
    }
};

void BareBulletDropOnFloor(benchmark::State& state) {
    // Bullet keeps its rest time in one global that our worlds shorten: run this one at Bullet's own value.
    const btScalar ours = gDeactivationTime;
    gDeactivationTime = 2.f;
    double movingMicros = 0.0;
    long movingSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<BareRagdollWorld>(Engine::Vector3{0.1f, 6.f, 0.05f});
        bare->world.stepSimulation(1.f / 60.f, 0, 1.f / 60.f);  // as the game's first, untimed step
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) {
            const bool moving = bare->Moving();
            const auto start = BenchClock::now();
            bare->world.stepSimulation(1.f / 60.f, 0, 1.f / 60.f);
            if (moving) {
                movingMicros += std::chrono::duration<double, std::micro>(BenchClock::now() - start).count();
                ++movingSteps;
            }
        }
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();
    }
    gDeactivationTime = ours;
    const double steps = double(STEPS) * double(state.iterations());
    state.counters["us_per_step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["moving_us_per_step"] = benchmark::Counter(movingSteps ? movingMicros / double(movingSteps) : 0.0);
    state.counters["moving_steps"] = benchmark::Counter(double(movingSteps) / double(state.iterations()));
}

void DropOnPieces(benchmark::State& state) { RunDrop(state, Target::Pieces); }
void DropOnWholeObject(benchmark::State& state) { RunDrop(state, Target::WholeObject); }
void DropOnFloor(benchmark::State& state) { RunDrop(state, Target::Nothing); }

}  // namespace

BENCHMARK(DropOnPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(DropOnWholeObject)->Unit(benchmark::kMillisecond);
BENCHMARK(DropOnFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBulletDropOnFloor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
