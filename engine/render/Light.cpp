/*
 * Edits one shared list as lights are enabled, disabled and destroyed, and searches it backwards
 * for the light to render with.
 */
#include "engine/render/Light.h"

#include "engine/render/detail/EnabledList.h"

namespace Engine {
namespace {
auto& Lights() { return detail::EnabledList<Light>::Of(); }
}  // namespace

Light::~Light() { Lights().Remove(this); }

Vector3 Light::direction() const { return transform().forward(); }

Light* Light::main() {
    const auto& lights = Lights().items();
    for (auto it = lights.rbegin(); it != lights.rend(); ++it) {
        // A light awaiting destruction can still be listed, so the search goes on.
        if (!(*it)->IsPendingDestroy()) return *it;
    }
    return nullptr;
}

void Light::OnEnable() { Lights().Add(this); }

void Light::OnDisable() { Lights().Remove(this); }

}  // namespace Engine
