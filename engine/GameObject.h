#pragma once
// GameObject: a named, tagged node of the scene with an active flag, a Transform (parent and
// children) and a list of components.
//
// Rules:
//  - activeSelf is the object's own switch; activeInHierarchy is true when it and every ancestor are
//    switched on. Components come alive / are switched on and off as activeInHierarchy changes (the
//    order is documented in Component.h).
//  - An object belongs to one scene (that of its root). New root objects go into the active scene
//    (SceneManager.h). DontDestroyOnLoad moves the object's root into the "survives scene loads" set.
//  - Destroy (World.h) is deferred to the end of the frame; see Object.h for what that means.
//  - Lookups skip components and objects that are pending destroy. "includeInactive = false" skips
//    objects not active in the hierarchy; disabled components are still found (like the object they
//    sit on).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace Engine {

class Component;
class Transform;
class World;

/// A scene node. Create with GameObject::Create (or a template / scene builder), destroy with
/// Engine::Destroy. Main thread only.
/// Ownership: owned by its World; owns its components (the transform is the first of them).
class GameObject final : public Object {
public:
    ~GameObject() override;

    /// Creates an active object named `name` in the current world, as a child of `parent` (keeping the
    /// local identity transform) or at the root of the active scene. Its components come alive as they
    /// are added (unless a template or scene build is in progress, which brings the tree alive at its end).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// Like Create, but the transform is a `TransformT` (a Transform subclass, e.g. a UI rect transform).
    template <class TransformT, class... Args>
    static GameObject* CreateWith(std::string name, Transform* parent, Args&&... args);

    /// The object's name.
    const std::string& name() const { return m_name; }
    /// Renames the object.
    void SetName(std::string name) { m_name = std::move(name); }
    /// The object's tag ("Untagged" by default).
    const std::string& tag() const { return m_tag; }
    /// Sets the tag.
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    /// True when the tag equals `tag`.
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    /// The object's own active switch.
    bool activeSelf() const { return m_activeSelf; }
    /// True when this object and all its ancestors are switched on.
    bool activeInHierarchy() const;
    /// Switches the object on or off. Switching on an object whose ancestors are all on brings the
    /// subtree alive (Awake/OnEnable, parent first); switching off calls OnDisable (children first) and
    /// stops the routines of every component in the subtree. No-op when the flag does not change.
    void SetActive(bool active);

    /// The object's transform (never null; the transform is the first component).
    Transform& transform() const { return *m_transform; }
    /// The world that owns this object.
    World& world() const { return *m_world; }
    /// Id of the scene the object belongs to (its root's scene); see SceneManager.h.
    int sceneHandle() const;

    /// Creates a T(args...) on this object and returns it. If the object is alive and active, the
    /// component comes alive (Awake, OnEnable) before this returns. Adding a Transform is refused.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    /// First component of type T (or derived from T), or nullptr.
    template <class T>
    T* GetComponent() const;
    /// Every component of type T on this object, in order.
    template <class T>
    std::vector<T*> GetComponents() const;
    /// First T on this object or its descendants (depth first, pre-order); objects not active in the
    /// hierarchy are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Every T on this object and its descendants (pre-order).
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// First T on this object or its ancestors, nearest first.
    template <class T>
    T* GetComponentInParent() const;
    /// The components in the order they were added (the transform first). Pending-destroy ones included.
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    GameObject(World& world, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> component, uint8_t hooks);
    static void SetConstructingOwner(GameObject* owner);
    static GameObject* ConstructingOwner();
    static GameObject* MakeObject(std::string name);
    void InstallTransform(std::unique_ptr<Transform> transform, Transform* parent);
    template <class T>
    static uint8_t HooksOf();
    template <class T>
    static void CollectInChildren(const GameObject& object, bool includeInactive, std::vector<T*>& out);
    template <class T>
    static T* FindInChildren(const GameObject& object, bool includeInactive);

    World* m_world;
    Transform* m_transform = nullptr;
    std::string m_name;
    std::string m_tag = "Untagged";
    std::vector<std::unique_ptr<Component>> m_components;
    int m_sceneHandle = 0;  // meaningful on roots; children report their root's
    bool m_activeSelf = true;
};

}  // namespace Engine

#define ENGINE_GAMEOBJECT_DEFINED 1
#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/detail/ObjectModelInline.h"
