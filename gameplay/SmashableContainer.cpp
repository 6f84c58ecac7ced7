/*
 * Swaps the scene's breakable object when a new record arrives and adds an effect of its own to
 * each hit. The effect is driven by the two hit events alone, so it needs no link to the current
 * smashable and keeps working across swaps.
 */
#include "gameplay/SmashableContainer.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectData.h"
#include "gameplay/Smashable.h"
#include "gameplay/TimedDestroy.h"

Smashable* SmashableContainer::SetSmashableTemplate(const std::shared_ptr<const SmashableData>& record) {
    // The old object goes and the reference is cleared before the record is checked, so a null
    // record or a failed creation leaves the container empty.
    if (Smashable* old = m_smashable.Get()) Engine::Destroy(&old->gameObject());
    m_smashable.Reset();
    if (!record) return nullptr;
    Engine::GameObject* object = Engine::Instantiate(record->Template(), &transform());
    if (object == nullptr) return nullptr;
    Smashable* smashable = object->GetComponent<Smashable>();
    m_smashable = smashable;
    // Also set when the new object carries no Smashable, so the name follows the record.
    Smashable::SetLocalKey(record->nameKey);
    return smashable;
}

void SmashableContainer::SetHitVFX(std::string templatePath, float killTime) {
    m_hitVFX = std::move(templatePath);
    m_vfxKillTime = killTime;
}

void SmashableContainer::Awake() {
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool, Smashable*) { SpawnHitVFX(); });
    GameplayEvents::SmashableHitAgain.Subscribe(this, [this] { SpawnHitVFX(); });
}

void SmashableContainer::OnDestroy() {
    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::SmashableHitAgain.Unsubscribe(this);
}

void SmashableContainer::SpawnHitVFX() {
    if (m_hitVFX.empty()) return;
    const Engine::Template* vfx = Engine::Resources::Load(m_hitVFX);
    if (vfx == nullptr) return;
    Engine::GameObject* effect =
        Engine::Instantiate(vfx, transform().position(), Engine::Quaternion::Identity(), &transform());
    if (effect) effect->AddComponent<TimedDestroy>(m_vfxKillTime);
}
