// Template members of Component, GameObject and Transform. These three headers include each other;
// this part is compiled once all three classes are complete, whichever header a file includes first.
#if defined(ENGINE_COMPONENT_DEFINED) && defined(ENGINE_GAMEOBJECT_DEFINED) && defined(ENGINE_TRANSFORM_DEFINED) && \
    !defined(ENGINE_OBJECT_MODEL_INLINE)
#define ENGINE_OBJECT_MODEL_INLINE 1

namespace Engine {

// Builds T's hook mask at compile time from the type of each member pointer. If T overrides only
// Update, &T::Update has the type void (T::*)() and just HookUpdate is set. An override inherited
// from a class between Component and T counts as well, because the pointer then names that class.
// An overloaded hook name makes the inner test ill-formed, which also sets the bit.
template <class T>
uint8_t GameObject::HooksOf() {
    // A type that does not override a hook still names the base's member: &T::Update then has the
    // type void (Component::*)(). That lets the dispatch lists leave such components out. A hook that
    // T redeclares non-public cannot be named here; that also means T overrides it.
    uint8_t hooks = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; })
        hooks |= Component::HookUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
        hooks |= Component::HookLateUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
        hooks |= Component::HookFixedUpdate;
    return hooks;
}

// Constructs T while this object is registered as the constructing owner, then passes ownership to
// AttachComponent together with the hook mask. The caller gets a non-owning pointer.
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Engine::Component");
    static_assert(!std::is_base_of_v<Transform, T>, "AddComponent<T>: an object has exactly one Transform; "
                                                    "use GameObject::CreateWith<T> for a Transform subclass");
    GameObject* previous = ConstructingOwner();  // a constructor may add components itself
    SetConstructingOwner(this);
    std::unique_ptr<T> made;
    try {
        made = std::make_unique<T>(std::forward<Args>(args)...);
    } catch (...) {
        // Without this, a throwing constructor would leave this object registered as the owner for
        // whatever is constructed next.
        SetConstructingOwner(previous);
        throw;
    }
    SetConstructingOwner(previous);
    // Taken before the move below, which leaves made empty.
    T* raw = made.get();
    AttachComponent(std::move(made), HooksOf<T>());
    return raw;
}

// The object is made first so that it can be the constructing owner while its transform is built;
// InstallTransform then takes the transform over and receives the parent.
template <class TransformT, class... Args>
GameObject* GameObject::CreateWith(std::string name, Transform* parent, Args&&... args) {
    static_assert(std::is_base_of_v<Transform, TransformT>, "CreateWith<T>: T must derive from Engine::Transform");
    GameObject* object = MakeObject(std::move(name));
    GameObject* previous = ConstructingOwner();
    SetConstructingOwner(object);
    std::unique_ptr<TransformT> made = std::make_unique<TransformT>(std::forward<Args>(args)...);
    SetConstructingOwner(previous);
    object->InstallTransform(std::move(made), parent);
    return object;
}

// Returns the first match in m_components order, or nullptr. The dynamic_cast lets T be a base
// class or an interface, and a component marked for destruction already counts as gone.
template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (c->IsPendingDestroy()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components) {
        if (c->IsPendingDestroy()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

// Searches depth first, the object before its children and the children in index order. A match
// deep under child 0 therefore wins over one directly on child 1.
template <class T>
T* GameObject::FindInChildren(const GameObject& object, bool includeInactive) {
    if (object.IsPendingDestroy()) return nullptr;
    // Returning here prunes the whole subtree, so nothing below a rejected object is visited.
    if (!includeInactive && !object.activeInHierarchy()) return nullptr;
    if (T* t = object.GetComponent<T>()) return t;
    const Transform& tr = object.transform();
    for (int i = 0; i < tr.childCount(); ++i) {
        if (T* t = FindInChildren<T>(tr.GetChild(i)->gameObject(), includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(*this, includeInactive);
}

// Walks and prunes like FindInChildren but appends each match to out instead of stopping at the
// first. An object's own components therefore come before those of its descendants.
template <class T>
void GameObject::CollectInChildren(const GameObject& object, bool includeInactive, std::vector<T*>& out) {
    if (object.IsPendingDestroy()) return;
    if (!includeInactive && !object.activeInHierarchy()) return;
    for (const auto& c : object.m_components) {
        if (c->IsPendingDestroy()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    const Transform& tr = object.transform();
    for (int i = 0; i < tr.childCount(); ++i) CollectInChildren<T>(tr.GetChild(i)->gameObject(), includeInactive, out);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(*this, includeInactive, out);
    return out;
}

// Climbs from this object's own transform to the root, so a match on the object itself wins.
// Unlike the downward searches it does not test whether an object is inactive or pending
// destruction; GetComponent still skips components that are pending.
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent()) {
        if (T* found = t->gameObject().template GetComponent<T>()) return found;
    }
    return nullptr;
}

// The Component versions forward to the owning object, so the result can be the calling component
// itself. m_gameObject is dereferenced unchecked and must be set before these are called.
template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}
}  // namespace Engine

#endif
