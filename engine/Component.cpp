/*
 * Connects a component to its GameObject: identity questions go to the owner, while switching on
 * or off and routines go to the owner's world. The constructor takes no owner argument; it reads
 * the one GameObject holds during construction.
 */
#include "engine/Component.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace Engine {
Component::Component() : m_gameObject(nullptr) {
    // GameObject::AddComponent names the owner before constructing, so gameObject() works in constructors.
    m_gameObject = GameObject::ConstructingOwner();
    if (!m_gameObject) {
        Log::Write(LogSeverity::Error, "Engine",
                   "Component constructed outside AddComponent: use gameObject.AddComponent<T>() to create components");
    }
}

Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name(); }
const std::string& Component::tag() const { return m_gameObject->tag(); }
bool Component::CompareTag(const std::string& tag) const { return m_gameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // The flag changes before the world is told, so the world finds the new value when it looks at
    // the component.
    m_enabled = enabled;
    m_gameObject->world().ComponentEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // An object that is itself on but sits under a switched-off ancestor is refused too. The
    // component's own enabled flag is not checked here.
    if (IsPendingDestroy() || !m_gameObject->activeInHierarchy()) {
        Log::Write(LogSeverity::Error, "Engine",
                   "StartRoutine refused on '" + m_gameObject->name() +
                       "': the object is inactive or being destroyed; switch it on before starting routines");
        return {};
    }
    return m_gameObject->world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { m_gameObject->world().routines().Stop(handle); }

void Component::StopAllRoutines() { m_gameObject->world().routines().StopAllOwnedBy(*this); }

}  // namespace Engine
