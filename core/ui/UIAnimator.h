#pragma once
// UIAnimator: the kit's named-animation player. It plays a listed state of the engine Animator and
// calls one "finished" callback when that state is over; the game's UI is sequenced by these callbacks
// (a screen's intro finishes → the next element animates in, a popup's "Outro" finishes → it closes).
//
//   uiAnimator->PlayAnimation("Intro", [this] { ShowButtons(); });
//
// Rules:
//  - PlayAnimation does nothing (answers false, and its callback is never invoked) when the engine
//    animator is missing or disabled, when checkIsPlayingFirst is set and the animator's current state
//    already has that name, when this object is not active, or when no listed state has that name.
//    Otherwise the state becomes "incoming", `onFinished` replaces any earlier callback (which is then
//    never invoked), the local position of the animator's object is recorded and the state starts on layer 0 at
//    `startTime` (normalised time).
//  - Every frame (Update): an incoming state becomes active once an animation step has run since the
//    call and the animator reports that state. The active state counts as finished when its clip has
//    length 0, when the animator has moved to another state, or when the normalised time has reached 1
//    (a looping state finishes after its first loop). The callback is then taken and invoked once.
//    A state started in frame N is reported from the animation step of frame N, so a zero-length clip
//    finishes in frame N+1's Update.
//  - After each animation step: a state marked isPositionRelative moves the object by the animated
//    offset from the recorded local position; one marked overrideFirstPosition starts from the recorded
//    position (the animated change from the clip's first key is added to it). Only the position axes the
//    clip animates on this object are touched.
//  - Switched on: the animator is enabled again (m_turnOnAnimatorOnEnable) and the active state restarts
//    at its last clip time (m_continueAnimationOnEnable). Switched off: the animator is disabled.
//  - Once before its first frame, with m_useFirstFrameHack, the animator is stepped by 0.02 s so the
//    first drawn frame already shows the animated pose.
//  - Animation clips may call "AnimationFinished" on this object to finish early.
// Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/animation/AnimationEventReceiver.h"

namespace Engine {
class Animator;
}

namespace ZDCore {

/// One state the UI animator may play, and how it treats the object's position.
struct UIAnimState {
    std::string animationName;           ///< Name of the engine animator's state.
    bool isPositionRelative = false;     ///< Animated positions are offsets from the position at play time.
    bool overrideFirstPosition = false;  ///< The animation starts from the position at play time.
    int animationNameHash = -1;          ///< Hash of the name, computed on first use (−1 until then).

    /// The state's name hash (Engine::Animator::StringToHash), computed and kept on first use.
    int GetHash();
};

/// The named-animation player (see the file comment). Ownership: owned by its GameObject; refers to the
/// engine animator weakly (usually on the same object) and owns the pending finished callback.
class UIAnimator : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    /// The finished callback.
    using Callback = std::function<void()>;

    /// A player with no states; exposes "AnimationFinished" to clips.
    UIAnimator();
    /// A player listing the given states (plain names, no position flags).
    explicit UIAnimator(const std::vector<std::string>& stateNames);

    /// Plays the listed state `animationName` (see the file comment). Answers true when it started.
    bool PlayAnimation(const std::string& animationName, Callback onFinished = {}, float startTime = 0.f,
                       bool checkIsPlayingFirst = false);
    /// Name of the active state, or "" (none played yet).
    std::string GetCurrentAnim() const;
    /// True when a listed state has that name.
    bool HasAnimationStateWithName(std::string_view name) const;
    /// Lists a state called `name` unless one of that name is listed.
    void AddState(const std::string& name);
    /// Lists `state` unless one of that name is listed.
    void AddState(UIAnimState state);
    /// Renames the listed state at `index` (out of range: logged, nothing changes).
    void ChangeAnimaState(int index, const std::string& name);
    /// Uses `animator` (may be on another object). Until set, the Animator on this object is taken.
    void SetAnimator(Engine::Animator* animator);
    /// The engine animator, or nullptr.
    Engine::Animator* GetAnimator() const;
    /// The listed states.
    const std::vector<UIAnimState>& GetAnimationList() const { return m_animStates; }
    /// Invokes and clears the finished callback at once (clips call it to finish early).
    void AnimationFinished();
    /// Sets the engine animator's speed.
    void SetAnimatorSpeed(float speed);
    /// Stops the engine animator (disables it; PlayAnimation then does nothing until it is enabled).
    void StopAnimator();
    /// True when no played state is still running (also before the first play).
    bool HasActiveAnimFinished() const { return m_activeAnimHasFinished; }

    /// Steps the animator by 0.02 s before the first frame (so the first frame shows the pose).
    void SetUseFirstFrameHack(bool value) { m_useFirstFrameHack = value; }
    /// Restart the active state at its last time when switched on again (default true).
    void SetContinueAnimationOnEnable(bool value) { m_continueAnimationOnEnable = value; }
    /// Enable the engine animator when switched on (default true).
    void SetTurnOnAnimatorOnEnable(bool value) { m_turnOnAnimatorOnEnable = value; }

    /// Takes the Animator on this object when none was set.
    void Awake() override;
    /// Re-enables the animator and continues the active state (see the file comment).
    void OnEnable() override;
    /// The first-frame step (m_useFirstFrameHack).
    void Start() override;
    /// Activates the incoming state and runs the finished test.
    void Update() override;
    /// Records the clip time and disables the animator.
    void OnDisable() override;
    /// Detaches from the animator's after-step hook.
    void OnDestroy() override;

    /// Seconds the first-frame step advances the animator.
    static constexpr float FIRST_FRAME_STEP = 0.02f;

private:
    void AttachTo(Engine::Animator* animator);
    void AfterAnimate();
    int FindState(std::string_view name) const;
    void InvokeFinished();

    std::vector<UIAnimState> m_animStates;
    Engine::WeakRef<Engine::Animator> m_animator;
    bool m_useFirstFrameHack = false;
    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;
    Engine::Vector3 m_startPosition;
    bool m_animStarted = false;
    Callback m_animFinishedCallback;
    int m_activeUIAnimState = -1;    // index into m_animStates
    int m_incomingUIAnimState = -1;  // index into m_animStates
    bool m_activeAnimHasFinished = true;
    float m_currentClipTime = 0.f;  // normalised
    bool m_isOverrideFirstPosition = false;
    bool m_isRelativePosition = false;
    bool m_steppedSincePlay = false;
};

}  // namespace ZDCore
