/*
 * Builds scene nodes and keeps their link to the world. MakeObject registers a bare object, which
 * hands its ownership to the world, and InstallTransform then gives it a transform and a place in
 * the tree. Later components enter through AttachComponent, which reports them to the world.
 */
#include "engine/GameObject.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/detail/Assert.h"

namespace Engine {
namespace {
GameObject* s_constructingOwner = nullptr;
}

void GameObject::SetConstructingOwner(GameObject* owner) { s_constructingOwner = owner; }
GameObject* GameObject::ConstructingOwner() { return s_constructingOwner; }

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

GameObject::~GameObject() {
    // Components go in reverse order so later ones (which may point at earlier ones) die first.
    while (!m_components.empty()) m_components.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World* world = World::Current();
    ENGINE_ASSERT(world, "GameObject::Create without a World: create an Engine::App (or Engine::World) first");
    return world->CreateGameObject(std::move(name), parent);
}

GameObject* GameObject::MakeObject(std::string name) {
    World* world = World::Current();
    ENGINE_ASSERT(world, "GameObject::CreateWith without a World: create an Engine::App (or Engine::World) first");
    // The constructor is private, so std::make_unique could not call it.
    auto owned = std::unique_ptr<GameObject>(new GameObject(*world, std::move(name)));
    GameObject* raw = owned.get();
    world->Register(raw, std::move(owned));
    return raw;
}

void GameObject::InstallTransform(std::unique_ptr<Transform> transform, Transform* parent) {
    // Set before AttachComponent, which compares against it to hold back the transform's
    // ComponentAdded until the object is linked.
    m_transform = transform.get();
    Transform* t = m_transform;
    AttachComponent(std::move(transform), 0);
    if (parent) {
        parent->LinkChild(t, parent->childCount());
    } else {
        m_world->AddRoot(this);
    }
    t->MarkWorldDirty();
    m_world->ComponentAdded(*t);  // brings the new object alive unless a build is running
}

bool GameObject::activeInHierarchy() const {
    // One switched-off ancestor is enough for false. An object without a transform yet is judged
    // by its own flag alone.
    for (const GameObject* o = this; o; o = o->m_transform && o->m_transform->parent() ? &o->m_transform->parent()->gameObject() : nullptr) {
        if (!o->m_activeSelf) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    // Taken before the flag changes, so the world can tell a real change from none: under a
    // switched-off parent the object is inactive before and after.
    const bool was = activeInHierarchy();
    m_activeSelf = active;
    m_world->ActiveChanged(*this, was);
}

int GameObject::sceneHandle() const {
    const Transform* t = m_transform;
    while (t && t->parent()) t = t->parent();
    return t ? t->gameObject().m_sceneHandle : m_sceneHandle;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, uint8_t hooks) {
    Component* raw = component.get();
    raw->m_hooks = hooks;
    // A component added to an object already marked for destruction carries the mark from the
    // start.
    if (m_pendingDestroy) raw->m_pendingDestroy = true;
    m_components.push_back(std::move(component));
    // The transform's own arrival is handled by InstallTransform once the object is linked.
    if (raw != m_transform) m_world->ComponentAdded(*raw);
    return raw;
}

}  // namespace Engine
