#pragma once
// PhysicsSystem: the frame system that connects Rigidbody/Collider/CharacterJoint components to the
// Bullet world (PhysicsWorld) and delivers contact messages.
//
// One fixed step (App slot 2, FixedStep):
//   1. pending component changes are built (bodies, compound shapes, static colliders, triggers, joints);
//   2. transforms → physics: kinematic bodies go to their object's pose (MovePosition sweeps, anything
//      else teleports); dynamic bodies and static colliders whose transform was changed by game code are
//      teleported;
//   3. one Bullet step of exactly dt;
//   4. physics → transforms: every awake dynamic body writes its pose to its object, parents first;
//   5. contacts that began or ended are resolved to components and buffered. No game code runs in 1-5.
// DispatchContacts (right after each FixedStep) then sends, for each buffered pair in a fixed order,
// OnCollisionEnter/Exit (solid pairs: at least one side dynamic) or OnTriggerEnter/Exit (a trigger and at
// least one rigidbody, kinematic included) to every component on each side's rigidbody object and, when
// different, on the touching collider's object. Pairs where either side was destroyed are skipped.
// Messages also reach disabled components (so a handler may switch itself back on). A handler that throws
// is logged and the dispatch goes on.
//
// The transform's hasChanged flag is the physics system's: it clears it on the objects it mirrors.
#include <cstdint>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/App.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

class CharacterJoint;
class Collider;
class Rigidbody;

/// The physics frame system. At most one exists at a time (the current one); components find it through
/// Current(). Main thread only.
/// Ownership: owns the PhysicsWorld; refers to components while they are switched on (never owns them).
class PhysicsSystem final : public FrameSystem {
public:
    /// Creates the system and makes it current (asserts when another is current).
    PhysicsSystem();
    /// Forgets every component (they leave the physics world) and clears Current().
    ~PhysicsSystem() override;

    /// The current system, or nullptr.
    static PhysicsSystem* Current();
    /// The current system; when there is none, one is created and handed to `app` (which owns it).
    /// Call it while building the app, before the first frame.
    static PhysicsSystem& Install(App& app);

    /// One physics step of `dt` seconds (see the file comment); no game code runs inside.
    void FixedStep(float dt) override;
    /// Sends the contact messages buffered by the last FixedStep.
    void DispatchContacts() override;

    /// The Bullet side (tests, tools).
    PhysicsWorld& world() { return m_world; }
    /// Builds pending component changes now (the step does it too). Not from inside the step.
    void Flush();
    /// Counts of the last step.
    const PhysicsStats& Stats() const { return m_world.Stats(); }

    // ---- called by the physics components ----
    /// The current system, created on the current App when missing; nullptr without an App.
    static PhysicsSystem* Require();
    /// A body was switched on: it enters the world at the next build.
    void Register(Rigidbody& body);
    /// A body was switched off or destroyed: it leaves the world now.
    void Unregister(Rigidbody& body);
    /// A collider was switched on: it joins its body (or becomes static) at the next build.
    void Register(Collider& collider);
    /// A collider was switched off or destroyed: its own physics object goes now, its body's shape at the next build.
    void Unregister(Collider& collider);
    /// A joint was switched on: it is made before the next step.
    void Register(CharacterJoint& joint);
    /// A joint was switched off or destroyed: it goes now.
    void Unregister(CharacterJoint& joint);
    /// Something about the set of colliders or bodies changed: rebuild before the next use.
    void MarkDirty() { m_dirty = true; }
    /// A joint's settings changed: rebuild it before the next step.
    void MarkJointsDirty() { m_jointsDirty = true; }

private:
    struct Entry {
        Rigidbody* body = nullptr;      // set for body objects
        Collider* collider = nullptr;   // set for static colliders and triggers
        std::vector<PhysicsShapeDesc> shapes;  // what the object was last built from
    };
    struct Side {
        WeakRef<Collider> collider;
        WeakRef<Rigidbody> body;
    };
    struct Pending {
        bool trigger = false;
        bool exit = false;
        Side a;
        Side b;
        Vector3 relativeVelocity;  // of b relative to a
        std::vector<ContactPoint> points;  // seen from a
    };

    void Rebuild();
    void BuildJoints();
    void SyncTransformsIn();
    void WriteTransformsOut();
    void BufferEvents();
    bool ResolveSide(PhysicsId id, int shape, Side& out) const;
    void Deliver(const Pending& p, bool toA);
    void RemoveObjectOf(Collider& c);
    void Forget(PhysicsId id);  // drops what the system knows about a removed physics object

    PhysicsWorld m_world;
    std::vector<Rigidbody*> m_bodies;      // registered, by instance id
    std::vector<Collider*> m_colliders;    // registered, by instance id
    std::vector<CharacterJoint*> m_joints; // registered, by instance id
    std::vector<Rigidbody*> m_bodyOrder;   // bodies in the world, parents first
    std::unordered_map<PhysicsId, Entry> m_entries;
    std::unordered_map<uint64_t, std::pair<Side, Side>> m_pairSides;  // touching pairs: who the enter named
    std::vector<Pending> m_pending;
    std::vector<Pending> m_dispatching;
    std::vector<Component*> m_receivers;
    std::vector<Transform*> m_toClear;
    bool m_dirty = true;
    bool m_jointsDirty = true;
};

}  // namespace Engine
