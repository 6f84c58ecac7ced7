#pragma once
// SmashableContainer: holds the one smashable in the scene, created from the current record, and plays the
// container's hit effect on every SmashableHit and SmashableHitAgain. Main thread.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

struct SmashableData;
class Smashable;

/// The smashable's parent. Ownership: owned by its object; the smashable is a child object.
class SmashableContainer : public Engine::Component {
public:
    /// Destroys the current smashable's object (if any), creates `record`'s template as a child, keeps its
    /// Smashable and sets the current object's name key. Answers the new smashable (nullptr when the
    /// template is missing or carries no Smashable).
    Smashable* SetSmashableTemplate(const std::shared_ptr<const SmashableData>& record);
    /// The current smashable, or nullptr.
    Smashable* GetSmashable() const { return m_smashable.Get(); }
    /// The hit effect's resource path ("" = none) and how long it lives, seconds.
    void SetHitVFX(std::string templatePath, float killTime);

    /// Subscribes to SmashableHit and SmashableHitAgain.
    void Awake() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    void SpawnHitVFX();

    std::string m_hitVFX;
    float m_vfxKillTime = 1.f;
    Engine::WeakRef<Smashable> m_smashable;
};
