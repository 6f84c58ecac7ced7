#pragma once
// UpgradeVFX: the puff shown when a power upgrade swaps the droppable. On DroppableUpgraded the effect template
// is created at the parent's position, unrotated, as the parent's child, and removed 1 s later. Main thread.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Transform;
}

/// The droppable-swap effect. Ownership: owned by its object; the effects it spawns are children of the parent.
class UpgradeVFX : public Engine::Component {
public:
    /// Seconds an effect lives.
    static constexpr float LIFETIME = 1.f;
    /// The effect's resource path and where it appears.
    void Configure(std::string vfxTemplate, Engine::Transform* vfxParent);
    /// Subscribes to DroppableUpgraded.
    void Awake() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    std::string m_vfx;
    Engine::WeakRef<Engine::Transform> m_vfxParent;
};
