#pragma once
// Transform: position, rotation and scale of a GameObject relative to its parent, and the parent/child
// links of the scene tree.
//
// Rules:
//  - World values compose parent first: world position = parent.position + parent.rotation *
//    (parent.lossyScale * localPosition); world rotation = parent.rotation * localRotation;
//    lossyScale = parent.lossyScale * localScale component-wise (exact unless a parent combines
//    rotation with non-uniform scale, where the result is the usual approximation).
//  - World values are cached and recomputed lazily after any change above them; reading them does
//    not allocate.
//  - SetParent(p, worldPositionStays = true) keeps the world position, rotation and scale (local values
//    are recomputed); with false the local values are kept and the object moves with its new parent.
//    Reparenting under an inactive parent switches the subtree off (OnDisable), under an active one
//    brings it alive or back on, exactly as SetActive would. A child joins its parent's scene. Making
//    an object its own ancestor is refused (error logged).
//  - Children are ordered; the sibling index is the UI draw order.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// Coordinate space for Translate/Rotate.
enum class Space { World, Self };

/// The transform of a GameObject (its first component). Subclass only for transforms with extra layout
/// data (UI rect transforms), created through GameObject::CreateWith<T>.
/// Ownership: owned by its GameObject like any component; does not own its children (their objects are
/// owned by the World) but destroying an object destroys its whole subtree.
class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    /// Position relative to the parent (metres).
    Vector3 localPosition() const { return m_localPosition; }
    /// Sets the position relative to the parent.
    void SetLocalPosition(Vector3 position);
    /// Rotation relative to the parent.
    Quaternion localRotation() const { return m_localRotation; }
    /// Sets the rotation relative to the parent.
    void SetLocalRotation(Quaternion rotation);
    /// Scale relative to the parent.
    Vector3 localScale() const { return m_localScale; }
    /// Sets the scale relative to the parent.
    void SetLocalScale(Vector3 scale);
    /// Local rotation as Euler angles in degrees, each in [0, 360).
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    /// Sets the local rotation from Euler angles in degrees.
    void SetLocalEulerAngles(Vector3 eulerDeg) { SetLocalRotation(Quaternion::Euler(eulerDeg)); }

    /// World position (metres).
    Vector3 position() const;
    /// Moves the object so its world position is `position`.
    void SetPosition(Vector3 position);
    /// World rotation.
    Quaternion rotation() const;
    /// Turns the object so its world rotation is `rotation`.
    void SetRotation(Quaternion rotation);
    /// World position and rotation in one change.
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    /// World rotation as Euler angles in degrees.
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    /// Sets the world rotation from Euler angles in degrees.
    void SetEulerAngles(Vector3 eulerDeg) { SetRotation(Quaternion::Euler(eulerDeg)); }
    /// World scale (see the file comment).
    Vector3 lossyScale() const;

    /// World direction of local +Z.
    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    /// World direction of local +X.
    Vector3 right() const { return rotation() * Vector3::Right(); }
    /// World direction of local +Y.
    Vector3 up() const { return rotation() * Vector3::Up(); }
    /// Turns the object so forward points along `forward` (world).
    void SetForward(Vector3 forward) { SetRotation(Quaternion::LookRotation(forward, Vector3::Up())); }

    /// Moves by `translation`, measured in world axes or in this object's own axes.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    /// Rotates by Euler angles in degrees about world axes or this object's own axes.
    void Rotate(Vector3 eulerDeg, Space relativeTo = Space::Self);
    /// Rotates by angleDeg about `axis` (world or own axes).
    void Rotate(Vector3 axis, float angleDeg, Space relativeTo = Space::Self);
    /// Turns the object so forward points at `worldPoint`, up as close to `worldUp` as possible.
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());

    /// Local point → world point (position, rotation and scale applied).
    Vector3 TransformPoint(Vector3 localPoint) const;
    /// World point → local point.
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    /// Local direction → world direction (rotation only).
    Vector3 TransformDirection(Vector3 localDirection) const { return rotation() * localDirection; }
    /// World direction → local direction (rotation only).
    Vector3 InverseTransformDirection(Vector3 worldDirection) const;
    /// Local vector → world vector (rotation and scale).
    Vector3 TransformVector(Vector3 localVector) const;
    /// World vector → local vector (rotation and scale).
    Vector3 InverseTransformVector(Vector3 worldVector) const;

    /// The parent transform, or nullptr for a root.
    Transform* parent() const { return m_parent; }
    /// Re-parents this transform (nullptr: to the root of its scene). See the file comment.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// The topmost ancestor (this for a root).
    Transform& root();
    /// Number of direct children.
    int childCount() const { return static_cast<int>(m_children.size()); }
    /// Direct child at `index` (0 ≤ index < childCount()), or nullptr when out of range.
    Transform* GetChild(int index) const;
    /// Direct children in sibling order.
    const std::vector<Transform*>& children() const { return m_children; }
    /// Index among the parent's children (or among the scene's roots for a root).
    int GetSiblingIndex() const;
    /// Moves this transform to `index` among its siblings (clamped).
    void SetSiblingIndex(int index);
    /// Makes this the first sibling (drawn first).
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    /// Makes this the last sibling (drawn last, on top).
    void SetAsLastSibling();
    /// Child by name, or by a path "a/b/c" of names below this transform; nullptr when absent.
    /// Inactive children are found too.
    Transform* Find(std::string_view path) const;
    /// True when this is `ancestor` or lies below it.
    bool IsChildOf(const Transform& ancestor) const;
    /// Unparents every child (each keeps its world values).
    void DetachChildren();
    /// True when a world value changed since the flag was last cleared (own change or an ancestor's), for
    /// systems that mirror poses. Starts true.
    bool hasChanged() const { return m_hasChanged; }
    /// Clears hasChanged(). Brings the cached world values up to date, so the next change anywhere above
    /// sets the flag again.
    void ClearChanged() {
        UpdateWorld();
        m_hasChanged = false;
    }

protected:
    /// Called after any change of this transform's world values (own or an ancestor's). Keep it cheap.
    virtual void OnWorldChanged() {}

private:
    friend class GameObject;
    friend class World;

    void MarkWorldDirty();
    void UpdateWorld() const;
    void LinkChild(Transform* child, int index);
    void UnlinkChild(Transform* child);

    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::One();
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    mutable Vector3 m_worldPosition;
    mutable Quaternion m_worldRotation;
    mutable Vector3 m_worldScale = Vector3::One();
    mutable bool m_worldDirty = false;
    bool m_hasChanged = true;
};

}  // namespace Engine

#define ENGINE_TRANSFORM_DEFINED 1
#include "engine/GameObject.h"
#include "engine/detail/ObjectModelInline.h"
