/*
 * Moves a falling object by hand until it hits something, then scatters it. OnGameStarted or
 * SetStarted sets the falling flag, Update moves the body while it is set, and a contact clears
 * it. Only a contact met while the body is kinematic bounces and scatters it. SetStarted puts back
 * what Obliterate changed in the collider, the looks and the pieces, so a fall can run again.
 */
#include "gameplay/Droppable.h"

#include "core/Zandor.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game_settings/GameSettings.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/Smashable.h"
#include "gameplay/SmashablePiece.h"

namespace {

constexpr float RESCUE_DELAY = 1.f;
constexpr float BOUNCE_SHARE = 0.25f;
constexpr float SPIN = 10.f;

}  // namespace

void Droppable::SetBody(Engine::Rigidbody* body) { m_body = body; }

void Droppable::SetStates(std::vector<Engine::GameObject*> states) {
    m_states.clear();
    for (Engine::GameObject* state : states) m_states.emplace_back(state);
}

void Droppable::Awake() {
    GameplayEvents::GameStarted.Subscribe(this, [this] { OnGameStarted(); });
    GameplayEvents::ActionReplayFinished.Subscribe(this, [this] { OnActionReplayFinished(); });
    if (m_body.Get() == nullptr) {
        Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
        m_body = body ? body : GetComponentInChildren<Engine::Rigidbody>(true);
    }
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(true);
    m_pieces.clear();
    for (SmashablePiece* piece : gameObject().GetComponentsInChildren<SmashablePiece>(true)) m_pieces.emplace_back(piece);
    Engine::Collider* own = GetComponent<Engine::Collider>();
    m_collider = own ? own : GetComponentInChildren<Engine::Collider>(true);
}

void Droppable::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::ActionReplayFinished.Unsubscribe(this);
}

void Droppable::OnGameStarted() {
    GameSounds::PlayOneShot(GameSounds::Role("DropWhisle"), 1.f, GameSounds::CHANNEL_WHISTLE, 1.f);
    m_started = true;
}

void Droppable::OnActionReplayFinished() { Engine::Destroy(&gameObject()); }

void Droppable::SetStarted() {
    // Velocity, drop speed and position are left as they are, so a caller that restarts a fall
    // sets them itself.
    if (Engine::Collider* c = m_collider.Get()) c->SetEnabled(true);
    if (m_states.size() >= 2) {
        if (Engine::GameObject* intact = m_states[0].Get()) intact->SetActive(true);
        if (Engine::GameObject* scattered = m_states[1].Get()) scattered->SetActive(false);
    }
    for (const auto& piece : m_pieces) {
        if (SmashablePiece* p = piece.Get()) p->Reconfig();
    }
    m_started = true;
}

void Droppable::Update() {
    if (m_started) Fall();
}

void Droppable::Fall() {
    Engine::Rigidbody* body = m_body.Get();
    if (body == nullptr) return;
    const auto settings = Zandor::GetGameSettings();
    // Used when there are no droppable settings, so the fall still has a cap and a multiplier.
    const ZDGameSettings::DroppableSettings defaults;
    const ZDGameSettings::DroppableSettings& tuning =
        settings && settings->droppableSettings ? *settings->droppableSettings : defaults;

    const float dt = Engine::Time::deltaTime();
    // The test comes before the step, so the last step can carry the speed past the cap.
    if (m_velocity.magnitude() < tuning.maxDropVelocity) {
        // At the target frame rate, deltaTime times the rate is 1, so a drop speed of -0.2 adds
        // 0.2 to velocity.y.
        m_velocity += Engine::Vector3::Down() * (m_dropSpeed * dt * static_cast<float>(Engine::Time::targetFrameRate()));
        m_dropSpeed *= tuning.dropSpeedMultiplier;
    }
    // Positive y means downward in the velocity, hence the minus: 6 m/s over 0.02 s lowers the
    // body by 0.12.
    Engine::Vector3 position = body->position() - m_velocity * dt;
    if (position.y < 0.f) {
        position.y = 0.f;
        // One rescue at a time: it moves the droppable onto the object a second after it fell through.
        if (!m_rescue || !gameObject().world().routines().IsRunning(m_rescue)) m_rescue = StartRoutine(Rescue());
    }
    body->SetPosition(position);
}

Engine::Routine Droppable::Rescue() {
    co_await Engine::WaitForSeconds(RESCUE_DELAY);
    // Looked up after the wait, as either may have gone meanwhile. The falling flag is left alone,
    // so the drop goes on from the new place until a contact.
    Engine::Rigidbody* body = m_body.Get();
    Smashable* smashable = Engine::FindObjectOfType<Smashable>();
    if (body != nullptr && smashable != nullptr) body->SetPosition(smashable->transform().position());
}

void Droppable::OnCollisionEnter(const Engine::Collision& collision) {
    StopAllRoutines();
    m_rescue = {};
    Engine::GameObject& other = collision.gameObject();
    if (other.CompareTag(FLOOR_TAG)) {
        const SoundClip sand = GameSounds::Role("DroppableSandHit");
        GameSounds::PlayOneShot(sand, sand.volume, GameSounds::CHANNEL_SFX, 1.f);
    }
    Engine::Rigidbody* body = m_body.Get();
    if (body != nullptr && body->isKinematic()) {
        Zandor::TriggerHaptics(ZDHaptics::HapticType::HEAVY);
        if (collision.contactCount() > 0) {
            // An overlap has a negative separation, so the step towards the other object becomes a
            // step away: -0.1 backs the body out by 0.1.
            const Engine::Vector3 towardsOther = (other.transform().position() - body->position()).normalized();
            body->SetPosition(body->position() + towardsOther * collision.GetContact(0).separation);
        }
        // Forces act only on a dynamic body, so this precedes the impulse and the torque. A fall
        // speed of 12 gives an upward impulse of 3.
        body->SetIsKinematic(false);
        body->AddForce({Engine::Random::Value(), m_velocity.magnitude() * BOUNCE_SHARE, Engine::Random::Value()},
                       Engine::ForceMode::Impulse);
        body->AddRelativeTorque((Engine::Vector3::Right() + Engine::Vector3::Forward()) * (Engine::Random::Value() * SPIN));
        Obliterate();
    }
    StopFalling();
}

void Droppable::Obliterate() {
    if (m_states.size() >= 2) {
        if (Engine::GameObject* intact = m_states[0].Get()) intact->SetActive(false);
        if (Engine::GameObject* scattered = m_states[1].Get()) scattered->SetActive(true);
    }
    Engine::Collider* c = m_collider.Get();
    // Without a collider or pieces the body is left as it is, so after a first contact it stays
    // dynamic and tumbles as one.
    if (c == nullptr || m_pieces.empty()) return;
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(true);
    // Off before the pieces are pushed, so they don't run into the whole object's collider.
    c->SetEnabled(false);
    for (const auto& piece : m_pieces) {
        if (SmashablePiece* p = piece.Get()) p->AddForce();
    }
}
