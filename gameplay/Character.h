#pragma once
// Character: the droppable the game uses — an animated figure on top of the crane that jumps (or elbow-drops)
// and falls, and turns into a ragdoll on impact.
//
//  - GameStarted: plays the drop animation of its size; the clip's release point calls DropCharacter (an
//    animation event). FinisherPressed: plays the elbow drop and releases when it finishes.
//  - DropCharacter: falls; raises DropableCreated with its body's object; switches the animation player off;
//    whistles; raises GameStarted (the second of a normal drop, the only one of a finisher drop). With the
//    player off, that second GameStarted plays no animation.
//  - First contact while falling: the figure is hidden, its collider switched off and the ragdoll template
//    created at the body; then the plain droppable's contact steps. At the next update (every contact of the
//    step delivered) the body, which now touches nothing, is held still where it landed (kinematic).
//  - RestartedGame: back on the crane at the start position recorded at CameraLerpedUp, waiting, idle.
//  - ActionReplayFinished: the character stays. Destroyed (replaced by the game manager): its ragdoll goes too.
// Animation names by the current droppable record's size: 0 "Idle"/"Dropanim"/"Elbow", 1 "Idle_2"/...,
// 2 "_3", 3 "_4" (other sizes as 0). Main thread.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/animation/AnimationEventReceiver.h"
#include "gameplay/Droppable.h"

namespace ZDCore {
class UIAnimator;
}

/// The falling character. Ownership: owned by its object; refers to its player, body and figure weakly;
/// the ragdoll it spawns is a root object it refers to weakly (destroyed on the next start).
class Character : public Droppable, public Engine::AnimationEventReceiver {
public:
    /// Acceleration term of a character.
    static constexpr float CHARACTER_DROP_SPEED = -5.f;
    /// Name of the release operation clips call.
    static constexpr const char* DROP_EVENT = "DropCharacter";

    /// The animation names of one size.
    struct AnimationSet {
        std::string idle;  ///< "Idle", "Idle_2", ...
        std::string drop;  ///< "Dropanim", "Dropanim_2", ...
        std::string elbow; ///< "Elbow", "Elbow_2", ...
    };
    /// The names for `size` (0 and unknown sizes: the plain names).
    static AnimationSet AnimationsForSize(int size);

    /// Exposes DropCharacter to the animation clips.
    Character();

    /// The parts set in the template: the animation player, the figure's physics body, the visible figure
    /// and the ragdoll's resource path.
    void SetParts(ZDCore::UIAnimator* animator, Engine::Rigidbody* body, Engine::GameObject* skinnedMesh,
                  std::string ragdollTemplate);
    /// The release (see the file comment).
    void DropCharacter();
    /// The ragdoll spawned by the last impact, or nullptr.
    Engine::GameObject* GetRagdoll() const { return m_ragDoll.Get(); }
    /// The start position recorded at CameraLerpedUp (the body's position at the first frame until then).
    Engine::Vector3 GetStartPosition() const { return m_startPos; }
    /// The animation names of the current droppable record.
    AnimationSet CurrentAnimations() const;

    /// The plain droppable's steps, then the character's subscriptions.
    void Awake() override;
    /// Character acceleration, the figure's body as the moved body, idle animation.
    void Start() override;
    /// Ends the subscriptions; the ragdoll goes too.
    void OnDestroy() override;
    /// The ragdoll swap, then the plain droppable's contact steps.
    void OnCollisionEnter(const Engine::Collision& collision) override;
    /// The plain droppable's steps; an earlier ragdoll goes and the figure comes back.
    void SetStarted() override;
    /// Holds the body after a ragdoll swap, then the plain droppable's fall.
    void Update() override;

protected:
    /// Plays the drop animation (no sound, no fall yet).
    void OnGameStarted() override;
    /// The character stays after the replay.
    void OnActionReplayFinished() override {}

private:
    void OnFinisherPressed();
    void OnRestartedGame();
    void PlayIdle();
    void ShowFigure(bool visible);

    Engine::WeakRef<ZDCore::UIAnimator> m_animator;
    Engine::WeakRef<Engine::Rigidbody> m_figureBody;
    Engine::WeakRef<Engine::GameObject> m_skinnedMesh;
    std::string m_ragdollTemplate;
    Engine::WeakRef<Engine::GameObject> m_ragDoll;
    Engine::Vector3 m_startPos;
    bool m_holdBody = false;  // a ragdoll took the figure's place: hold the body at the next update
};
