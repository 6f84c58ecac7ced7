#pragma once
// PhysicsWorld — the Bullet side of the engine's physics, with no knowledge of objects or components.
//
// Index:
//   1. Objects: bodies (dynamic or kinematic), static colliders and triggers, each with an id.
//   2. Moving objects between steps: teleports, kinematic moves, velocities, forces.
//   3. Joints: ragdoll joints (locked translation, limited rotation per axis).
//   4. The step: one Bullet step per fixed step; after it the touching pairs are compared with the previous ones, and every pair that starts or stops
//      touching is buffered as a contact event. A pair starts touching when its surfaces overlap
//      (separation <= 0) and stays touching while Bullet keeps contact points for it (up to about 2 cm
//      apart), so resting contacts do not flicker. A pair whose object is removed leaves silently.
//
// Solver settings: Bullet's order and its 10 iterations (each row solved on four-float lanes, which the
// packaged Bullet does not build); joint rows get 20 only in a step where a fast
// jointed body touches something (a ragdoll landing), and correct their stretch within a step. Fast bodies use per-body continuous collision (a swept sphere inside the shape)
// instead of splitting the world's step: a free body is stopped at its first hit, a jointed body (a ragdoll
// limb) is stopped by the predictive contacts the same sweep makes, solved together with its joints, so a
// hard landing does not tear the limbs apart.
//
// The collision matrix is decided in the broadphase filter, so pairs that can never report (two static
// objects, two kinematic bodies, a kinematic body against a static collider) are never even tested:
//   solid vs solid    — paired when at least one side is dynamic;
//   trigger vs any    — paired when at least one side belongs to a body (kinematic included);
//   same owner        — never paired (a body's own triggers do not touch the body).
//
// Poses given to and read from this class are the poses of the owning object's origin; the Bullet body
// sits at the centre of mass of its shapes, and the offset between the two is kept here.
// Deterministic: objects are kept in id order, pairs are sorted by id, so the same calls give the same
// results and the same event order run to run.

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsStats.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

/// Id of an object or joint in a PhysicsWorld. 0 means "none"; ids grow and are never reused.
using PhysicsId = uint32_t;

/// How an object moves: never, only where it is put, or under forces and contacts.
enum class PhysicsMotion : uint8_t { Static, Kinematic, Dynamic };

/// One primitive shape in its object's frame (the object's origin), sizes already scaled.
struct PhysicsShapeDesc {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    btVector3 halfExtents{0.5f, 0.5f, 0.5f};  ///< box half sizes, metres
    float radius = 0.5f;                       ///< sphere and capsule radius, metres
    float height = 2.0f;                       ///< capsule length tip to tip, metres
    int axis = 1;                              ///< capsule axis: 0 = X, 1 = Y, 2 = Z
    btTransform local = btTransform::getIdentity();  ///< pose relative to the object's origin
};

/// What a body is made of and how it starts.
struct PhysicsBodyDesc {
    PhysicsMotion motion = PhysicsMotion::Dynamic;  ///< Kinematic or Dynamic
    std::vector<PhysicsShapeDesc> shapes;           ///< solid shapes; may be empty (no collisions)
    btTransform pose = btTransform::getIdentity();  ///< the object's origin in world space
    float mass = 1.0f;                              ///< kilograms, > 0
    float drag = 0.0f;                              ///< linear drag per second (0 = none)
    float angularDrag = 0.05f;                      ///< angular drag per second
    bool useGravity = true;
    void* user = nullptr;                           ///< handed back untouched
};

/// One point of a contact, seen from object `a` of its event.
struct PhysicsContactPoint {
    btVector3 point;       ///< world position between the two surfaces
    btVector3 normal;      ///< unit normal pointing from `b` towards `a`
    float separation = 0;  ///< signed distance of the surfaces, metres; negative when overlapping
    int shapeA = 0;        ///< index of the touching shape in `a`'s shape list
    int shapeB = 0;        ///< index of the touching shape in `b`'s shape list
};

/// A pair that started (or stopped) touching during a step (a < b by id).
struct PhysicsContactEvent {
    PhysicsId a = 0;
    PhysicsId b = 0;
    bool exit = false;                  ///< false: started touching; true: stopped (no points, no velocity)
    bool trigger = false;               ///< at least one side is a trigger (no contact response)
    btVector3 relativeVelocity{0, 0, 0};  ///< velocity of `b` minus velocity of `a` at the first point, before the step
    std::vector<PhysicsContactPoint> points;  ///< deepest first; never empty for an enter
};

/// How `AddForce`/`AddTorque` values are applied.
enum class PhysicsForceMode : uint8_t { Force, Impulse, VelocityChange, Acceleration };

/// A Bullet dynamics world plus the bookkeeping that turns its manifolds into contact events.
/// Ownership: owns every Bullet object it creates; ids handed out stay valid until removed.
/// Thread: main thread only. Never calls out while stepping.
class PhysicsWorld {
public:
    /// An empty world with gravity (0, -9.81, 0).
    PhysicsWorld();
    /// Removes and frees every Bullet object.
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- 1. Objects --------------------------------------------------------------------------------

    /// Adds a kinematic or dynamic body. Returns its id.
    PhysicsId AddBody(const PhysicsBodyDesc& desc);
    /// Adds a static solid collider made of the given shapes at `pose` (the object's origin).
    PhysicsId AddStatic(const std::vector<PhysicsShapeDesc>& shapes, const btTransform& pose, void* user);
    /// Adds a trigger of one shape. With `owner` != 0 it rides on that body (its `shape.local` is relative
    /// to the body's object origin and `pose` is ignored); with 0 it is static at `pose`.
    PhysicsId AddTrigger(PhysicsId owner, const PhysicsShapeDesc& shape, const btTransform& pose, void* user);
    /// Removes an object, its riding triggers and every joint on it. Unknown ids are ignored.
    void Remove(PhysicsId id);
    /// True while `id` names a live object.
    bool Contains(PhysicsId id) const;
    /// The user pointer given at creation, or nullptr for an unknown id.
    void* User(PhysicsId id) const;
    /// The object a trigger rides on (0 for a static trigger, a non-trigger or an unknown id).
    PhysicsId OwnerOf(PhysicsId id) const;
    /// Static, Kinematic or Dynamic; a riding trigger reports its owner's motion.
    PhysicsMotion MotionOf(PhysicsId id) const;
    /// True for trigger objects.
    bool IsTrigger(PhysicsId id) const;

    /// Replaces the solid shapes of a body or static collider, keeping its pose, velocity and joints.
    void SetShapes(PhysicsId id, const std::vector<PhysicsShapeDesc>& shapes);
    /// Replaces the shape of a trigger (relative to its owner's origin when it rides on one).
    void SetTriggerShape(PhysicsId id, const PhysicsShapeDesc& shape);
    /// Switches a body between kinematic and dynamic. Turning dynamic starts from rest.
    void SetMotion(PhysicsId id, PhysicsMotion motion);
    /// Mass in kilograms (> 0); the inertia follows.
    void SetMass(PhysicsId id, float mass);
    /// Linear and angular drag per second.
    void SetDrag(PhysicsId id, float drag, float angularDrag);
    /// Whether world gravity acts on the body.
    void SetUseGravity(PhysicsId id, bool useGravity);

    // ---- 2. Moving objects -------------------------------------------------------------------------

    /// The object's origin pose (for a body: derived from its centre of mass).
    btTransform Pose(PhysicsId id) const;
    /// For a dynamic body the last step may have moved (awake when it began or when it ended): its origin
    /// pose in `pose`, and true. False, `pose` untouched, for a body that slept through it and for any
    /// other object.
    bool PoseIfMoved(PhysicsId id, btTransform& pose) const;
    /// Puts the object at `pose` with no implied motion (a kinematic body gets zero velocity).
    void Teleport(PhysicsId id, const btTransform& pose);
    /// Kinematic only: moves to `pose` during the next step; the body gets the velocity that covers the move.
    void MoveKinematic(PhysicsId id, const btTransform& pose);
    /// Linear velocity of the centre of mass, m/s.
    btVector3 LinearVelocity(PhysicsId id) const;
    /// Angular velocity, rad/s, world axes.
    btVector3 AngularVelocity(PhysicsId id) const;
    /// Sets the linear velocity of a dynamic body (ignored for others); wakes it.
    void SetLinearVelocity(PhysicsId id, const btVector3& v);
    /// Sets the angular velocity of a dynamic body (ignored for others); wakes it.
    void SetAngularVelocity(PhysicsId id, const btVector3& w);
    /// Adds a force at the centre of mass (world axes). Force and Acceleration last for the next step.
    void AddForce(PhysicsId id, const btVector3& force, PhysicsForceMode mode);
    /// Adds a torque (world axes). Force and Acceleration last for the next step.
    void AddTorque(PhysicsId id, const btVector3& torque, PhysicsForceMode mode);
    /// Puts a dynamic body to sleep now (velocities zeroed); it wakes on contact or any push.
    void Sleep(PhysicsId id);
    /// Wakes a sleeping dynamic body.
    void WakeUp(PhysicsId id);
    /// True when a dynamic body sleeps.
    bool IsSleeping(PhysicsId id) const;

    // ---- 3. Joints ---------------------------------------------------------------------------------

    /// A ragdoll joint: `frameA` of body `a` (or of the world when `a` is 0) held at `frameB` of body `b`.
    /// Frames are relative to the objects' origins; x is the twist axis, z the first swing axis. Angles in
    /// radians: frameB's rotation relative to frameA is Rz(s1) * Ry(s2) * Rx(t) with t in
    /// [lowTwist, highTwist], |s1| <= swing1 and |s2| <= swing2 (swing2 is held below 85 degrees).
    /// The two bodies stop colliding with each other while the joint exists. Answers 0 when a body is
    /// missing or static.
    PhysicsId AddRagdollJoint(PhysicsId a, PhysicsId b, const btTransform& frameA, const btTransform& frameB,
                              float lowTwist, float highTwist, float swing1, float swing2);
    /// Removes a joint; unknown ids are ignored.
    void RemoveJoint(PhysicsId joint);
    /// True while the joint exists (it goes away with either of its bodies).
    bool HasJoint(PhysicsId joint) const;

    // ---- 4. The step -------------------------------------------------------------------------------

    /// World gravity, m/s².
    void SetGravity(const btVector3& g);
    /// Current world gravity, m/s².
    btVector3 Gravity() const;
    /// Advances the simulation by exactly `dt` seconds (one Bullet step) and buffers the contact events.
    /// A body with shapes whose centre of mass is more than 50 m below the origin has fallen off every
    /// floor: it is put to sleep there (a shapeless body touches nothing and is left alone).
    void Step(float dt);
    /// True only while Bullet is stepping (inside Step); nothing outside this class runs then.
    bool IsStepping() const { return m_stepping; }
    /// Events buffered since the last TakeEvents, in step order then id order.
    std::vector<PhysicsContactEvent> TakeEvents();
    /// Counts of the last step.
    const PhysicsStats& Stats() const { return m_stats; }
    /// World position of a body's centre of mass (an object's origin pose for others).
    btVector3 CenterOfMass(PhysicsId id) const;
    /// Ids of every object, ascending.
    std::vector<PhysicsId> Ids() const;
    /// The underlying Bullet world, for tests and tools that need more than this wrapper offers.
    btDiscreteDynamicsWorld& Bullet() { return *m_world; }

private:
    struct Object;
    struct Joint;
    struct Filter;

    Object* Find(PhysicsId id) const;
    btRigidBody* BodyOf(PhysicsId id) const;
    void BuildShape(Object& o, const std::vector<PhysicsShapeDesc>& shapes);
    void ApplyMassProps(Object& o);
    void ApplyJointFrames(Joint& j);
    void PlaceTriggers(const Object& owner);
    bool ShouldPair(const Object& a, const Object& b) const;
    void CollectEvents();

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<Filter> m_filter;

    std::map<PhysicsId, std::unique_ptr<Object>> m_objects;
    std::map<PhysicsId, std::unique_ptr<Joint>> m_joints;
    PhysicsId m_nextId = 1;
    bool m_stepping = false;

    struct Touch {
        uint64_t key;       // (a << 32) | b with a < b
        float minDistance;  // deepest point of all manifolds of the pair
    };
    std::vector<Touch> m_touching;  // sorted by key: pairs touching after the last step
    std::vector<Touch> m_scratch;  // reused every step, so a quiet step allocates nothing
    std::vector<Touch> m_next;
    std::vector<uint64_t> m_enters;
    std::vector<PhysicsContactEvent> m_events;
    PhysicsStats m_stats;
};

}  // namespace Engine
