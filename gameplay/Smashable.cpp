/*
 * Runs a breakable object from contact to shattering and back. A contact reaches HandleContact,
 * which lowers the health; SaveHealth then updates the look, and at zero health UpdateLook calls
 * Obliterate, before the value is stored and the hit event is raised. m_hit limits a drop to one
 * damaging hit and is cleared when a game starts, while m_obliterated stays set until Reconfig.
 * Start must record the pose before the look is first updated, since Obliterate moves the object
 * back to that pose. The name key is one static string shared by all instances.
 */
#include "gameplay/Smashable.h"

#include <algorithm>
#include <utility>

#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BucketGameplay.h"
#include "gameplay/Droppable.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SmashablePiece.h"
#include "gameplay/TimedDestroy.h"
#include "gameplay/UpgradeManager.h"
#include "core/Saturating.h"

namespace {

// Built on first use, so the key can be set or read even during static initialisation.
std::string& LocalKey() {
    static std::string key;
    return key;
}

constexpr float HIT_VFX_LIFETIME = 0.5f;
constexpr float HIT_PUSH = 100.f;
constexpr int SMASH_HAPTIC_PULSES = 5;
constexpr float SMASH_HAPTIC_GAP = 0.1f;
constexpr float RESTART_TURN_DEGREES = 20.f;

void HapticBurst() {
    if (auto* haptics = ZDCore::Umbrella::Instance().Haptics()) {
        haptics->TriggerBurst(SMASH_HAPTIC_PULSES, SMASH_HAPTIC_GAP, ZDHaptics::HapticType::HEAVY);
    }
}

}  // namespace

// ---- set in the template ----

void Smashable::SetUIAnimator(ZDCore::UIAnimator* uiAnimator) { m_uiAnimator = uiAnimator; }

void Smashable::SetStates(std::vector<Engine::GameObject*> states) {
    m_states.clear();
    for (Engine::GameObject* state : states) m_states.emplace_back(state);
}

void Smashable::SetDestroyedObject(Engine::GameObject* destroyed) { m_destroyed = destroyed; }

void Smashable::SetHitVFX(std::string templatePath, Engine::Transform* parent) {
    m_hitVFX = std::move(templatePath);
    m_vfxParent = parent;
}

void Smashable::SetSounds(SFXCategory category, std::vector<SoundClip> hitSound, std::vector<SoundClip> smashedSound) {
    m_sfxCategory = category;
    m_hitSound = std::move(hitSound);
    m_smashedSound = std::move(smashedSound);
}

// ---- the current object ----

void Smashable::SetLocalKey(std::string key) { LocalKey() = std::move(key); }

const std::string& Smashable::GetLocalKey() { return LocalKey(); }

std::string Smashable::GetLocalisedNameOfSmashable() {
    // Before the container has made the first object the key is not set yet; the record it will use names it.
    const std::string key = LocalKey().empty() ? ObjectManager::Instance()->GetSmashableNameKey() : LocalKey();
    return Zandor::GetLocalisedText(key);
}

// Needs no live Smashable, as it compares the record with the store. The full value is also the
// default, so nothing stored counts as full; a stored 0 gives false until Start refills it.
bool Smashable::IsCurrentAtFullHealth() {
    const int64_t full = ObjectManager::Instance()->GetSmashableHealth();
    return full == Zandor::GetLong(BucketGameplay::SMASHABLE_HEALTH, full);
}

// ---- lifecycle ----

void Smashable::Awake() {
    m_animator = GetComponent<Engine::Animator>();
    m_body = GetComponent<Engine::Rigidbody>();
    // The object's own shape: every collider except those of its pieces (they are bodies of their own).
    m_collider.clear();
    // Obliterate switches off what is gathered here; a piece's collider in this list would leave
    // that piece flying without contacts.
    for (Engine::Collider* collider : gameObject().GetComponentsInChildren<Engine::Collider>(true)) {
        if (collider->GetComponentInParent<SmashablePiece>() == nullptr) m_collider.emplace_back(collider);
    }
    m_children.clear();
    for (SmashablePiece* piece : gameObject().GetComponentsInChildren<SmashablePiece>(true)) m_children.emplace_back(piece);
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(true);

    GameplayEvents::GameStarted.Subscribe(this, [this] { m_hit = false; });
    GameplayEvents::SmashableHitAgain.Subscribe(this, [this] { Obliterate(); });
    GameplayEvents::RestartedGame.Subscribe(this, [this] { OnRestartedGame(); });
    GameplayEvents::ActionReplayRecording.Subscribe(this, [this] { RecordStartPose(); });
}

void Smashable::Start() {
    m_maxHealth = ObjectManager::Instance()->GetSmashableHealth();
    // The default 0 makes a missing entry and an object destroyed earlier look alike: both start
    // at full health. With a maximum of 50, a stored 0 becomes 50 and is saved, while 20 stays 20
    // and only the look is refreshed.
    m_health = Zandor::GetLong(BucketGameplay::SMASHABLE_HEALTH, 0);
    RecordStartPose();
    if (m_health <= 0) {
        m_health = m_maxHealth;
        SaveHealth();
    } else {
        UpdateLook();
    }
    StartRoutine(MakeDynamicNextFrame());
}

// Each event subscribed in Awake must be dropped here: the handlers capture this and would
// otherwise run on a destroyed object.
void Smashable::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::SmashableHitAgain.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
    GameplayEvents::ActionReplayRecording.Unsubscribe(this);
}

// The body is kinematic from Awake until the frame after Start, so forces cannot move it before
// Start has recorded the pose.
Engine::Routine Smashable::MakeDynamicNextFrame() {
    co_await Engine::NextFrame();
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(false);
}

void Smashable::RecordStartPose() {
    m_startPos = transform().position();
    m_startRot = transform().rotation();
}

// ---- contacts ----

void Smashable::OnCollisionEnter(const Engine::Collision& collision) { HandleContact(collision.gameObject()); }

void Smashable::HandleContact(Engine::GameObject& other) {
    if (m_obliterated) return;
    Droppable* droppable = other.GetComponent<Droppable>();
    // Ahead of the filters below, so a contact with something that does no damage ends the whistle
    // too.
    GameSounds::Stop(GameSounds::CHANNEL_WHISTLE);
    bool destroyed = false;
    if (other.CompareTag(PLAYER_TAG)) {
        PushOnHit();
        SpawnHitVFX();
        if (m_hit) {
            GameplayEvents::SendSmashableHitAgain();
            return;
        }
        m_hit = true;
        m_health = 0;
        PlaySFX(true);
        destroyed = true;
    } else {
        if (droppable == nullptr) return;
        PushOnHit();
        SpawnHitVFX();
        if (m_hit) {
            // Zero health on an object still whole comes from a replay: Reconfig rebuilds it but
            // leaves m_health and m_hit alone, so the repeated impact shatters it again. With
            // health left, the contact only pushes and shows the effect.
            if (m_health > 0) return;
            GameplayEvents::SendSmashableHitAgain();
            return;
        }
        m_hit = true;
        const auto damage = ZDCore::Utils::SaturatingCast<int64_t>(UpgradeManager::Instance()->GetPowerBenefit());
        // A negative benefit counts as 0, so a hit cannot heal, and negating the clamped value
        // cannot overflow. Health 10 with a benefit of 3.7 loses 3 and leaves 7; health 2 ends at
        // -1, which counts as destroyed and is stored as it is.
        m_health = ZDCore::Utils::SaturatingAdd(m_health, -std::max<int64_t>(damage, 0));
        destroyed = m_health < 1;
        PlaySFX(destroyed);
        if (destroyed) HapticBurst();
    }
    SaveHealth();
    GameplayEvents::SendSmashableHitEvent(destroyed, this);
}

// One random factor scales all three axes, and the same vector serves as force and torque: a
// random value of 0.5 gives (50, 50, 50).
void Smashable::PushOnHit() {
    Engine::Rigidbody* body = m_body.Get();
    if (body == nullptr) return;
    const Engine::Vector3 push = Engine::Vector3::One() * (Engine::Random::Value() * HIT_PUSH);
    body->AddForce(push);
    body->AddTorque(push);
}

void Smashable::SpawnHitVFX() {
    if (m_hitVFX.empty()) return;
    const Engine::Template* vfx = Engine::Resources::Load(m_hitVFX);
    if (vfx == nullptr) return;
    Engine::Transform* parent = m_vfxParent.Get() ? m_vfxParent.Get() : &transform();
    Engine::GameObject* effect = Engine::Instantiate(vfx, parent->position(), Engine::Quaternion::Identity(), parent);
    if (effect) effect->AddComponent<TimedDestroy>(HIT_VFX_LIFETIME);
}

// ---- health and looks ----

void Smashable::SaveHealth() {
    UpdateLook();
    Zandor::SetLong(BucketGameplay::SMASHABLE_HEALTH, m_health);
    Zandor::Save();
}

void Smashable::UpdateLook() {
    // A maximum of 0 skips the division and gives fraction 0, which shatters the object. With a
    // maximum of 100, health 100 shows Intact, 99 and 40 show Broken1, and 39 shows Broken2.
    const float fraction = m_maxHealth != 0 ? static_cast<float>(m_health) / static_cast<float>(m_maxHealth) : 0.f;
    if (fraction <= 0.f) Obliterate();
    ZDCore::UIAnimator* looks = m_uiAnimator.Get();
    if (looks == nullptr) return;
    looks->PlayAnimation(fraction < 0.4f ? BROKEN2 : (fraction < 1.f ? BROKEN1 : INTACT));
}

void Smashable::Obliterate() {
    if (m_obliterated) return;
    transform().SetPositionAndRotation(m_startPos, m_startRot);
    if (Engine::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
    m_obliterated = true;
    for (const auto& state : m_states) {
        if (Engine::GameObject* object = state.Get()) object->SetActive(false);
    }
    // Must come before the push below: pieces waiting under this object come alive now and record
    // their rest pose while still unmoved.
    if (Engine::GameObject* destroyed = m_destroyed.Get()) destroyed->SetActive(true);
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(true);
    // The whole shape would otherwise remain as an invisible obstacle to the flying pieces.
    for (const auto& collider : m_collider) {
        if (Engine::Collider* c = collider.Get()) c->SetEnabled(false);
    }
    for (const auto& piece : m_children) {
        if (SmashablePiece* p = piece.Get()) p->AddForce();
    }
}

void Smashable::Reconfig() {
    transform().SetPositionAndRotation(m_startPos, m_startRot);
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(false);
    for (const auto& collider : m_collider) {
        if (Engine::Collider* c = collider.Get()) c->SetEnabled(true);
    }
    m_obliterated = false;
    if (Engine::GameObject* destroyed = m_destroyed.Get()) destroyed->SetActive(false);
    if (!m_states.empty()) {
        if (Engine::GameObject* last = m_states.back().Get()) last->SetActive(true);
    }
    for (const auto& piece : m_children) {
        if (SmashablePiece* p = piece.Get()) p->Reconfig();
    }
}

// ---- sound ----

void Smashable::PlaySFX(bool smashed) {
    // The first clip drawn serves until the next restart, so a later call with the other smashed
    // value repeats it. An empty list leaves the clip invalid, and the next call draws again.
    if (!m_smashAudio.valid()) {
        if (m_sfxCategory == SFXCategory::ITEM_SPECIFIC) {
            const std::vector<SoundClip>& clips = smashed ? m_smashedSound : m_hitSound;
            if (!clips.empty()) m_smashAudio = clips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(clips.size())))];
        } else {
            m_smashAudio = GameSounds::PickCategoryClip(m_sfxCategory, smashed);
        }
    }
    GameSounds::PlayOneShot(m_smashAudio, m_smashAudio.volume, GameSounds::CHANNEL_SFX,
                            Engine::Random::Range(m_pitch.x, m_pitch.y));
}

void Smashable::OnRestartedGame() {
    m_smashAudio = {};
    transform().SetPosition(m_startPos);
    const float turn = Engine::Random::Range(-RESTART_TURN_DEGREES, RESTART_TURN_DEGREES);
    // Turned from the recorded rotation, not the current one, so any tilt the hit left is dropped.
    transform().SetRotation(m_startRot * Engine::Quaternion::AngleAxis(turn, Engine::Vector3::Up()));
}

Engine::Rigidbody* Smashable::GetBody() const { return m_body.Get(); }

// Pieces destroyed since Awake are left out, so the list can shrink between calls.
std::vector<SmashablePiece*> Smashable::GetPieces() const {
    std::vector<SmashablePiece*> pieces;
    for (const auto& piece : m_children) {
        if (SmashablePiece* p = piece.Get()) pieces.push_back(p);
    }
    return pieces;
}
