#pragma once
// Rigidbody: puts its object under physics. Its colliders are those on its object and below it (down to
// the next Rigidbody), combined into one compound shape with the centre of mass at their common centre.
//
// Two modes:
//  - dynamic (default): forces, gravity and contacts move the body; after each physics step its pose is
//    written to the object's transform. Setting the transform (or position/rotation here) teleports it.
//  - kinematic: the body goes where the object's transform is, every step (a teleport: no velocity);
//    MovePosition/MoveRotation instead sweep it there over the next step with the matching velocity.
//    Kinematic bodies push dynamic ones and report contacts with them, but ignore forces, gravity and
//    static colliders, and two kinematic bodies never report anything.
// Switching from kinematic to dynamic starts the body from rest (it does not keep the speed of its moves).
//
// Property setters take effect at once (outside the step), also on a body that is not yet in the world:
// the values are kept and used when it enters.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Collider;

/// How AddForce/AddTorque interpret their vector (the usual four modes).
enum class ForceMode : uint8_t {
    Force,           ///< newtons (N·m for torque), over the next step, mass taken into account
    Acceleration,    ///< m/s² (rad/s²), over the next step, mass ignored
    Impulse,         ///< N·s (N·m·s), at once, mass taken into account
    VelocityChange,  ///< m/s (rad/s), at once, mass ignored
};

/// A physics body on a GameObject. Main thread only; never call from inside the physics step (the engine
/// never does).
/// Ownership: owned by its GameObject; the physics system keeps its Bullet body while it is switched on.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    /// True when the body is moved only by its transform (see the file comment).
    bool isKinematic() const { return m_isKinematic; }
    /// Switches between kinematic and dynamic, at once.
    void SetIsKinematic(bool kinematic);
    /// Mass in kilograms (default 1).
    float mass() const { return m_mass; }
    /// Sets the mass (values ≤ 0 are refused with an error).
    void SetMass(float mass);
    /// Linear drag per second (default 0).
    float drag() const { return m_drag; }
    /// Sets the linear drag (≥ 0).
    void SetDrag(float drag);
    /// Angular drag per second (default 0.05).
    float angularDrag() const { return m_angularDrag; }
    /// Sets the angular drag (≥ 0).
    void SetAngularDrag(float drag);
    /// Whether gravity acts on the body (default true).
    bool useGravity() const { return m_useGravity; }
    /// Switches gravity for this body.
    void SetUseGravity(bool useGravity);

    /// Velocity of the centre of mass, m/s (for a kinematic body: the speed of its last step's move).
    Vector3 velocity() const;
    /// Sets the velocity (dynamic bodies; ignored while kinematic). Wakes the body.
    void SetVelocity(Vector3 velocity);
    /// Angular velocity, rad/s about world axes.
    Vector3 angularVelocity() const;
    /// Sets the angular velocity (dynamic bodies; ignored while kinematic). Wakes the body.
    void SetAngularVelocity(Vector3 angularVelocity);

    /// World position of the object (its transform's).
    Vector3 position() const;
    /// Teleports the body and its object to `position`.
    void SetPosition(Vector3 position);
    /// World rotation of the object.
    Quaternion rotation() const;
    /// Teleports the body and its object to `rotation`.
    void SetRotation(Quaternion rotation);
    /// Kinematic: moves the object to `position` and sweeps the body there during the next step (pushing
    /// what it meets with the matching speed). Dynamic: same as SetPosition.
    void MovePosition(Vector3 position);
    /// Kinematic: turns the object to `rotation`, swept over the next step. Dynamic: same as SetRotation.
    void MoveRotation(Quaternion rotation);
    /// World position of the centre of mass.
    Vector3 worldCenterOfMass() const;

    /// Adds a force (world axes) at the centre of mass. Ignored while kinematic.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Adds a force given in the body's own axes.
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Adds a torque about world axes. Ignored while kinematic.
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// Adds a torque about the body's own axes.
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    /// Puts the body to sleep now (velocities zeroed); contacts or any push wake it.
    void Sleep();
    /// Wakes the body.
    void WakeUp();
    /// True while a dynamic body sleeps (kinematic bodies never do).
    bool IsSleeping() const;

    /// Joins the physics world (built before the next step, or at the first property call).
    void OnEnable() override;
    /// Leaves the physics world at once, with its joints; its colliders become static or join a body above.
    void OnDisable() override;
    /// Leaves the physics world (if still in it).
    void OnDestroy() override;
    /// Re-parented: which colliders it carries is worked out again.
    void OnTransformParentChanged() override;

private:
    friend class PhysicsSystem;

    uint32_t BodyId() const;  // builds pending changes; 0 when the body is not in the world

    float m_mass = 1.f;
    float m_drag = 0.f;
    float m_angularDrag = 0.05f;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    bool m_registered = false;
    // Kept by the physics system:
    uint32_t m_bodyId = 0;
    bool m_moveRequested = false;  // MovePosition/MoveRotation since the last step
    int m_depth = 0;               // depth in the scene tree: parents are written back before children
    std::vector<Collider*> m_solids;  // compound members, by shape index
};

}  // namespace Engine
