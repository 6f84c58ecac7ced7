#pragma once
// Smashable: the breakable object the droppable falls on. Its 64-bit health lasts across drops and app
// restarts ("smashable_health"); it takes one damaging hit per drop, shows its damage in three looks by
// health fraction ("Intact" ≥ 1, "Broken1" < 1, "Broken2" < 0.4) and at zero health shatters into its
// physics pieces (SmashablePiece), which fly outward from the object's origin.
//
// Contact (ignored once shattered): a "Player"-tagged object destroys it at once; a droppable does damage =
// the power benefit truncated; anything else is ignored. A later contact of the same drop raises
// SmashableHitAgain (shatters) only when the health is already zero, or for a "Player" contact. The health
// is stored and saved before SmashableHit(destroyed, this) is raised, so readers see the new value.
//
// The action replay rebuilds the object before each replayed impact (Reconfig) and shatters it again on
// SmashableHitAgain. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "gameplay/GameSounds.h"
#include "gameplay/SFXCategory.h"

namespace Engine {
class Animator;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace Engine
namespace ZDCore {
class UIAnimator;
}
class SmashablePiece;

/// The breakable object (component at the root of each smashable template).
/// Ownership: owned by its object; refers to its parts (looks, pieces, body) weakly.
class Smashable : public Engine::Component {
public:
    /// The look states the animation player lists.
    static constexpr const char* INTACT = "Intact";
    static constexpr const char* BROKEN1 = "Broken1";  ///< health fraction below 1
    static constexpr const char* BROKEN2 = "Broken2";  ///< health fraction below 0.4
    /// Tag of the contacts that destroy the object outright.
    static constexpr const char* PLAYER_TAG = "Player";

    // ---- set in the template ----
    /// The animation player of the looks (its states "Intact", "Broken1", "Broken2").
    void SetUIAnimator(ZDCore::UIAnimator* uiAnimator);
    /// The objects shown while the object is whole (the last one is shown again by Reconfig).
    void SetStates(std::vector<Engine::GameObject*> states);
    /// The object shown once shattered (holds the pieces).
    void SetDestroyedObject(Engine::GameObject* destroyed);
    /// The hit effect's resource path ("" = none) and where it appears (null = at the object).
    void SetHitVFX(std::string templatePath, Engine::Transform* parent = nullptr);
    /// The sound category and, for ITEM_SPECIFIC, the object's own hit and smashed clips.
    void SetSounds(SFXCategory category, std::vector<SoundClip> hitSound = {}, std::vector<SoundClip> smashedSound = {});
    /// The random pitch range of its sounds (default (1, 1)).
    void SetPitch(Engine::Vector2 pitch) { m_pitch = pitch; }

    // ---- the current object ----
    /// Sets the localisation key of the current object's name (the container does it).
    static void SetLocalKey(std::string key);
    /// The localisation key of the current object's name.
    static const std::string& GetLocalKey();
    /// The localised name of the current object (of the object manager's current record while no container
    /// has set the key yet).
    static std::string GetLocalisedNameOfSmashable();
    /// True when the stored "smashable_health" (default: the full health) equals the current object's full
    /// health (object manager).
    static bool IsCurrentAtFullHealth();

    // ---- used by the action replay ----
    /// Puts the object back together for a replayed impact: start pose, dynamic body, colliders on, not
    /// shattered, the last whole look shown, every piece back in place.
    void Reconfig();
    /// Shatters the object (once; later calls do nothing until Reconfig).
    void Obliterate();
    /// Plays the hit (or smashed) sound; the clip chosen first is kept until the next restart.
    void PlaySFX(bool smashed);

    /// Reacts to a contact with `other` (the contact hook and DynamicSmashableObject parts call it).
    void HandleContact(Engine::GameObject& other);

    /// Current health.
    int64_t GetHealth() const { return m_health; }
    /// Full health.
    int64_t GetMaxHealth() const { return m_maxHealth; }
    /// True once shattered (until Reconfig).
    bool IsObliterated() const { return m_obliterated; }
    /// True once this drop has hit.
    bool HasHit() const { return m_hit; }
    /// The clip of this drop's sounds (invalid until the first sound).
    const SoundClip& ChosenClip() const { return m_smashAudio; }
    /// The physics body, or nullptr.
    Engine::Rigidbody* GetBody() const;
    /// Every piece below the object (inactive ones included).
    std::vector<SmashablePiece*> GetPieces() const;
    /// The start pose (recorded at the first frame and by the action replay's recording).
    Engine::Vector3 GetStartPosition() const { return m_startPos; }
    /// The start rotation.
    Engine::Quaternion GetStartRotation() const { return m_startRot; }

    /// Takes the animator, body, colliders and pieces; makes the body kinematic; subscribes.
    void Awake() override;
    /// Health from the settings and the store, start pose, look; the body turns dynamic a frame later.
    void Start() override;
    /// Ends the subscriptions.
    void OnDestroy() override;
    /// Contact with another body.
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    void SaveHealth();
    void UpdateLook();
    void PushOnHit();
    void SpawnHitVFX();
    void OnRestartedGame();
    void RecordStartPose();
    Engine::Routine MakeDynamicNextFrame();

    // look
    Engine::WeakRef<ZDCore::UIAnimator> m_uiAnimator;
    std::vector<Engine::WeakRef<Engine::GameObject>> m_states;
    Engine::WeakRef<Engine::GameObject> m_destroyed;
    std::string m_hitVFX;
    Engine::WeakRef<Engine::Transform> m_vfxParent;
    // sound
    SFXCategory m_sfxCategory = SFXCategory::GENERIC;
    std::vector<SoundClip> m_hitSound;
    std::vector<SoundClip> m_smashedSound;
    Engine::Vector2 m_pitch{1.f, 1.f};
    SoundClip m_smashAudio;
    // physics
    Engine::WeakRef<Engine::Animator> m_animator;
    Engine::WeakRef<Engine::Rigidbody> m_body;
    std::vector<Engine::WeakRef<Engine::Collider>> m_collider;
    std::vector<Engine::WeakRef<SmashablePiece>> m_children;
    // pose
    Engine::Vector3 m_startPos;
    Engine::Quaternion m_startRot;
    // health
    int64_t m_maxHealth = 1;
    int64_t m_health = 1;
    bool m_hit = false;
    bool m_obliterated = false;
};
