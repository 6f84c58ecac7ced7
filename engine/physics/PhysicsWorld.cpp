#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>
#include <LinearMath/btTransformUtil.h>
#include <emmintrin.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

namespace Engine {

struct PhysicsWorld::Object {
    PhysicsId id = 0;
    PhysicsMotion motion = PhysicsMotion::Static;  // riding triggers mirror their owner
    bool trigger = false;
    PhysicsId owner = 0;
    void* user = nullptr;
    std::unique_ptr<btCollisionObject> co;  // a btRigidBody for bodies
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    btTransform com = btTransform::getIdentity();  // body frame relative to the object's origin
    btTransform comInverse = btTransform::getIdentity();  // the object's origin relative to the body frame
    btVector3 unitInertia{0.1f, 0.1f, 0.1f};       // principal inertia for a mass of 1 kg
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool ccd = false;
    bool round = false;  // has a sphere or capsule: it can roll
    bool solid = false;  // has at least one shape: it can touch something
    float minExtent = 0.0f;
    std::vector<PhysicsId> riders;
    std::vector<PhysicsId> joints;
    // Sampled just before a step, so contact velocities describe the approach, not the bounce.
    btVector3 preLinear{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 preCom{0, 0, 0};
    bool awakeBefore = true;  // awake when the last step began (a new body counts as awake)
    bool kinematicStill = false;  // a kinematic body that did not move in the step being taken
    float preDt = 0.0f;           // the step length the pre-step velocities were derived for

    btRigidBody* Body() const { return trigger || motion == PhysicsMotion::Static ? nullptr : static_cast<btRigidBody*>(co.get()); }
};

struct PhysicsWorld::Joint {
    PhysicsId id = 0;
    PhysicsId a = 0;
    PhysicsId b = 0;
    btTransform frameA;  // relative to a's origin
    btTransform frameB;  // relative to b's origin, or world when b is 0
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

struct PhysicsWorld::Filter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* c0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* c1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* o0 = c0 ? static_cast<const Object*>(c0->getUserPointer()) : nullptr;
        auto* o1 = c1 ? static_cast<const Object*>(c1->getUserPointer()) : nullptr;
        return o0 && o1 && world->ShouldPair(*o0, *o1);
    }
};

namespace {

constexpr int SOLVER_ITERATIONS = 10;
constexpr int IMPACT_JOINT_ITERATIONS = 20;  // joint rows in a step where a fast jointed body hits something
constexpr float IMPACT_SPEED = 4.0f;         // m/s: a jointed body this fast that touches something is landing

// Bullet's world with two changes for ragdolls, the only bodies held by joints.
// Continuous collision: a jointed body is never clamped at its first hit. Bullet sweeps a fast body after
// the solve and stops it where the sweep hits; a limb stopped there while its neighbours move the whole step
// tears its joints apart on a hard landing. Such a body still gets Bullet's predictive contacts (made before
// the solve from the same sweep), so the solver stops it at the surface together with its joints. Free
// bodies keep Bullet's full treatment.
// Iterations: Bullet's 10 carry a joint chain in free fall or at rest, but not the step in which a fast limb
// hits something (the stop has to travel the whole chain within the step). Only in such a step do the
// joint rows get more iterations; contacts always keep the world's count.
class RagdollFriendlyWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void solveConstraints(btContactSolverInfo& info) override {
        const int iterations = JointImpact() ? IMPACT_JOINT_ITERATIONS : -1;
        for (int i = 0; i < getNumConstraints(); ++i) {
            btTypedConstraint* c = getConstraint(i);
            if (c->getOverrideNumSolverIterations() != iterations) c->setOverrideNumSolverIterations(iterations);
        }
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

protected:
    // Bullet damps and predicts every dynamic body here, sleeping ones included. A sleeping body is at
    // rest (its velocities are zero) and its predicted pose is read by nothing before the step that wakes
    // it predicts it again, so the bodies at rest are skipped.
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
            body->applyDamping(dt);
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
        }
    }

    void integrateTransforms(btScalar dt) override {
        m_clamped.resize(0);
        btTransform predicted;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getNumConstraintRefs() == 0) {
                m_clamped.push_back(body);
                continue;
            }
            body->setHitFraction(1.f);
            if (body->isActive() && !body->isStaticOrKinematicObject()) {
                body->predictIntegratedTransform(dt, predicted);
                body->proceedToTransform(predicted);
            }
        }
        if (m_clamped.size() > 0) integrateTransformsInternal(&m_clamped[0], m_clamped.size(), dt);
    }

private:
    static bool FastJointed(const btCollisionObject* o) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb && rb->getNumConstraintRefs() > 0 && rb->getLinearVelocity().length2() > IMPACT_SPEED * IMPACT_SPEED;
    }
    static bool Hits(const btPersistentManifold* m) {
        return m->getNumContacts() > 0 && (FastJointed(m->getBody0()) || FastJointed(m->getBody1()));
    }
    // True when a fast jointed body touches something (or is about to, by a predictive contact) this step:
    // a landing, or a tumble along the ground that throws the limbs against their limits.
    bool JointImpact() {
        if (getNumConstraints() == 0) return false;
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            if (Hits(m_predictiveManifolds[i])) return true;
        btDispatcher* d = getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i)
            if (Hits(d->getInternalManifoldPointer()[i])) return true;
        return false;
    }

    btAlignedObjectArray<btRigidBody*> m_clamped;  // reused every step
};

uint64_t PairKey(PhysicsId a, PhysicsId b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// A kinematic body is solved awake (Bullet derives its velocity from each move) from its next move on.
void WakeKinematic(btRigidBody& rb) {
    if (rb.getActivationState() != DISABLE_DEACTIVATION) rb.forceActivationState(DISABLE_DEACTIVATION);
}

// Drag per second as Bullet's damping fraction: Bullet scales velocity by (1 - d)^dt per step.
float DampingOf(float drag) {
    if (!(drag > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

float VolumeOf(const PhysicsShapeDesc& s) {
    constexpr float PI = 3.14159265358979f;
    switch (s.kind) {
        case PhysicsShapeDesc::Kind::Box:
            return 8.0f * std::fabs(s.halfExtents.x() * s.halfExtents.y() * s.halfExtents.z());
        case PhysicsShapeDesc::Kind::Sphere:
            return 4.0f / 3.0f * PI * s.radius * s.radius * s.radius;
        case PhysicsShapeDesc::Kind::Capsule: {
            float cyl = std::max(0.0f, s.height - 2.0f * s.radius);
            return PI * s.radius * s.radius * cyl + 4.0f / 3.0f * PI * s.radius * s.radius * s.radius;
        }
    }
    return 0.0f;
}

float MinExtentOf(const PhysicsShapeDesc& s) {
    switch (s.kind) {
        case PhysicsShapeDesc::Kind::Box:
            return std::min({std::fabs(s.halfExtents.x()), std::fabs(s.halfExtents.y()), std::fabs(s.halfExtents.z())});
        case PhysicsShapeDesc::Kind::Sphere:
        case PhysicsShapeDesc::Kind::Capsule:
            return s.radius;
    }
    return 0.0f;
}

std::unique_ptr<btCollisionShape> MakeShape(const PhysicsShapeDesc& s) {
    constexpr float MIN_SIZE = 1e-4f;
    switch (s.kind) {
        case PhysicsShapeDesc::Kind::Box: {
            btVector3 h(std::max(std::fabs(s.halfExtents.x()), MIN_SIZE), std::max(std::fabs(s.halfExtents.y()), MIN_SIZE),
                        std::max(std::fabs(s.halfExtents.z()), MIN_SIZE));
            return std::make_unique<btBoxShape>(h);
        }
        case PhysicsShapeDesc::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(std::fabs(s.radius), MIN_SIZE));
        case PhysicsShapeDesc::Kind::Capsule: {
            float r = std::max(std::fabs(s.radius), MIN_SIZE);
            float cyl = std::max(0.0f, std::fabs(s.height) - 2.0f * r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
    }
    return std::make_unique<btEmptyShape>();
}

constexpr float JOINT_LINEAR_ERP = 1.0f;     // a joint's stretch is corrected within the next step
constexpr float MAX_MIDDLE_ANGLE = 1.48f;    // the middle Euler axis must stay clear of 90 degrees
constexpr float ROLLING_FRICTION = 0.05f;
constexpr float LOST_DEPTH = -50.0f;         // metres: a solid body below this has left the arena
constexpr float REST_TIME = 0.5f;            // seconds a body must stay slow before it sleeps


// The solver's inner loop: one constraint row (a joint axis, a contact, its friction) updated from the two
// bodies' velocity changes so far. Bullet as packaged here solves rows with its scalar reference code only
// (its SIMD rows are not built in, and its iteration calls the scalar code directly); these are the same
// updates on four-float lanes: the same equations, summed in another order. Bullet's vectors are not 16-byte
// aligned in this build (unaligned loads), and lane 3 of the bodies' velocity changes is left as it is.
const __m128 XYZ_MASK = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));

inline __m128 Lanes(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

inline float SumXyz(__m128 v) {
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_movehl_ps(v, v);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(v, y), z));  // (x + y) + z
}

// J·Δv of one side of the row: normal · Δlinear + (r × normal) · Δangular.
inline float RowVelocity(const btVector3& normal, const btVector3& angular, const btSolverBody& body) {
    const __m128 lin = _mm_mul_ps(Lanes(normal), Lanes(body.m_deltaLinearVelocity));
    const __m128 ang = _mm_mul_ps(Lanes(angular), Lanes(body.m_deltaAngularVelocity));
    return SumXyz(_mm_add_ps(lin, ang));
}

// btSolverBody::internalApplyImpulse(normal × inverse mass, angular, impulse).
inline void ApplyRowImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angular, float impulse) {
    if (!body.m_originalBody) return;
    const __m128 k = _mm_set1_ps(impulse);
    const __m128 lin = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Lanes(normal), Lanes(body.m_invMass)), k), Lanes(body.m_linearFactor));
    const __m128 ang = _mm_mul_ps(Lanes(angular), _mm_mul_ps(k, Lanes(body.m_angularFactor)));
    _mm_storeu_ps(body.m_deltaLinearVelocity.m_floats,
                 _mm_add_ps(Lanes(body.m_deltaLinearVelocity), _mm_and_ps(lin, XYZ_MASK)));
    _mm_storeu_ps(body.m_deltaAngularVelocity.m_floats,
                 _mm_add_ps(Lanes(body.m_deltaAngularVelocity), _mm_and_ps(ang, XYZ_MASK)));
}

// Inlined into the iteration's loops: a call per row was a measurable part of the solve.
template <bool UPPER>
[[gnu::always_inline]] inline btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    delta -= RowVelocity(c.m_contactNormal1, c.m_relpos1CrossNormal, a) * c.m_jacDiagABInv;
    delta -= RowVelocity(c.m_contactNormal2, c.m_relpos2CrossNormal, b) * c.m_jacDiagABInv;
    const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (UPPER && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    ApplyRowImpulse(a, c.m_contactNormal1, c.m_angularComponentA, delta);
    ApplyRowImpulse(b, c.m_contactNormal2, c.m_angularComponentB, delta);
    return delta * (1. / c.m_jacDiagABInv);
}

// Bullet's sequential-impulse solver with the rows solved by SolveRow. One iteration, in Bullet's order:
// joint rows (each for its own number of iterations), then for the world's iterations the obsolete-style
// constraints, the contacts, their friction bounded by the contact's impulse, and the rolling friction.
// Written after Bullet's own: with Bullet's scalar rows in SolveRow's place it gives Bullet's results bit for bit.
class Solver final : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override {
        // Only Bullet's default order is written out here; the world never asks for the others.
        if (info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS))
            return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds,
                                                                             constraints, numConstraints, info, debugDrawer);
        btScalar residual = 0.f;
        auto track = [&residual](btScalar r) { residual = btMax(residual, r * r); };
        for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
            if (iteration < c.m_overrideNumSolverIterations)
                track(SolveRow<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
        }
        if (iteration >= info.m_numIterations) return residual;
        for (int j = 0; j < numConstraints; ++j) {
            if (!constraints[j]->isEnabled()) continue;
            const int a = getOrInitSolverBody(constraints[j]->getRigidBodyA(), info.m_timeStep);
            const int b = getOrInitSolverBody(constraints[j]->getRigidBodyB(), info.m_timeStep);
            constraints[j]->solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b], info.m_timeStep);
        }
        for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
            const btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
            track(SolveRow<false>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
        }
        for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
            btSolverConstraint& c = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
            const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
            if (!(total > btScalar(0))) continue;
            c.m_lowerLimit = -(c.m_friction * total);
            c.m_upperLimit = c.m_friction * total;
            track(SolveRow<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
        }
        for (int j = 0; j < m_tmpSolverContactRollingFrictionConstraintPool.size(); ++j) {
            btSolverConstraint& c = m_tmpSolverContactRollingFrictionConstraintPool[j];
            const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
            if (!(total > btScalar(0))) continue;
            btScalar magnitude = c.m_friction * total;
            if (magnitude > c.m_friction) magnitude = c.m_friction;
            c.m_lowerLimit = -magnitude;
            c.m_upperLimit = magnitude;
            track(SolveRow<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
        }
        return residual;
    }
};

// Bullet's pools hold 4096 manifolds and 4096 pair algorithms, several megabytes cleared at start-up; a
// game scene touches a few dozen pairs at once. Past the pool Bullet allocates, so nothing breaks.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

PhysicsWorld::PhysicsWorld()
    : m_config(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      m_dispatcher(std::make_unique<btCollisionDispatcher>(m_config.get())),
      m_broadphase(std::make_unique<btDbvtBroadphase>()),
      m_solver(std::make_unique<Solver>()),
      m_world(std::make_unique<RagdollFriendlyWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_config.get())),
      m_filter(std::make_unique<Filter>()) {
    m_filter->world = this;
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
    m_world->setGravity(btVector3(0, -9.81f, 0));
    m_world->setForceUpdateAllAabbs(false);
    // Bullet's own solver order and its 10 iterations for contacts.
    m_world->getSolverInfo().m_numIterations = SOLVER_ITERATIONS;
    // Bullet's own two seconds keep a landed ragdoll and its scattered pieces solving through the whole
    // replay; half a second of stillness is rest enough. (Bullet keeps this one value for all its worlds.)
    gDeactivationTime = REST_TIME;
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [id, j] : m_joints) m_world->removeConstraint(j->constraint.get());
    m_joints.clear();
    for (auto& [id, o] : m_objects) {
        if (auto* rb = btRigidBody::upcast(o->co.get()))
            m_world->removeRigidBody(rb);
        else
            m_world->removeCollisionObject(o->co.get());
    }
    m_objects.clear();
}

PhysicsWorld::Object* PhysicsWorld::Find(PhysicsId id) const {
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second.get();
}

btRigidBody* PhysicsWorld::BodyOf(PhysicsId id) const {
    Object* o = Find(id);
    return o ? o->Body() : nullptr;
}

bool PhysicsWorld::ShouldPair(const Object& a, const Object& b) const {
    PhysicsId rootA = a.trigger && a.owner ? a.owner : a.id;
    PhysicsId rootB = b.trigger && b.owner ? b.owner : b.id;
    if (rootA == rootB) return false;
    if (a.trigger || b.trigger) return a.motion != PhysicsMotion::Static || b.motion != PhysicsMotion::Static;
    return a.motion == PhysicsMotion::Dynamic || b.motion == PhysicsMotion::Dynamic;
}

void PhysicsWorld::BuildShape(Object& o, const std::vector<PhysicsShapeDesc>& shapes) {
    struct KeepInverse {  // whichever way the shape is built, the inverse follows the frame
        Object& o;
        ~KeepInverse() { o.comInverse = o.com.inverse(); }
    } keep{o};
    o.children.clear();
    o.com = btTransform::getIdentity();
    o.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
    o.minExtent = 0.0f;
    o.ccd = false;
    o.round = false;
    o.solid = !shapes.empty();
    if (shapes.empty()) {
        o.shape = std::make_unique<btEmptyShape>();
        return;
    }
    o.minExtent = MinExtentOf(shapes[0]);
    for (const auto& s : shapes) o.round = o.round || s.kind != PhysicsShapeDesc::Kind::Box;
    for (const auto& s : shapes) o.minExtent = std::min(o.minExtent, MinExtentOf(s));
    if (shapes.size() == 1) {
        // One shape needs no compound: the body sits on the shape itself.
        o.shape = MakeShape(shapes[0]);
        o.com = shapes[0].local;
        o.shape->calculateLocalInertia(1.0f, o.unitInertia);
        o.ccd = true;
        return;
    }
    auto compound = std::make_unique<btCompoundShape>(true, int(shapes.size()));
    std::vector<btScalar> masses;
    masses.reserve(shapes.size());
    float total = 0.0f;
    for (const auto& s : shapes) {
        o.children.push_back(MakeShape(s));
        compound->addChildShape(s.local, o.children.back().get());
        masses.push_back(VolumeOf(s));
        total += masses.back();
    }
    if (o.trigger || o.motion == PhysicsMotion::Static) {
        o.shape = std::move(compound);
        return;
    }
    if (!(total > 0.0f)) {
        std::fill(masses.begin(), masses.end(), 1.0f);
        total = float(masses.size());
    }
    // Move the body frame to the centre of mass on the principal axes, like a single solid would have.
    btTransform principal;
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    btTransform inv = principal.inverse();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        compound->updateChildTransform(i, inv * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    o.com = principal;
    o.unitInertia = inertia / total;
    o.shape = std::move(compound);
}

void PhysicsWorld::ApplyMassProps(Object& o) {
    auto* rb = btRigidBody::upcast(o.co.get());
    if (!rb) return;
    rb->setDamping(DampingOf(o.drag), DampingOf(o.angularDrag));
    // Without rolling friction a capsule or sphere lying on the floor rolls for ever and never sleeps.
    // Boxes do not roll; leaving it off them saves the solver two rows per contact.
    rb->setRollingFriction(o.round ? ROLLING_FRICTION : 0.0f);
    rb->setSpinningFriction(o.round ? ROLLING_FRICTION : 0.0f);
    if (o.motion == PhysicsMotion::Kinematic) {
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->setCollisionFlags((rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                              ~btCollisionObject::CF_STATIC_OBJECT);
        rb->forceActivationState(DISABLE_DEACTIVATION);
        rb->setCcdMotionThreshold(0.0f);
    } else {
        rb->setCollisionFlags(rb->getCollisionFlags() &
                              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        rb->setMassProps(o.mass, o.unitInertia * o.mass);
        if (o.ccd && o.minExtent > 0.0f) {
            // Swept only when a step moves it more than its own thickness: slower, the discrete contacts
            // catch it before it can pass through anything.
            rb->setCcdMotionThreshold(o.minExtent);
            rb->setCcdSweptSphereRadius(o.minExtent * 0.8f);
        } else {
            rb->setCcdMotionThreshold(0.0f);
        }
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        rb->setDeactivationTime(0.0f);
    }
    if (o.useGravity) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(o.motion == PhysicsMotion::Dynamic ? m_world->getGravity() : btVector3(0, 0, 0));
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    rb->updateInertiaTensor();
}

PhysicsId PhysicsWorld::AddBody(const PhysicsBodyDesc& desc) {
    assert(desc.motion != PhysicsMotion::Static && "PhysicsWorld::AddBody: use AddStatic for colliders without a body");
    auto o = std::make_unique<Object>();
    o->id = m_nextId++;
    o->motion = desc.motion == PhysicsMotion::Static ? PhysicsMotion::Kinematic : desc.motion;
    o->user = desc.user;
    o->mass = desc.mass > 0.0f ? desc.mass : 1.0f;
    o->drag = desc.drag;
    o->angularDrag = desc.angularDrag;
    o->useGravity = desc.useGravity;
    BuildShape(*o, desc.shapes);
    btRigidBody::btRigidBodyConstructionInfo info(o->mass, nullptr, o->shape.get(), o->unitInertia * o->mass);
    info.m_startWorldTransform = desc.pose * o->com;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(o.get());
    rb->setUserIndex(int(o->id));
    o->co = std::move(rb);
    auto* body = static_cast<btRigidBody*>(o->co.get());
    ApplyMassProps(*o);
    m_world->addRigidBody(body);
    // addRigidBody resets gravity for dynamic bodies; put back the body's own choice.
    ApplyMassProps(*o);
    PhysicsId id = o->id;
    m_objects.emplace(id, std::move(o));
    return id;
}

PhysicsId PhysicsWorld::AddStatic(const std::vector<PhysicsShapeDesc>& shapes, const btTransform& pose, void* user) {
    auto o = std::make_unique<Object>();
    o->id = m_nextId++;
    o->motion = PhysicsMotion::Static;
    o->user = user;
    BuildShape(*o, shapes);
    o->co = std::make_unique<btCollisionObject>();
    o->co->setCollisionShape(o->shape.get());
    o->co->setWorldTransform(pose * o->com);
    o->co->setInterpolationWorldTransform(pose * o->com);
    o->co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o->co->setUserPointer(o.get());
    o->co->setUserIndex(int(o->id));
    m_world->addCollisionObject(o->co.get());
    o->co->setActivationState(ISLAND_SLEEPING);
    PhysicsId id = o->id;
    m_objects.emplace(id, std::move(o));
    return id;
}

PhysicsId PhysicsWorld::AddTrigger(PhysicsId owner, const PhysicsShapeDesc& shape, const btTransform& pose, void* user) {
    Object* ownerObj = owner ? Find(owner) : nullptr;
    if (ownerObj && ownerObj->trigger) ownerObj = nullptr;  // triggers do not carry triggers
    auto o = std::make_unique<Object>();
    o->id = m_nextId++;
    o->trigger = true;
    o->owner = ownerObj ? ownerObj->id : 0;
    o->motion = ownerObj ? ownerObj->motion : PhysicsMotion::Static;
    o->user = user;
    BuildShape(*o, {shape});
    o->co = std::make_unique<btCollisionObject>();
    o->co->setCollisionShape(o->shape.get());
    btTransform base = ownerObj ? Pose(ownerObj->id) : pose;
    o->co->setWorldTransform(base * o->com);
    o->co->setInterpolationWorldTransform(base * o->com);
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= ownerObj ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o->co->setCollisionFlags(flags);
    o->co->setUserPointer(o.get());
    o->co->setUserIndex(int(o->id));
    m_world->addCollisionObject(o->co.get());
    o->co->forceActivationState(ownerObj ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    PhysicsId id = o->id;
    if (ownerObj) ownerObj->riders.push_back(id);
    m_objects.emplace(id, std::move(o));
    return id;
}

void PhysicsWorld::Remove(PhysicsId id) {
    Object* o = Find(id);
    if (!o) return;
    for (PhysicsId r : std::vector<PhysicsId>(o->riders)) Remove(r);
    for (PhysicsId j : std::vector<PhysicsId>(o->joints)) RemoveJoint(j);
    if (o->trigger && o->owner) {
        if (Object* owner = Find(o->owner)) std::erase(owner->riders, id);
    }
    if (auto* rb = btRigidBody::upcast(o->co.get()))
        m_world->removeRigidBody(rb);
    else
        m_world->removeCollisionObject(o->co.get());
    std::erase_if(m_touching, [id](const Touch& t) { return PhysicsId(t.key >> 32) == id || PhysicsId(t.key) == id; });
    m_objects.erase(id);
}

bool PhysicsWorld::Contains(PhysicsId id) const { return Find(id) != nullptr; }

void* PhysicsWorld::User(PhysicsId id) const {
    Object* o = Find(id);
    return o ? o->user : nullptr;
}

PhysicsId PhysicsWorld::OwnerOf(PhysicsId id) const {
    Object* o = Find(id);
    return o && o->trigger ? o->owner : 0;
}

PhysicsMotion PhysicsWorld::MotionOf(PhysicsId id) const {
    Object* o = Find(id);
    return o ? o->motion : PhysicsMotion::Static;
}

bool PhysicsWorld::IsTrigger(PhysicsId id) const {
    Object* o = Find(id);
    return o && o->trigger;
}

void PhysicsWorld::SetShapes(PhysicsId id, const std::vector<PhysicsShapeDesc>& shapes) {
    Object* o = Find(id);
    if (!o || o->trigger) return;
    btTransform pose = Pose(id);
    // Keep the old shapes alive until the broadphase has dropped the algorithms that point at them.
    auto oldShape = std::move(o->shape);
    auto oldChildren = std::move(o->children);
    BuildShape(*o, shapes);
    o->co->setCollisionShape(o->shape.get());
    o->co->setWorldTransform(pose * o->com);
    o->co->setInterpolationWorldTransform(pose * o->com);
    ApplyMassProps(*o);
    m_world->refreshBroadphaseProxy(o->co.get());
    m_world->updateSingleAabb(o->co.get());
    for (PhysicsId j : o->joints) ApplyJointFrames(*m_joints.at(j));
    if (auto* rb = o->Body()) rb->activate(true);
}

void PhysicsWorld::SetTriggerShape(PhysicsId id, const PhysicsShapeDesc& shape) {
    Object* o = Find(id);
    if (!o || !o->trigger) return;
    btTransform base = o->owner ? Pose(o->owner) : Pose(id);
    auto oldShape = std::move(o->shape);
    BuildShape(*o, {shape});
    o->co->setCollisionShape(o->shape.get());
    o->co->setWorldTransform(base * o->com);
    m_world->refreshBroadphaseProxy(o->co.get());
    m_world->updateSingleAabb(o->co.get());
}

void PhysicsWorld::SetMotion(PhysicsId id, PhysicsMotion motion) {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion == PhysicsMotion::Static || motion == PhysicsMotion::Static) return;
    if (o->motion == motion) return;
    auto* rb = static_cast<btRigidBody*>(o->co.get());
    o->motion = motion;
    if (motion == PhysicsMotion::Dynamic) {
        // A kinematic body's velocity is only the record of its last move; a freed body starts at rest.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    ApplyMassProps(*o);
    rb->clearForces();
    if (motion == PhysicsMotion::Dynamic) rb->activate(true);
    // The matrix of who pairs with whom changed: rebuild this body's pairs (and its triggers').
    m_world->refreshBroadphaseProxy(rb);
    for (PhysicsId r : o->riders) {
        Object* t = Find(r);
        t->motion = motion;
        m_world->refreshBroadphaseProxy(t->co.get());
    }
}

void PhysicsWorld::SetMass(PhysicsId id, float mass) {
    Object* o = Find(id);
    if (!o || !o->Body() || !(mass > 0.0f)) return;
    o->mass = mass;
    ApplyMassProps(*o);
}

void PhysicsWorld::SetDrag(PhysicsId id, float drag, float angularDrag) {
    Object* o = Find(id);
    if (!o || !o->Body()) return;
    o->drag = drag;
    o->angularDrag = angularDrag;
    o->Body()->setDamping(DampingOf(drag), DampingOf(angularDrag));
}

void PhysicsWorld::SetUseGravity(PhysicsId id, bool useGravity) {
    Object* o = Find(id);
    if (!o || !o->Body() || o->useGravity == useGravity) return;
    o->useGravity = useGravity;
    ApplyMassProps(*o);
    o->Body()->activate(true);
}

btTransform PhysicsWorld::Pose(PhysicsId id) const {
    Object* o = Find(id);
    if (!o) return btTransform::getIdentity();
    return o->co->getWorldTransform() * o->comInverse;
}

void PhysicsWorld::PlaceTriggers(const Object& owner) {
    if (owner.riders.empty()) return;
    btTransform base = owner.co->getWorldTransform() * owner.comInverse;
    for (PhysicsId r : owner.riders) {
        Object* t = Find(r);
        t->co->setWorldTransform(base * t->com);
        t->co->setInterpolationWorldTransform(base * t->com);
        m_world->updateSingleAabb(t->co.get());
    }
}

void PhysicsWorld::Teleport(PhysicsId id, const btTransform& pose) {
    Object* o = Find(id);
    if (!o) return;
    if (o->trigger && o->owner) return;  // rides on its owner
    btTransform t = pose * o->com;
    o->co->setWorldTransform(t);
    o->co->setInterpolationWorldTransform(t);
    if (auto* rb = o->Body()) {
        if (o->motion == PhysicsMotion::Kinematic) {
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            WakeKinematic(*rb);  // what it lands in is woken by its contacts
        } else {
            rb->activate(true);
        }
        rb->setInterpolationLinearVelocity(rb->getLinearVelocity());
        rb->setInterpolationAngularVelocity(rb->getAngularVelocity());
    }
    m_world->updateSingleAabb(o->co.get());
    PlaceTriggers(*o);
}

void PhysicsWorld::MoveKinematic(PhysicsId id, const btTransform& pose) {
    Object* o = Find(id);
    if (!o || o->motion != PhysicsMotion::Kinematic || o->trigger) return;
    // The interpolation transform still holds the pose of the last step; Bullet derives the velocity from it.
    WakeKinematic(*o->Body());
    o->co->setWorldTransform(pose * o->com);
    m_world->updateSingleAabb(o->co.get());
    PlaceTriggers(*o);
}

bool PhysicsWorld::PoseIfMoved(PhysicsId id, btTransform& pose) const {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion != PhysicsMotion::Dynamic) return false;
    if (!o->awakeBefore && o->co->getActivationState() == ISLAND_SLEEPING) return false;
    pose = o->co->getWorldTransform() * o->comInverse;
    return true;
}

btVector3 PhysicsWorld::LinearVelocity(PhysicsId id) const {
    auto* rb = BodyOf(id);
    return rb ? rb->getLinearVelocity() : btVector3(0, 0, 0);
}

btVector3 PhysicsWorld::AngularVelocity(PhysicsId id) const {
    auto* rb = BodyOf(id);
    return rb ? rb->getAngularVelocity() : btVector3(0, 0, 0);
}

void PhysicsWorld::SetLinearVelocity(PhysicsId id, const btVector3& v) {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion != PhysicsMotion::Dynamic) return;
    o->Body()->setLinearVelocity(v);
    o->Body()->activate(true);
}

void PhysicsWorld::SetAngularVelocity(PhysicsId id, const btVector3& w) {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion != PhysicsMotion::Dynamic) return;
    o->Body()->setAngularVelocity(w);
    o->Body()->activate(true);
}

void PhysicsWorld::AddForce(PhysicsId id, const btVector3& f, PhysicsForceMode mode) {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion != PhysicsMotion::Dynamic) return;
    auto* rb = o->Body();
    switch (mode) {
        case PhysicsForceMode::Force: rb->applyCentralForce(f); break;
        case PhysicsForceMode::Acceleration: rb->applyCentralForce(f * o->mass); break;
        case PhysicsForceMode::Impulse: rb->applyCentralImpulse(f); break;
        case PhysicsForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f); break;
    }
    rb->activate(true);
}

void PhysicsWorld::AddTorque(PhysicsId id, const btVector3& t, PhysicsForceMode mode) {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion != PhysicsMotion::Dynamic) return;
    auto* rb = o->Body();
    switch (mode) {
        case PhysicsForceMode::Force: rb->applyTorque(t); break;
        case PhysicsForceMode::Acceleration: {
            // torque = I_world * alpha, with I_world = R * diag(I_local) * R^T
            const btMatrix3x3& r = rb->getWorldTransform().getBasis();
            btVector3 local = r.transpose() * t;
            btVector3 inertia = o->unitInertia * o->mass;
            rb->applyTorque(r * (local * inertia));
            break;
        }
        case PhysicsForceMode::Impulse: rb->applyTorqueImpulse(t); break;
        case PhysicsForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + t); break;
    }
    rb->activate(true);
}

void PhysicsWorld::Sleep(PhysicsId id) {
    Object* o = Find(id);
    if (!o || o->trigger || o->motion != PhysicsMotion::Dynamic) return;
    auto* rb = o->Body();
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(PhysicsId id) {
    Object* o = Find(id);
    auto* rb = o ? o->Body() : nullptr;
    if (!rb) return;
    if (o->motion == PhysicsMotion::Kinematic)
        WakeKinematic(*rb);
    else
        rb->activate(true);
}

bool PhysicsWorld::IsSleeping(PhysicsId id) const {
    Object* o = Find(id);
    return o && !o->trigger && o->motion == PhysicsMotion::Dynamic && o->co->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::ApplyJointFrames(Joint& j) {
    Object* a = j.a ? Find(j.a) : nullptr;
    Object* b = Find(j.b);
    btTransform fa = a ? a->com.inverse() * j.frameA : j.frameA;
    j.constraint->setFrames(fa, b->com.inverse() * j.frameB);
}

PhysicsId PhysicsWorld::AddRagdollJoint(PhysicsId a, PhysicsId b, const btTransform& frameA, const btTransform& frameB,
                                        float lowTwist, float highTwist, float swing1, float swing2) {
    Object* oa = a ? Find(a) : nullptr;
    Object* ob = Find(b);
    auto usable = [](const Object* o) { return o && !o->trigger && o->motion != PhysicsMotion::Static; };
    if (!usable(ob) || (a && (!usable(oa) || a == b))) return 0;
    auto j = std::make_unique<Joint>();
    j->id = m_nextId++;
    j->a = a;
    j->b = b;
    j->frameA = frameA;
    j->frameB = frameB;
    btRigidBody& rbA = oa ? *static_cast<btRigidBody*>(oa->co.get()) : btTypedConstraint::getFixedBody();
    btRigidBody& rbB = *static_cast<btRigidBody*>(ob->co.get());
    btTransform fa = oa ? oa->com.inverse() * frameA : frameA;
    btTransform fb = ob->com.inverse() * frameB;
    // A 6-dof joint with locked translation: its per-axis angle limits hold far better under a hard landing
    // than a cone-twist joint, especially for narrow ranges (knees, elbows).
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, rbB, fa, fb, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const float s1 = std::max(swing1, 0.0f);
    const float s2 = std::min(std::max(swing2, 0.0f), MAX_MIDDLE_ANGLE);
    // Bullet measures the angles of frameA relative to frameB (frameB relative to frameA is
    // Rz(-z) Ry(-y) Rx(-x)), so the twist range is mirrored.
    c->setAngularLowerLimit(btVector3(-highTwist, -s2, -s1));
    c->setAngularUpperLimit(btVector3(-lowTwist, s2, s1));
    for (int axis = 0; axis < 3; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, JOINT_LINEAR_ERP, axis);
    j->constraint = std::move(c);
    m_world->addConstraint(j->constraint.get(), true);
    if (oa) oa->joints.push_back(j->id);
    ob->joints.push_back(j->id);
    PhysicsId id = j->id;
    m_joints.emplace(id, std::move(j));
    return id;
}

void PhysicsWorld::RemoveJoint(PhysicsId joint) {
    auto it = m_joints.find(joint);
    if (it == m_joints.end()) return;
    m_world->removeConstraint(it->second->constraint.get());
    if (Object* a = Find(it->second->a)) std::erase(a->joints, joint);
    if (Object* b = Find(it->second->b)) std::erase(b->joints, joint);
    m_joints.erase(it);
}

bool PhysicsWorld::HasJoint(PhysicsId joint) const { return m_joints.count(joint) != 0; }

void PhysicsWorld::SetGravity(const btVector3& g) {
    m_world->setGravity(g);
    for (auto& [id, o] : m_objects) {
        if (auto* rb = o->Body()) {
            ApplyMassProps(*o);
            if (o->motion == PhysicsMotion::Dynamic) rb->activate(true);
        }
    }
}

btVector3 PhysicsWorld::Gravity() const { return m_world->getGravity(); }

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f)) return;
    auto start = std::chrono::steady_clock::now();
    for (auto& [id, o] : m_objects) {
        auto* rb = o->Body();
        if (!rb) continue;
        o->preCom = rb->getWorldTransform().getOrigin();
        o->awakeBefore = rb->isActive();
        if (o->motion == PhysicsMotion::Kinematic) {
            // A resting kinematic body has not moved since the step that put it to rest (a move wakes it):
            // the same two poses give the same velocities as then.
            if (rb->isActive() || o->preDt != dt) {
                o->kinematicStill = rb->getInterpolationWorldTransform() == rb->getWorldTransform();
                btTransformUtil::calculateVelocity(rb->getInterpolationWorldTransform(), rb->getWorldTransform(), dt,
                                                   o->preLinear, o->preAngular);
                o->preDt = dt;
            }
        } else {
            o->preLinear = rb->getLinearVelocity();
            o->preAngular = rb->getAngularVelocity();
        }
    }
    // One Bullet step of exactly dt (maxSubSteps = 0: no accumulator of Bullet's own). Fast bodies are
    // kept from passing through thin things by their own continuous collision (see ApplyMassProps), so a
    // single fast piece costs only its own sweep, never extra solves of the whole world.
    m_stats.enters = 0;
    m_stats.exits = 0;
    m_stepping = true;
    m_world->stepSimulation(dt, 0, dt);
    m_stepping = false;
    for (auto& [id, o] : m_objects) {
        if (o->trigger) continue;
        if (o->motion == PhysicsMotion::Dynamic && !o->riders.empty()) PlaceTriggers(*o);
        // A kinematic body that stood still through a step rests until it is moved again. Awake, Bullet
        // wakes every body touching it in every step, so a body lying on a kinematic one that is held in
        // place (the figure after the ragdoll took over) would be solved for ever instead of sleeping.
        // Its velocity is already the zero of its last step, and a move wakes it before the next one.
        if (o->motion == PhysicsMotion::Kinematic && o->kinematicStill && o->co->isActive())
            o->co->forceActivationState(ISLAND_SLEEPING);
    }
    CollectEvents();

    PhysicsStats& s = m_stats;
    s.dynamicBodies = s.kinematicBodies = s.staticObjects = s.triggers = s.awakeBodies = 0;
    for (auto& [id, o] : m_objects) {
        if (o->trigger) {
            ++s.triggers;
        } else if (o->motion == PhysicsMotion::Static) {
            ++s.staticObjects;
        } else if (o->motion == PhysicsMotion::Kinematic) {
            ++s.kinematicBodies;
        } else {
            ++s.dynamicBodies;
            // A solid body this far down fell off every floor: nothing will stop it, so it would stay
            // awake (and solved) for ever. It sleeps where it is, out of sight.
            if (o->solid && o->co->isActive() && o->co->getWorldTransform().getOrigin().y() < LOST_DEPTH) Sleep(id);
            if (o->co->getActivationState() != ISLAND_SLEEPING) ++s.awakeBodies;
        }
    }
    s.joints = int(m_joints.size());
    ++s.steps;
    s.lastStepMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void PhysicsWorld::CollectEvents() {
    m_scratch.clear();
    int exitsBefore = int(m_events.size());
    int manifolds = m_dispatcher->getNumManifolds();
    int points = 0;
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        points += n;
        if (n == 0) continue;
        auto* o0 = static_cast<const Object*>(m->getBody0()->getUserPointer());
        auto* o1 = static_cast<const Object*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1) continue;
        float minD = m->getContactPoint(0).getDistance();
        for (int k = 1; k < n; ++k) minD = std::min(minD, m->getContactPoint(k).getDistance());
        m_scratch.push_back({PairKey(o0->id, o1->id), minD});
    }
    std::sort(m_scratch.begin(), m_scratch.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    // A compound pair has one manifold per touching child pair: merge them.
    size_t w = 0;
    for (size_t r = 0; r < m_scratch.size(); ++r) {
        if (w > 0 && m_scratch[w - 1].key == m_scratch[r].key)
            m_scratch[w - 1].minDistance = std::min(m_scratch[w - 1].minDistance, m_scratch[r].minDistance);
        else
            m_scratch[w++] = m_scratch[r];
    }
    m_scratch.resize(w);

    // A pair enters when it first overlaps (separation <= 0); it then stays touching for as long as Bullet
    // keeps any point for it (within its breaking distance), so resting contacts do not flicker.
    std::vector<uint64_t>& enters = m_enters;
    enters.clear();
    std::vector<Touch>& next = m_next;
    next.clear();
    size_t p = 0;
    auto exitPair = [this](uint64_t key) {
        PhysicsContactEvent e;
        e.a = PhysicsId(key >> 32);
        e.b = PhysicsId(key & 0xffffffffu);
        e.exit = true;
        const Object* oa = Find(e.a);
        const Object* ob = Find(e.b);
        e.trigger = (oa && oa->trigger) || (ob && ob->trigger);
        m_events.push_back(std::move(e));
    };
    for (const Touch& t : m_scratch) {
        while (p < m_touching.size() && m_touching[p].key < t.key) exitPair(m_touching[p++].key);
        bool was = p < m_touching.size() && m_touching[p].key == t.key;
        if (was) {
            ++p;
            next.push_back(t);
        } else if (t.minDistance <= 0.0f) {
            next.push_back(t);
            enters.push_back(t.key);
        }
    }
    while (p < m_touching.size()) exitPair(m_touching[p++].key);
    m_touching.swap(next);

    m_stats.manifolds = manifolds;
    m_stats.contactPoints = points;
    m_stats.touchingPairs = int(m_touching.size());
    m_stats.enters += int(enters.size());
    m_stats.exits += int(m_events.size()) - exitsBefore;  // enters are added below

    for (uint64_t key : enters) {
        PhysicsContactEvent e;
        e.a = PhysicsId(key >> 32);
        e.b = PhysicsId(key & 0xffffffffu);
        const Object* oa = Find(e.a);
        const Object* ob = Find(e.b);
        e.trigger = oa->trigger || ob->trigger;
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
            auto* o0 = static_cast<const Object*>(m->getBody0()->getUserPointer());
            auto* o1 = static_cast<const Object*>(m->getBody1()->getUserPointer());
            if (!o0 || !o1 || PairKey(o0->id, o1->id) != key) continue;
            bool swapped = o0->id != e.a;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& mp = m->getContactPoint(k);
                PhysicsContactPoint cp;
                cp.point = (mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f;
                cp.normal = swapped ? -mp.m_normalWorldOnB : mp.m_normalWorldOnB;
                cp.separation = mp.getDistance();
                cp.shapeA = std::max(0, swapped ? mp.m_index1 : mp.m_index0);
                cp.shapeB = std::max(0, swapped ? mp.m_index0 : mp.m_index1);
                e.points.push_back(cp);
            }
        }
        std::stable_sort(e.points.begin(), e.points.end(),
                         [](const PhysicsContactPoint& x, const PhysicsContactPoint& y) { return x.separation < y.separation; });
        auto velocityAt = [this](const Object* o, const btVector3& at) {
            const Object* body = o->trigger && o->owner ? Find(o->owner) : o;
            if (!body || body->motion == PhysicsMotion::Static) return btVector3(0, 0, 0);
            return body->preLinear + body->preAngular.cross(at - body->preCom);
        };
        if (!e.points.empty()) e.relativeVelocity = velocityAt(ob, e.points[0].point) - velocityAt(oa, e.points[0].point);
        m_events.push_back(std::move(e));
    }
}

std::vector<PhysicsContactEvent> PhysicsWorld::TakeEvents() {
    std::vector<PhysicsContactEvent> out;
    out.swap(m_events);
    return out;
}

btVector3 PhysicsWorld::CenterOfMass(PhysicsId id) const {
    Object* o = Find(id);
    return o ? o->co->getWorldTransform().getOrigin() : btVector3(0, 0, 0);
}

std::vector<PhysicsId> PhysicsWorld::Ids() const {
    std::vector<PhysicsId> ids;
    ids.reserve(m_objects.size());
    for (auto& [id, o] : m_objects) ids.push_back(id);
    return ids;
}

}  // namespace Engine
