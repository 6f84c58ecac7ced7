/*
 * Mirrors registered rigidbodies, colliders and joints into the physics world and brings poses and
 * contacts back. Register and Unregister keep the component lists and set dirty flags; Rebuild and
 * BuildJoints later turn the lists into world objects. FixedStep runs the cycle from building
 * through stepping to buffering events, and DispatchContacts hands the buffered events to game
 * components afterwards. World ids tie this together: m_entries maps an object's id to its
 * component and last shapes, and m_pairSides remembers which colliders touched. An id of 0 means
 * no object.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/detail/Assert.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

// Set by the constructor and cleared by the destructor. It does not own the system, which belongs
// to the App after Install.
PhysicsSystem* s_current = nullptr;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btTransform PoseOf(const Transform& t) { return btTransform(Bt(t.rotation()), Bt(t.position())); }

// The smaller id goes into the high half, so both orders give one key: (7, 3) and (3, 7) both
// become (3 << 32) | 7. Forget relies on this layout to read the ids back.
uint64_t PairKey(PhysicsId a, PhysicsId b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// Keeps the list sorted by instanceId whatever the order of registration, so rebuilds visit
// components in a stable order. With ids 3 and 8 in the list, 5 goes between them, and inserting
// the same item again changes nothing.
template <class T>
void InsertByInstance(std::vector<T*>& list, T* item) {
    auto at = std::lower_bound(list.begin(), list.end(), item,
                               [](const T* x, const T* y) { return x->instanceId() < y->instanceId(); });
    if (at == list.end() || *at != item) list.insert(at, item);
}

// The collider's shape relative to the frame of `frame` (its body's object, or its own object for a
// static collider), sizes in metres. Walks local transforms so the result does not depend on where the
// body is in the world (an unchanged collider gives bit-identical values every time).
PhysicsShapeDesc DescOf(const Collider& c, const Transform& frame) {
    const ColliderShape s = c.Shape();
    const Transform& own = c.transform();
    Vector3 p = s.center;
    Quaternion rot = Quaternion::Identity();
    // Climbs from the collider's object to the frame, applying each level's scale, rotation and
    // position. The frame's own transform is left out, and only its scale comes in below. With
    // centre (1, 0, 0) on an unrotated child at (0, 1, 0) scaled by 2, p becomes (2, 1, 0); a
    // frame scale of 3 then gives the offset (6, 3, 0).
    for (const Transform* t = &own; t && t != &frame; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), p);
        rot = t->localRotation() * rot;
    }
    const Vector3 offset = Vector3::Scale(frame.lossyScale(), p);
    // Dropping the sign keeps sizes positive on a mirrored object: a (2, 1, 1) box scaled by (1,
    // -3, 1) gets half extents (1, 1.5, 0.5).
    const Vector3 scale = Abs(own.lossyScale());

    PhysicsShapeDesc d;
    d.local = btTransform(Bt(Quaternion::Normalize(rot)), Bt(offset));
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            d.kind = PhysicsShapeDesc::Kind::Box;
            d.halfExtents = Bt(Vector3::Scale(Abs(s.size), scale) * 0.5f);
            break;
        case ColliderShape::Kind::Sphere:
            d.kind = PhysicsShapeDesc::Kind::Sphere;
            // A sphere cannot be stretched, so the largest axis scale sets the radius: 0.5 under
            // (1, 2, 4) gives 2.
            d.radius = std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z});
            break;
        case ColliderShape::Kind::Capsule: {
            d.kind = PhysicsShapeDesc::Kind::Capsule;
            d.axis = std::clamp(s.direction, 0, 2);
            // Height follows the scale along the axis, and radius the larger of the other two.
            // Along Y, with radius 0.5, height 2 and scale (2, 3, 1), the radius is 0.5 × 2 = 1
            // and the height 2 × 3 = 6.
            const float along = d.axis == 0 ? scale.x : (d.axis == 1 ? scale.y : scale.z);
            const float across = d.axis == 0 ? std::max(scale.y, scale.z)
                                             : (d.axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
            d.radius = std::fabs(s.radius) * across;
            d.height = std::fabs(s.height) * along;
            break;
        }
    }
    return d;
}

// Floats are compared exactly, which works because DescOf gives identical bits for an unchanged
// collider. A tolerance would let small resizes go by without reaching the world.
bool SameDesc(const PhysicsShapeDesc& a, const PhysicsShapeDesc& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height &&
           a.axis == b.axis && a.local.getOrigin() == b.local.getOrigin() &&
           a.local.getRotation() == b.local.getRotation();
}

// Order counts as well as content, since a shape's position in the list is the index that contacts
// report.
bool SameDescs(const std::vector<PhysicsShapeDesc>& a, const std::vector<PhysicsShapeDesc>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameDesc(a[i], b[i])) return false;
    return true;
}

bool Usable(const Object* o) { return o && !o->IsPendingDestroy(); }

template <class P>
void LogHandlerError(const GameObject& object, const P& p, const char* what) {
    const char* hook = p.trigger ? (p.exit ? "OnTriggerExit" : "OnTriggerEnter") : (p.exit ? "OnCollisionExit" : "OnCollisionEnter");
    Log::Write(LogSeverity::Error, "Physics", std::string(hook) + " on '" + object.name() + "' threw: " + what);
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() {
    ENGINE_ASSERT(s_current == nullptr, "a second PhysicsSystem was created: use PhysicsSystem::Install(app) once");
    s_current = this;
    // Gravity set before this system existed is kept in Physics, so the new world starts from it.
    const Vector3 g = Physics::gravity();
    m_world.SetGravity(btVector3(g.x, g.y, g.z));
}

// Components may outlive the system, so their ids are zeroed and m_registered is cleared. Their
// later OnDisable or destructor then does not try to leave a system that is gone.
PhysicsSystem::~PhysicsSystem() {
    for (Rigidbody* rb : m_bodies) {
        rb->m_registered = false;
        rb->m_bodyId = 0;
        rb->m_solids.clear();
    }
    for (Collider* c : m_colliders) {
        c->m_registered = false;
        c->m_objectId = 0;
        c->m_attached = nullptr;
    }
    for (CharacterJoint* j : m_joints) {
        j->m_registered = false;
        j->m_jointId = 0;
    }
    if (s_current == this) s_current = nullptr;
}

PhysicsSystem* PhysicsSystem::Current() { return s_current; }

// Calling it again returns the existing system. The constructor sets s_current, and the reference
// is taken before the pointer is moved into the App.
PhysicsSystem& PhysicsSystem::Install(App& app) {
    if (s_current) return *s_current;
    auto system = std::make_unique<PhysicsSystem>();
    PhysicsSystem& ref = *system;
    app.AddSystem(std::move(system));
    return ref;
}

// Falls back in steps: the current system, then a new one installed in the running App, then a
// warning and nullptr. Callers test for null and stay unregistered.
PhysicsSystem* PhysicsSystem::Require() {
    if (s_current) return s_current;
    if (App* app = App::Current()) return &Install(*app);
    Log::Write(LogSeverity::Warning, "Physics",
               "a physics component came alive with no App: it stays out of the physics world "
               "(create the App, or call PhysicsSystem::Install, before building physics objects)");
    return nullptr;
}

// ---- registration ----------------------------------------------------------------------------------

void PhysicsSystem::Register(Rigidbody& body) {
    // Nothing enters the world yet; the flags leave that to the next Flush and BuildJoints. Joints
    // are marked too, because one may have been waiting for this body.
    body.m_registered = true;
    InsertByInstance(m_bodies, &body);
    m_dirty = true;
    m_jointsDirty = true;
}

// Takes the body out at once instead of at the next rebuild, clearing the pointers and ids that
// refer to it, since the component may be destroyed right afterwards. Its colliders stay
// registered, and the next rebuild attaches them to a body further up or gives them objects of
// their own.
void PhysicsSystem::Unregister(Rigidbody& body) {
    body.m_registered = false;
    std::erase(m_bodies, &body);
    std::erase(m_bodyOrder, &body);
    if (PhysicsId id = body.m_bodyId) {
        m_world.Remove(id);  // takes its riding triggers and joints with it
        Forget(id);
    }
    for (Collider* c : m_colliders) {
        if (c->m_attached != &body) continue;
        c->m_attached = nullptr;
        // A trigger riding on the body left the world with it, so its id is stale and its entry
        // has to go as well.
        if (c->m_objectId && !m_world.Contains(c->m_objectId)) {
            Forget(c->m_objectId);
            c->m_objectId = 0;
        }
    }
    body.m_bodyId = 0;
    body.m_solids.clear();
    m_dirty = true;
    m_jointsDirty = true;
}

void PhysicsSystem::Register(Collider& collider) {
    collider.m_registered = true;
    InsertByInstance(m_colliders, &collider);
    m_dirty = true;
}

// Drops the pair records along with the entry, testing both halves of each key. A later exit for
// such a pair finds no record in BufferEvents and is not reported.
void PhysicsSystem::Forget(PhysicsId id) {
    m_entries.erase(id);
    std::erase_if(m_pairSides, [id](const auto& kv) { return PhysicsId(kv.first >> 32) == id || PhysicsId(kv.first) == id; });
}

// Does nothing for a collider inside a compound, whose id is 0, so callers need not check first.
void PhysicsSystem::RemoveObjectOf(Collider& c) {
    if (!c.m_objectId) return;
    m_world.Remove(c.m_objectId);
    Forget(c.m_objectId);
    c.m_objectId = 0;
}

void PhysicsSystem::Unregister(Collider& collider) {
    collider.m_registered = false;
    std::erase(m_colliders, &collider);
    RemoveObjectOf(collider);
    // The slot is set to null and not erased, because contact shape indices point into m_solids.
    // With solids A, B, C, erasing B would make index 2 miss C; with a null, index 2 still finds C
    // and index 1 resolves to nothing until the next rebuild.
    if (Rigidbody* rb = collider.m_attached) std::replace(rb->m_solids.begin(), rb->m_solids.end(), &collider, static_cast<Collider*>(nullptr));
    collider.m_attached = nullptr;
    m_dirty = true;
}

void PhysicsSystem::Register(CharacterJoint& joint) {
    joint.m_registered = true;
    InsertByInstance(m_joints, &joint);
    m_jointsDirty = true;
}

void PhysicsSystem::Unregister(CharacterJoint& joint) {
    joint.m_registered = false;
    std::erase(m_joints, &joint);
    if (joint.m_jointId) m_world.RemoveJoint(joint.m_jointId);
    // With the ids at zero, a later registration starts afresh: BuildJoints sees no joint and
    // makes one at the pose of that moment.
    joint.m_jointId = 0;
    joint.m_builtBody = 0;
    joint.m_builtConnected = 0;
}

// ---- building --------------------------------------------------------------------------------------

void PhysicsSystem::Flush() {
    if (m_dirty) Rebuild();
}

// Brings the world in line with the component lists in a fixed order: attachments first, since
// shapes depend on them, then bodies, whose ids the riding triggers need, then colliders with
// objects of their own. Existing objects are kept where possible, so an unrelated change does not
// recreate a body.
void PhysicsSystem::Rebuild() {
    m_dirty = false;

    // 1. Which body does each collider move with? The nearest registered Rigidbody on its object or above.
    for (Collider* c : m_colliders) {
        Rigidbody* found = nullptr;
        for (Transform* t = &c->transform(); t && !found; t = t->parent()) {
            Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            // An unregistered rigidbody is passed over and the search goes on upward, so the
            // collider can join a registered body higher in the hierarchy.
            if (rb && rb->m_registered) found = rb;
        }
        c->m_attached = found;
    }

    // 2. Bodies and their compound shapes.
    std::vector<Collider*> solids;
    std::vector<PhysicsShapeDesc> descs;
    for (Rigidbody* rb : m_bodies) {
        solids.clear();
        descs.clear();
        for (Collider* c : m_colliders) {
            if (c->m_attached != rb || c->isTrigger()) continue;
            solids.push_back(c);
            descs.push_back(DescOf(*c, rb->transform()));
        }
        // True on the first build, and again when the world no longer holds the id.
        if (!rb->m_bodyId || !m_world.Contains(rb->m_bodyId)) {
            PhysicsBodyDesc d;
            d.motion = rb->m_isKinematic ? PhysicsMotion::Kinematic : PhysicsMotion::Dynamic;
            d.shapes = descs;
            d.pose = PoseOf(rb->transform());
            d.mass = rb->m_mass;
            d.drag = rb->m_drag;
            d.angularDrag = rb->m_angularDrag;
            d.useGravity = rb->m_useGravity;
            d.user = rb;
            rb->m_bodyId = m_world.AddBody(d);
            m_entries[rb->m_bodyId] = Entry{rb, nullptr, descs};
            rb->transform().ClearChanged();  // built where the transform is: nothing to teleport
        } else {
            Entry& e = m_entries[rb->m_bodyId];
            // Comparing with the shapes last sent leaves a body alone when something else caused
            // the rebuild.
            if (!SameDescs(e.shapes, descs)) {
                m_world.SetShapes(rb->m_bodyId, descs);
                e.shapes = descs;
            }
        }
        // Must keep the same order as descs, since ResolveSide looks up a contact's shape index in
        // this list.
        rb->m_solids = solids;
    }

    // 3. Colliders that are objects of their own: static solids and every trigger.
    for (Collider* c : m_colliders) {
        Rigidbody* rb = c->m_attached;
        // A trigger has its own object even when it rides on a body, and so does a solid with no
        // body above it. Other solids live in a compound, so an object left from an earlier state,
        // such as having been a trigger, is removed.
        const bool own = c->isTrigger() || !rb;
        if (!own) {
            RemoveObjectOf(*c);
            continue;
        }
        const Transform& frame = rb ? rb->transform() : c->transform();
        PhysicsShapeDesc d = DescOf(*c, frame);
        const PhysicsId owner = rb ? rb->m_bodyId : 0;
        // An object is kept only if the world still holds it, it is of the same kind and it rides
        // on the same body. If the body was made again and its id went from 4 to 9, the owner
        // differs and the trigger is recreated.
        const bool valid = c->m_objectId && m_world.Contains(c->m_objectId) &&
                           c->m_ownObjectIsTrigger == c->isTrigger() && c->m_ownObjectOwner == owner;
        if (!valid) {
            RemoveObjectOf(*c);
            if (c->isTrigger())
                c->m_objectId = m_world.AddTrigger(owner, d, PoseOf(frame), c);
            else
                c->m_objectId = m_world.AddStatic({d}, PoseOf(frame), c);
            c->m_ownObjectIsTrigger = c->isTrigger();
            c->m_ownObjectOwner = owner;
            m_entries[c->m_objectId] = Entry{nullptr, c, {d}};
            continue;
        }
        Entry& e = m_entries[c->m_objectId];
        if (e.shapes.size() == 1 && SameDesc(e.shapes[0], d)) continue;
        if (c->isTrigger())
            m_world.SetTriggerShape(c->m_objectId, d);
        else
            m_world.SetShapes(c->m_objectId, {d});
        e.shapes = {d};
    }

    // 4. Write-back order: parents before children, so a child body's pose is not dragged by its parent's.
    for (Rigidbody* rb : m_bodies) {
        // Depth counts all ancestors, not just those with bodies: a root has 0 and its grandchild
        // 2, so a parent sorts before its descendants.
        int depth = 0;
        for (const Transform* t = rb->transform().parent(); t; t = t->parent()) ++depth;
        rb->m_depth = depth;
    }
    m_bodyOrder = m_bodies;
    std::stable_sort(m_bodyOrder.begin(), m_bodyOrder.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->m_depth < b->m_depth; });
    // Bodies may have new ids now. BuildJoints skips the joints that still match.
    m_jointsDirty = true;
}

void PhysicsSystem::BuildJoints() {
    m_jointsDirty = false;
    for (CharacterJoint* j : m_joints) {
        Rigidbody* own = j->gameObject().GetComponent<Rigidbody>();
        const PhysicsId ownId = own && own->m_registered ? own->m_bodyId : 0;
        Rigidbody* conn = j->m_connectedBody.Get();
        // Tells a joint with no live connected body from one whose connected body is not in the
        // world yet. The first is tied to the world through id 0; the second has to wait.
        const bool wantsConnected = j->m_connectedBody.IsAlive();
        const PhysicsId connId = conn && conn->m_registered ? conn->m_bodyId : 0;
        const bool ready = ownId && (!wantsConnected || connId);
        // CharacterJoint::Changed sets m_builtBody to 0, which fails this test and forces a new
        // joint even when both bodies are the same.
        const bool current = j->m_jointId && m_world.HasJoint(j->m_jointId) && j->m_builtBody == ownId &&
                             j->m_builtConnected == connId;
        if (current) continue;
        if (j->m_jointId) m_world.RemoveJoint(j->m_jointId);
        j->m_jointId = 0;
        j->m_builtBody = 0;
        j->m_builtConnected = 0;
        if (!ready) {
            m_jointsDirty = true;  // try again once both bodies are in the world
            continue;
        }
        // Joint frame on this body: x = twist axis, z = first swing axis, at the anchor.
        btVector3 x = Bt(j->m_axis);
        if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
        x.normalize();
        btVector3 z = Bt(j->m_swingAxis);
        // Removes the part of the swing axis that lies along x: x = (1, 0, 0) and z = (1, 1, 0)
        // give z = (0, 1, 0). If almost nothing is left, the axes were parallel or the swing axis
        // was zero, and btPlaneSpace1 supplies a perpendicular direction.
        z -= x * x.dot(z);
        if (z.length2() < 1e-12f) {
            btVector3 unused;
            btPlaneSpace1(x, z, unused);
        }
        z.normalize();
        // Completes a right-handed frame; the default axes give y = (0, 0, -1). The matrix
        // constructor takes rows, so the arguments are interleaved to make x, y and z its columns.
        btVector3 y = z.cross(x);
        btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        // The body's pose carries no scale, so the anchor is scaled here: (0, 1, 0) on an object
        // scaled by 2 becomes (0, 2, 0).
        const Vector3 anchor = Vector3::Scale(own->transform().lossyScale(), j->m_anchor);
        btTransform frameOwn(basis, Bt(anchor));
        // The connected side's frame is where this frame is now: the current pose is the rest pose.
        btTransform poseOwn = m_world.Pose(ownId);
        btTransform poseConn = connId ? m_world.Pose(connId) : btTransform::getIdentity();
        // Takes the joint frame to world space and then into the connected body's space. With
        // unrotated bodies at heights 2 and 3 and an anchor 0.5 above the lower one, it lies at 2
        // + 0.5 - 3 = -0.5 in the upper body. Without a connected body, the identity leaves it in
        // world space.
        btTransform frameConn = poseConn.inverse() * poseOwn * frameOwn;
        constexpr float DEG = 3.14159265358979f / 180.f;
        j->m_jointId = m_world.AddRagdollJoint(connId, ownId, frameConn, frameOwn, j->m_lowTwist * DEG, j->m_highTwist * DEG,
                                               j->m_swing1 * DEG, j->m_swing2 * DEG);
        j->m_builtBody = ownId;
        j->m_builtConnected = connId;
    }
}

// ---- the step --------------------------------------------------------------------------------------

void PhysicsSystem::SyncTransformsIn() {
    // Change flags are cleared only after both loops. Two static colliders may share one object,
    // and clearing the flag for the first would hide the move from the second.
    m_toClear.clear();
    for (Rigidbody* rb : m_bodyOrder) {
        Transform& t = rb->transform();
        if (!rb->m_bodyId) continue;
        // A requested move of a kinematic body goes through MoveKinematic. A request on a dynamic
        // body, or a plain transform change, becomes a teleport.
        if (t.hasChanged() || rb->m_moveRequested) {
            const btTransform pose = PoseOf(t);
            if (rb->m_moveRequested && m_world.MotionOf(rb->m_bodyId) == PhysicsMotion::Kinematic)
                m_world.MoveKinematic(rb->m_bodyId, pose);
            else
                m_world.Teleport(rb->m_bodyId, pose);
            m_toClear.push_back(&t);
        }
        rb->m_moveRequested = false;
    }
    for (Collider* c : m_colliders) {
        if (c->m_attached || !c->m_objectId) continue;
        Transform& t = c->transform();
        if (!t.hasChanged()) continue;
        // A static collider moved (or was rescaled) by game code.
        PhysicsShapeDesc d = DescOf(*c, t);
        Entry& e = m_entries[c->m_objectId];
        // Shapes are held in metres, so rescaling the object changes them although no setter
        // marked the system dirty. A pure move leaves them equal and only teleports.
        if (e.shapes.size() != 1 || !SameDesc(e.shapes[0], d)) {
            if (c->isTrigger())
                m_world.SetTriggerShape(c->m_objectId, d);
            else
                m_world.SetShapes(c->m_objectId, {d});
            e.shapes = {d};
        }
        m_world.Teleport(c->m_objectId, PoseOf(t));
        m_toClear.push_back(&t);
    }
    for (Transform* t : m_toClear) t->ClearChanged();
}

void PhysicsSystem::WriteTransformsOut() {
    btTransform pose;
    for (Rigidbody* rb : m_bodyOrder) {
        if (!rb->m_bodyId || !m_world.PoseIfMoved(rb->m_bodyId, pose)) continue;
        Transform& t = rb->transform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));  // normalised there
        // Otherwise the next SyncTransformsIn would take the simulated pose for a move by game
        // code and teleport the body.
        t.ClearChanged();
    }
}

// The order matters: joints need the body ids that Flush provides, poses go in before the step and
// out after it, and events are resolved while shape indices still match m_solids. Handlers wait
// for DispatchContacts, so they do not run in the middle of a step.
void PhysicsSystem::FixedStep(float dt) {
    Flush();
    if (m_jointsDirty) BuildJoints();
    SyncTransformsIn();
    m_world.Step(dt);
    WriteTransformsOut();
    BufferEvents();
}

// Turns a world id and a child shape index into a collider and its body. For a compound, the index
// picks a slot in m_solids, and an empty or out-of-range slot fails; for an object with a single
// collider, the index is ignored.
bool PhysicsSystem::ResolveSide(PhysicsId id, int shape, Side& out) const {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return false;
    const Entry& e = it->second;
    if (e.body) {
        Collider* c = nullptr;
        if (shape >= 0 && size_t(shape) < e.body->m_solids.size()) c = e.body->m_solids[size_t(shape)];
        if (!c) return false;
        out.collider = c;
        out.body = e.body;
        return true;
    }
    if (!e.collider) return false;
    out.collider = e.collider;
    out.body = e.collider->m_attached;
    return true;
}

void PhysicsSystem::BufferEvents() {
    std::vector<PhysicsContactEvent> events = m_world.TakeEvents();
    for (PhysicsContactEvent& e : events) {
        const uint64_t key = PairKey(e.a, e.b);
        Pending p;
        p.trigger = e.trigger;
        p.exit = e.exit;
        if (e.exit) {
            // The sides are the ones the enter reported (a compound may have touched with any child).
            auto it = m_pairSides.find(key);
            // Without a record, the enter was not buffered or Forget dropped the pair, so the exit
            // is dropped too.
            if (it == m_pairSides.end()) continue;
            p.a = it->second.first;
            p.b = it->second.second;
            m_pairSides.erase(it);
            m_pending.push_back(std::move(p));
            continue;
        }
        if (e.points.empty()) continue;
        // The first point names the colliders for the whole pair. If either cannot be resolved,
        // the event is skipped and no record is stored for its exit.
        if (!ResolveSide(e.a, e.points[0].shapeA, p.a) || !ResolveSide(e.b, e.points[0].shapeB, p.b)) continue;
        p.relativeVelocity = FromBt(e.relativeVelocity);
        p.points.reserve(e.points.size());
        for (const PhysicsContactPoint& cp : e.points) {
            Side sa, sb;
            ContactPoint out;
            out.point = FromBt(cp.point);
            out.normal = FromBt(cp.normal);
            out.separation = cp.separation;
            // Points on a compound may belong to different children, so each is looked up; the
            // first point's collider stands in when that fails.
            out.thisCollider = ResolveSide(e.a, cp.shapeA, sa) ? sa.collider.Get() : p.a.collider.Get();
            out.otherCollider = ResolveSide(e.b, cp.shapeB, sb) ? sb.collider.Get() : p.b.collider.Get();
            p.points.push_back(out);
        }
        // The sides are copied here because the next line moves p away.
        m_pairSides[key] = {p.a, p.b};
        m_pending.push_back(std::move(p));
    }
}

// ---- dispatch --------------------------------------------------------------------------------------

void PhysicsSystem::Deliver(const Pending& p, bool toA) {
    // One record serves both directions: toA picks which side receives the message and which one
    // it describes.
    const Side& self = toA ? p.a : p.b;
    const Side& other = toA ? p.b : p.a;
    Collider* selfCollider = self.collider.Get();
    Collider* otherCollider = other.collider.Get();
    if (!selfCollider || !otherCollider) return;
    Rigidbody* selfBody = self.body.Get();
    Rigidbody* otherBody = other.body.Get();

    // The body's object is told first, then the collider's own object if that is a different one.
    // A collider on a child of the body therefore reaches both, while a body and collider on one
    // object get a single delivery.
    GameObject* objects[2] = {selfBody ? &selfBody->gameObject() : &selfCollider->gameObject(), &selfCollider->gameObject()};
    if (objects[1] == objects[0]) objects[1] = nullptr;

    std::optional<Collision> collision;
    if (!p.trigger) {
        std::vector<ContactPoint> points = p.points;
        // Points are stored from side a's view. For b the normal turns round, from (0, 1, 0) to
        // (0, -1, 0), the two colliders swap, and the relative velocity below changes sign.
        if (!toA) {
            for (ContactPoint& cp : points) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
        }
        GameObject& otherObject = otherBody ? otherBody->gameObject() : otherCollider->gameObject();
        collision.emplace(otherObject, *otherCollider, otherBody, toA ? p.relativeVelocity : -p.relativeVelocity,
                          std::move(points));
    }

    for (GameObject* object : objects) {
        // Tested for each object in turn, as handlers on the first may have destroyed or
        // deactivated the second.
        if (!Usable(object) || !object->activeInHierarchy()) continue;
        // Handlers may add components; deliver to the ones present when the message started.
        m_receivers.clear();
        for (const auto& c : object->components()) m_receivers.push_back(c.get());
        for (Component* c : m_receivers) {
            // An earlier handler in this loop may have destroyed the component or its whole
            // object.
            if (!Usable(c) || !Usable(object)) continue;
            // A throwing handler must not cost the other receivers their messages: log and carry on.
            try {
                if (p.trigger) {
                    if (p.exit)
                        c->OnTriggerExit(*otherCollider);
                    else
                        c->OnTriggerEnter(*otherCollider);
                } else if (p.exit) {
                    c->OnCollisionExit(*collision);
                } else {
                    c->OnCollisionEnter(*collision);
                }
            } catch (const std::exception& e) {
                LogHandlerError(*object, p, e.what());
            } catch (...) {
                LogHandlerError(*object, p, "unknown exception");
            }
        }
    }
}

// Delivers the buffered events to side a and then side b of each pair. The swap leaves m_pending
// free to take new events while handlers run. It must not be called from a handler, because
// m_dispatching is being walked.
void PhysicsSystem::DispatchContacts() {
    if (m_pending.empty()) return;
    m_dispatching.swap(m_pending);
    for (const Pending& p : m_dispatching) {
        // A pair is skipped when either side was destroyed before its turn came.
        Collider* a = p.a.collider.Get();
        Collider* b = p.b.collider.Get();
        if (!Usable(a) || !Usable(b) || !Usable(&a->gameObject()) || !Usable(&b->gameObject())) continue;
        Deliver(p, true);
        Deliver(p, false);
    }
    // Leaves an empty list for the next swap to hand to m_pending.
    m_dispatching.clear();
}

}  // namespace Engine
