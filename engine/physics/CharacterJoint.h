#pragma once
// CharacterJoint: a ball-and-socket joint with swing and twist limits, the joint of ragdolls. It sits on
// an object with a Rigidbody and holds `anchor` of that body to the connected body (or to the world when
// there is none). The pose of the two bodies when the joint is first made is its rest pose; limits are
// measured from there, in the joint frame (x = axis, z = swingAxis, y = z × x). This body's rotation
// relative to the connected one is written Rz(swing1) · Ry(swing2) · Rx(twist) — a twist about the limb's
// own axis, then the two swings — and each angle is held in its range:
//  - twist within [lowTwistLimit, highTwistLimit] degrees;
//  - swing1 (about swingAxis) within ±swing1Limit degrees;
//  - swing2 (about the frame's y axis) within ±swing2Limit degrees, at most 85.
// The limits are per axis (a box of angles, not an elliptical cone). They are firm but not rigid: a hard
// landing may push a limb a few degrees past a limit for a step or two.
// The two bodies stop colliding with each other while the joint exists. The joint is made before the next
// physics step after both bodies are in the world, and again whenever one of them re-enters the world.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class Rigidbody;

/// A ragdoll joint. Main thread only. Set the fields before the joint is first made (changing them later
/// rebuilds the joint at the bodies' current pose).
/// Ownership: owned by its GameObject; does not own the connected body.
class CharacterJoint final : public Component {
public:
    ~CharacterJoint() override;

    /// The body this one hangs from, or nullptr for the world.
    Rigidbody* connectedBody() const { return m_connectedBody.Get(); }
    /// Sets the connected body.
    void SetConnectedBody(Rigidbody* body);
    /// Joint point in this object's local space (scaled by the object's scale).
    Vector3 anchor() const { return m_anchor; }
    /// Sets the anchor (rebuilds the joint at the current pose when already made).
    void SetAnchor(Vector3 anchor);
    /// Twist axis in this object's local space (default (1, 0, 0)).
    Vector3 axis() const { return m_axis; }
    /// Sets the twist axis.
    void SetAxis(Vector3 axis);
    /// First swing axis in this object's local space (default (0, 1, 0)); made perpendicular to `axis`.
    Vector3 swingAxis() const { return m_swingAxis; }
    /// Sets the first swing axis.
    void SetSwingAxis(Vector3 axis);
    /// Lowest twist, degrees (default -20; -180..0).
    float lowTwistLimit() const { return m_lowTwist; }
    /// Highest twist, degrees (default 70; 0..180).
    float highTwistLimit() const { return m_highTwist; }
    /// Sets the twist range in degrees (swapped when given the wrong way round).
    void SetTwistLimits(float low, float high);
    /// Swing about swingAxis, degrees (default 40; 0..180).
    float swing1Limit() const { return m_swing1; }
    /// Swing about the joint frame's y axis (swingAxis × axis), degrees (default 40; 0..85).
    float swing2Limit() const { return m_swing2; }
    /// Sets both swing limits in degrees.
    void SetSwingLimits(float swing1, float swing2);
    /// True while the joint exists in the physics world.
    bool isConnected() const;

    /// Asks for the joint to be made before the next step.
    void OnEnable() override;
    /// Removes the joint at once.
    void OnDisable() override;
    /// Removes the joint (if still there).
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    void Changed();

    WeakRef<Rigidbody> m_connectedBody;
    Vector3 m_anchor;
    Vector3 m_axis = Vector3::Right();
    Vector3 m_swingAxis = Vector3::Up();
    float m_lowTwist = -20.f;
    float m_highTwist = 70.f;
    float m_swing1 = 40.f;
    float m_swing2 = 40.f;
    bool m_registered = false;
    // Kept by the physics system:
    uint32_t m_jointId = 0;
    uint32_t m_builtBody = 0;
    uint32_t m_builtConnected = 0;
};

}  // namespace Engine
