/*
 * Drives the falling figure from idle pose to ragdoll and back. A game start plays the drop clip
 * and a finisher press plays the elbow clip; both lead to DropCharacter, which sets m_started and
 * announces the drop. A contact after that swaps the figure for a ragdoll and sets m_holdBody,
 * which the next Update turns into a kinematic body. A restart puts the body back at m_startPos
 * and removes the ragdoll. The animator, figure, body and ragdoll can be gone at any time, so they
 * are checked before use.
 */
#include "gameplay/Character.h"

#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"

// The suffix is size plus one, so size 2 gives Idle_3; 0, negative and larger sizes fall to the
// plain names.
Character::AnimationSet Character::AnimationsForSize(int size) {
    switch (size) {
        case 1: return {"Idle_2", "Dropanim_2", "Elbow_2"};
        case 2: return {"Idle_3", "Dropanim_3", "Elbow_3"};
        case 3: return {"Idle_4", "Dropanim_4", "Elbow_4"};
        default: return {"Idle", "Dropanim", "Elbow"};
    }
}

Character::Character() { ExposeAnimationEvent(DROP_EVENT, [this] { DropCharacter(); }); }

void Character::SetParts(ZDCore::UIAnimator* animator, Engine::Rigidbody* body, Engine::GameObject* skinnedMesh,
                         std::string ragdollTemplate) {
    m_animator = animator;
    m_figureBody = body;
    m_skinnedMesh = skinnedMesh;
    m_ragdollTemplate = std::move(ragdollTemplate);
}

// Looked up anew for each clip, so a changed droppable size counts from the next clip played; with
// no record the size is taken as 0.
Character::AnimationSet Character::CurrentAnimations() const {
    const auto record = ObjectManager::Instance()->GetDroppableData();
    return AnimationsForSize(record ? record->size : 0);
}

void Character::Awake() {
    Droppable::Awake();
    GameplayEvents::FinisherPressed.Subscribe(this, [this] { OnFinisherPressed(); });
    GameplayEvents::RestartedGame.Subscribe(this, [this] { OnRestartedGame(); });
    GameplayEvents::CameraLerpedUp.Subscribe(this, [this] {
        if (Engine::Rigidbody* b = body()) m_startPos = b->position();
    });
    GameplayEvents::DroppableUpgraded.Subscribe(this, [this] { PlayIdle(); });
}

void Character::Start() {
    m_dropSpeed = CHARACTER_DROP_SPEED;
    // SetBody comes first so that body() below yields the figure's body and m_startPos is taken
    // from it.
    if (Engine::Rigidbody* figure = m_figureBody.Get()) SetBody(figure);
    // Until the camera reports the crane top, the start position is where the character was placed.
    if (Engine::Rigidbody* b = body()) m_startPos = b->position();
    PlayIdle();
}

void Character::OnDestroy() {
    Droppable::OnDestroy();
    // The ragdoll is a root object of its own; it goes with the character it stands in for, so replaced
    // characters leave no ragdolls behind.
    if (Engine::GameObject* ragdoll = m_ragDoll.Get()) Engine::Destroy(ragdoll);
    // The handlers capture this, so a subscription left behind would call into a destroyed
    // character.
    GameplayEvents::FinisherPressed.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
    GameplayEvents::CameraLerpedUp.Unsubscribe(this);
    GameplayEvents::DroppableUpgraded.Unsubscribe(this);
}

void Character::PlayIdle() {
    if (ZDCore::UIAnimator* animator = m_animator.Get()) animator->PlayAnimation(CurrentAnimations().idle);
}

void Character::ShowFigure(bool visible) {
    if (Engine::GameObject* figure = m_skinnedMesh.Get()) figure->SetActive(visible);
}

void Character::OnGameStarted() {
    if (ZDCore::UIAnimator* animator = m_animator.Get()) animator->PlayAnimation(CurrentAnimations().drop);
}

void Character::OnFinisherPressed() {
    if (ZDCore::UIAnimator* animator = m_animator.Get()) {
        // The release waits for the clip's completion callback, so without an animator a finisher
        // press drops nothing.
        animator->PlayAnimation(CurrentAnimations().elbow, [this] { DropCharacter(); });
    }
}

void Character::DropCharacter() {
    m_started = true;
    if (Engine::Rigidbody* b = body()) GameplayEvents::SendDropableCreatedEvent(&b->gameObject());
    // The player has to be off before SendGameStartedEvent, as that event leads back to
    // OnGameStarted, which would start the drop clip again.
    if (ZDCore::UIAnimator* animator = m_animator.Get()) animator->SetEnabled(false);
    GameSounds::PlayOneShot(GameSounds::Role("DropWhisle"), 1.f, GameSounds::CHANNEL_WHISTLE, 1.f);
    GameplayEvents::SendGameStartedEvent();
}

void Character::OnCollisionEnter(const Engine::Collision& collision) {
    Engine::Rigidbody* b = body();
    // A contact before the release, when m_started is false, or with a body that is not kinematic
    // skips the swap and goes straight to the base steps.
    if (b != nullptr && b->isKinematic() && m_started) {
        ShowFigure(false);
        if (Engine::Collider* c = collider()) c->SetEnabled(false);
        if (Engine::GameObject* old = m_ragDoll.Get()) Engine::Destroy(old);
        m_ragDoll = Engine::Instantiate(Engine::Resources::Load(m_ragdollTemplate), b->position(), b->rotation());
        m_holdBody = true;
    }
    Droppable::OnCollisionEnter(collision);
}

void Character::Update() {
    // The ragdoll stands in for the figure now. The figure's body, hidden and without its collider, touches
    // nothing: left loose it would fall for ever, solved every step, until the restart. Once this frame's
    // contacts are all delivered it is held where it landed; the action replay and the restart move it on.
    if (m_holdBody) {
        // Cleared first, so one swap holds the body once.
        m_holdBody = false;
        if (Engine::Rigidbody* b = body()) b->SetIsKinematic(true);
    }
    Droppable::Update();
}

void Character::SetStarted() {
    Droppable::SetStarted();
    // With no ragdoll to remove, this override leaves the figure and its collider as they are.
    if (Engine::GameObject* ragdoll = m_ragDoll.Get()) {
        Engine::Destroy(ragdoll);
        m_ragDoll.Reset();
        ShowFigure(true);
        if (Engine::Collider* c = collider()) c->SetEnabled(true);
    }
}

void Character::OnRestartedGame() {
    ShowFigure(true);
    if (Engine::Collider* c = collider()) c->SetEnabled(true);
    // Switched on again before PlayIdle below, because DropCharacter turned the player off.
    if (ZDCore::UIAnimator* animator = m_animator.Get()) animator->SetEnabled(true);
    if (Engine::Rigidbody* b = body()) {
        b->SetIsKinematic(true);
        b->SetPosition(m_startPos);
        b->SetVelocity(Engine::Vector3::Zero());
        b->SetAngularVelocity(Engine::Vector3::Zero());
    }
    m_velocity = Engine::Vector3::Zero();
    m_dropSpeed = CHARACTER_DROP_SPEED;
    PlayIdle();
    SetStarted();
    StopFalling();
}
