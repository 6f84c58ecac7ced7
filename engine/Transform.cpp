/*
 * Keeps each object's pose relative to its parent and derives the world values from it on demand.
 * Setters write local values and call MarkWorldDirty, which flags the subtree; the world getters
 * call UpdateWorld, which recomputes from the topmost stale ancestor down. World-space setters
 * first convert into the parent's space and then store local values in the same way. SetParent
 * moves the object between a parent's child list and the World's root list, then runs the hooks
 * and any activation change.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"

namespace Engine {
namespace {
// A divisor within 1e-12 of zero gives 0 rather than infinity or NaN: 6 / 2 is 3, but 6 / 0 is 0.
// Undoing a zero scale axis therefore yields a finite coordinate.
float SafeDivide(float a, float b) { return std::fabs(b) < 1e-12f ? 0.f : a / b; }
Vector3 SafeDivide(Vector3 a, Vector3 b) { return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)}; }

// A component marked by Destroy stays in the list until the World flushes its queues, so it has to
// be filtered out here.
void NotifyComponents(GameObject& object, void (Component::*hook)()) {
    // Index loop: a hook may add components.
    const auto& list = object.components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!c->IsPendingDestroy()) (c->*hook)();
    }
}
}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

// Relies on the rule that a dirty transform has only dirty descendants, which lets the walk stop
// early. UpdateWorld keeps the rule by cleaning ancestors before the child. Several setter calls
// without a read in between cost one walk and one OnWorldChanged.
void Transform::MarkWorldDirty() {
    m_hasChanged = true;
    if (m_worldDirty) return;  // descendants are dirty already
    m_worldDirty = true;
    OnWorldChanged();
    for (Transform* child : m_children) child->MarkWorldDirty();
}

void Transform::UpdateWorld() const {
    if (!m_worldDirty) return;
    if (m_parent) {
        // The parent must be current first, because its cached fields are read directly below.
        // With a parent at x = 10, scale 2 and no rotation, local x = 1 becomes 10 + 2 * 1 = 12.
        m_parent->UpdateWorld();
        m_worldPosition = m_parent->m_worldPosition +
                          m_parent->m_worldRotation * Vector3::Scale(m_parent->m_worldScale, m_localPosition);
        m_worldRotation = Quaternion::Normalize(m_parent->m_worldRotation * m_localRotation);
        m_worldScale = Vector3::Scale(m_parent->m_worldScale, m_localScale);
    } else {
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_worldDirty = false;
}

void Transform::SetLocalPosition(Vector3 position) {
    m_localPosition = position;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    m_localRotation = Quaternion::Normalize(rotation);
    MarkWorldDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
    m_localScale = scale;
    MarkWorldDirty();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return m_worldPosition;
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return m_worldRotation;
}

Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return m_worldScale;
}

void Transform::SetPosition(Vector3 position) {
    // The reverse of the composition in UpdateWorld: under a parent at x = 10 with scale 2, world
    // x = 12 is stored as (12 - 10) / 2 = 1.
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    SetLocalRotation(m_parent ? Quaternion::Inverse(m_parent->rotation()) * rotation : rotation);
}

// Both local fields are written before the single MarkWorldDirty, so OnWorldChanged cannot see the
// new position paired with the old rotation.
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    if (m_parent) {
        m_localPosition = m_parent->InverseTransformPoint(position);
        m_localRotation = Quaternion::Normalize(Quaternion::Inverse(m_parent->rotation()) * rotation);
    } else {
        m_localPosition = position;
        m_localRotation = Quaternion::Normalize(rotation);
    }
    MarkWorldDirty();
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // TransformDirection applies rotation only, so a Self translation keeps its length whatever
    // the object's scale.
    const Vector3 delta = relativeTo == Space::World ? translation : TransformDirection(translation);
    SetPosition(position() + delta);
}

void Transform::Rotate(Vector3 eulerDeg, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulerDeg);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch multiplies
        // the world rotation on the left, which turns about the fixed world axes.
        SetLocalRotation(m_localRotation * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(m_localRotation * Quaternion::AngleAxis(angleDeg, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(angleDeg, axis) * rotation());
    }
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 dir = worldPoint - position();
    // A target nearer than 1e-6 (squared: 1e-12) gives no usable direction, so the rotation stays
    // as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
    UpdateWorld();
    return m_worldPosition + m_worldRotation * Vector3::Scale(m_worldScale, localPoint);
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    UpdateWorld();
    return SafeDivide(Quaternion::Inverse(m_worldRotation) * (worldPoint - m_worldPosition), m_worldScale);
}

Vector3 Transform::InverseTransformDirection(Vector3 worldDirection) const {
    return Quaternion::Inverse(rotation()) * worldDirection;
}

Vector3 Transform::TransformVector(Vector3 localVector) const {
    UpdateWorld();
    return m_worldRotation * Vector3::Scale(m_worldScale, localVector);
}

Vector3 Transform::InverseTransformVector(Vector3 worldVector) const {
    UpdateWorld();
    return SafeDivide(Quaternion::Inverse(m_worldRotation) * worldVector, m_worldScale);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Changes only the two links. Marking dirty, running hooks and updating the World's root list are
// left to the caller.
void Transform::LinkChild(Transform* child, int index) {
    index = std::clamp(index, 0, childCount());
    m_children.insert(m_children.begin() + index, child);
    child->m_parent = this;
}

void Transform::UnlinkChild(Transform* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
    child->m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Write(LogSeverity::Error, "Engine",
                   "SetParent refused: '" + gameObject().name() + "' cannot become a child of its own descendant '" +
                       parent->gameObject().name() + "'");
        return;
    }
    GameObject& object = gameObject();
    World& world = object.world();
    // Active state, scene and world pose are read while the old links still stand; after
    // relinking, the getters would already answer for the new parent.
    const bool wasActive = object.activeInHierarchy();
    const int scene = object.sceneHandle();
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    Transform* oldParent = m_parent;
    if (oldParent) {
        oldParent->UnlinkChild(this);
    } else {
        world.RemoveRoot(&object);
    }
    if (parent) {
        parent->LinkChild(this, parent->childCount());
    } else {
        object.m_sceneHandle = scene;  // a new root stays in the scene it was in
        world.AddRoot(&object);
    }

    if (worldPositionStays) {
        if (parent) {
            m_localPosition = parent->InverseTransformPoint(worldPos);
            m_localRotation = Quaternion::Normalize(Quaternion::Inverse(parent->rotation()) * worldRot);
            // Under a parent of scale 2, a world scale of 3 is stored as 1.5.
            m_localScale = SafeDivide(worldScale, parent->lossyScale());
        } else {
            m_localPosition = worldPos;
            m_localRotation = worldRot;
            m_localScale = worldScale;
        }
    }
    m_worldDirty = false;  // force the walk: this subtree's world values change
    MarkWorldDirty();

    // Hooks run once links and local values are final, so they see the finished move. Activation
    // comes last and is judged against the state saved before it.
    NotifyComponents(object, &Component::OnTransformParentChanged);
    if (oldParent) NotifyComponents(oldParent->gameObject(), &Component::OnTransformChildrenChanged);
    if (parent) NotifyComponents(parent->gameObject(), &Component::OnTransformChildrenChanged);
    world.ActiveChanged(object, wasActive);
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return gameObject().world().RootIndex(&gameObject());
    const auto it = std::find(m_parent->m_children.begin(), m_parent->m_children.end(), this);
    return static_cast<int>(it - m_parent->m_children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) {
        gameObject().world().SetRootIndex(&gameObject(), index);
        return;
    }
    auto& siblings = m_parent->m_children;
    // The search has to succeed, since erasing end() is undefined. It does as long as m_parent and
    // the parent's list are changed together, as LinkChild and UnlinkChild do.
    auto it = std::find(siblings.begin(), siblings.end(), this);
    siblings.erase(it);
    // Clamped against the list after removal: moving A in [A, B, C] to 2 leaves [B, C], and
    // inserting at 2 gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    m_hasChanged = true;
}

// The huge index is clamped to the end among children; for roots, SetRootIndex appends when no
// such slot exists.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
    // For "a/b" the first pass finds child a and leaves "b" for the second. The first matching
    // sibling wins, with no return to a later one of the same name if the rest of the path fails.
    // An empty path never moves current and gives nullptr.
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children) {
            if (!child->gameObject().IsPendingDestroy() && child->gameObject().name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// Each SetParent call removes the front child from m_children, so the loop takes the front again
// instead of holding an iterator.
void Transform::DetachChildren() {
    while (!m_children.empty()) m_children.front()->SetParent(nullptr, true);
}

}  // namespace Engine
