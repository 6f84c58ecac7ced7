#pragma once
// Base of everything that lives in a World (GameObject, Component) and the weak handle that tells
// whether such an object still exists.
//
// Liveness: an object is alive from its creation until the world actually destroys it (the end of
// the frame in which Destroy was called, a scene unload, or the world's teardown). Destroy() marks it
// "pending destroy" at once: pending objects are skipped by every later dispatch of that frame and by
// the Find/GetComponent lookups, but raw pointers to them stay valid until the end of the frame.
// After that, raw pointers dangle; a WeakRef answers null instead. Keep a WeakRef wherever a pointer
// outlives the current frame and its target may be destroyed by someone else.
#include <cstdint>
#include <memory>
#include <utility>

namespace Engine {

class World;

namespace detail {
/// Shared flag between an object and its weak handles; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};
}  // namespace detail

/// Common base of GameObject and Component. Not copyable. Main thread only.
/// Ownership: a GameObject is owned by its World; a Component by its GameObject.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique id of this object for the life of the process (never reused).
    uint64_t instanceId() const { return m_instanceId; }
    /// False once Destroy has been called on this object (or an owning object); it still exists
    /// until the end of the frame but takes part in nothing.
    bool IsPendingDestroy() const { return m_pendingDestroy; }
    /// True until the world has destroyed this object (see the file comment).
    bool IsAlive() const { return m_life->alive; }

protected:
    Object();

private:
    friend class World;
    friend class GameObject;
    friend class Component;
    template <class T>
    friend class WeakRef;

    std::shared_ptr<detail::LifeToken> m_life;
    uint64_t m_instanceId;
    bool m_pendingDestroy = false;
};

/// Weak handle to a GameObject or Component: Get() answers the object while it is alive and nullptr
/// once the world has destroyed it. Copyable; costs one shared count. Main thread only.
template <class T>
class WeakRef {
public:
    /// An empty handle (Get() answers nullptr).
    WeakRef() = default;
    /// A handle to `object` (may be nullptr).
    WeakRef(T* object) : m_ptr(object) {  // NOLINT: implicit by design, like a pointer
        if (object) m_life = static_cast<const Object*>(object)->m_life;
    }
    /// The object, or nullptr when it was never set or has been destroyed.
    T* Get() const { return (m_life && m_life->alive) ? m_ptr : nullptr; }
    /// True while the object exists (pending-destroy objects still exist until the end of their frame).
    bool IsAlive() const { return m_life && m_life->alive; }
    /// True while the object exists and is not pending destroy: the "usable" test.
    bool IsUsable() const { return IsAlive() && !static_cast<const Object*>(m_ptr)->IsPendingDestroy(); }
    /// Same as IsAlive().
    explicit operator bool() const { return IsAlive(); }
    /// The object; only call while IsAlive().
    T* operator->() const { return Get(); }
    /// The object; only call while IsAlive().
    T& operator*() const { return *Get(); }
    /// Forgets the object.
    void Reset() {
        m_ptr = nullptr;
        m_life.reset();
    }
    /// Same target (both empty counts as the same).
    bool operator==(const WeakRef& o) const { return m_ptr == o.m_ptr; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<detail::LifeToken> m_life;
};

/// True when `ref` still names an existing object.
template <class T>
bool IsAlive(const WeakRef<T>& ref) {
    return ref.IsAlive();
}

}  // namespace Engine
