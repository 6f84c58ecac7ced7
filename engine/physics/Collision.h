#pragma once
// Collision: what a contact message tells the receiving component about the other side.
#include <vector>

#include "engine/Math.h"

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point where the two colliders touch, seen from the receiver's side.
struct ContactPoint {
    Vector3 point;            ///< world position between the two surfaces, metres
    Vector3 normal;           ///< unit normal pointing from the other collider towards this one
    float separation = 0.f;   ///< signed surface distance, metres; negative when the colliders overlap
    Collider* thisCollider = nullptr;   ///< the receiver's collider at this point
    Collider* otherCollider = nullptr;  ///< the other side's collider at this point
};

/// The other side of a contact, handed to OnCollisionEnter/OnCollisionExit after the physics step.
/// Valid only during the call (copy what you need).
/// Ownership: owns its contact list; points at objects owned by the World (alive for the frame).
class Collision {
public:
    /// The other side's object: the object of its rigidbody, or of its collider when it has none.
    GameObject& gameObject() const { return *m_gameObject; }
    /// The other side's object's transform.
    Transform& transform() const;
    /// The other side's collider (the one at the deepest point).
    Collider& collider() const { return *m_collider; }
    /// The other side's rigidbody, or nullptr for a static collider.
    Rigidbody* rigidbody() const { return m_rigidbody; }
    /// Velocity of the other side relative to the receiver at the first contact point, m/s, sampled before
    /// the step resolved the contact. Zero for an exit.
    Vector3 relativeVelocity() const { return m_relativeVelocity; }
    /// The contact points, deepest first. Empty for an exit.
    const std::vector<ContactPoint>& contacts() const { return m_contacts; }
    /// Number of contact points.
    int contactCount() const { return static_cast<int>(m_contacts.size()); }
    /// Contact point `index` (0 ≤ index < contactCount()).
    const ContactPoint& GetContact(int index) const { return m_contacts.at(static_cast<size_t>(index)); }

    /// Built by the physics system only.
    Collision(GameObject& other, Collider& collider, Rigidbody* rigidbody, Vector3 relativeVelocity,
              std::vector<ContactPoint> contacts)
        : m_gameObject(&other), m_collider(&collider), m_rigidbody(rigidbody), m_relativeVelocity(relativeVelocity),
          m_contacts(std::move(contacts)) {}

private:
    GameObject* m_gameObject;
    Collider* m_collider;
    Rigidbody* m_rigidbody;
    Vector3 m_relativeVelocity;
    std::vector<ContactPoint> m_contacts;
};

}  // namespace Engine
