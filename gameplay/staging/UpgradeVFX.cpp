/*
 * Spawns a short-lived effect on every DroppableUpgraded event, using the template path and parent
 * given to Configure.
 */
#include "gameplay/staging/UpgradeVFX.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/TimedDestroy.h"

void UpgradeVFX::Configure(std::string vfxTemplate, Engine::Transform* vfxParent) {
    m_vfx = std::move(vfxTemplate);
    m_vfxParent = vfxParent;
}

void UpgradeVFX::Awake() {
    GameplayEvents::DroppableUpgraded.Subscribe(this, [this] {
        Engine::Transform* parent = m_vfxParent.Get();
        // Both are checked when the event comes, so a parent destroyed since or an empty path
        // shows nothing.
        if (parent == nullptr || m_vfx.empty()) return;
        Engine::GameObject* effect =
            Engine::Instantiate(Engine::Resources::Load(m_vfx), parent->position(), Engine::Quaternion::Identity(), parent);
        // Several upgrades within a second leave several effects, each with its own timer.
        if (effect != nullptr) effect->AddComponent<TimedDestroy>(LIFETIME);
    });
}

void UpgradeVFX::OnDestroy() { GameplayEvents::DroppableUpgraded.Unsubscribe(this); }
