/*
 * Plays named states on an engine animator and reports when they end. PlayAnimation records the
 * requested state as incoming; Update makes it active once the animator has really entered it,
 * then watches for its end and fires the finished callback. AfterAnimate runs after each animation
 * step and shifts the animated position to where the object stood at play time. Enabling and
 * disabling save and resume the clip time. States are referred to by their index in the state
 * list, with -1 for none.
 */
#include "core/ui/UIAnimator.h"

#include <exception>

#include "core/Debugger.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"

namespace ZDCore {

int UIAnimState::GetHash() {
    // The value -1 marks a hash not yet computed, so the name is hashed on first use and the
    // result is kept.
    if (animationNameHash == -1) animationNameHash = Engine::Animator::StringToHash(animationName);
    return animationNameHash;
}

UIAnimator::UIAnimator() {
    // Lets a clip report its own end through an animation event, ahead of the check in Update.
    ExposeAnimationEvent("AnimationFinished", [this] { AnimationFinished(); });
}

UIAnimator::UIAnimator(const std::vector<std::string>& stateNames) : UIAnimator() {
    for (const std::string& name : stateNames) AddState(name);
}

void UIAnimator::Awake() {
    // Keeps an animator already given through SetAnimator.
    if (!m_animator.Get()) AttachTo(GetComponent<Engine::Animator>());
}

void UIAnimator::SetAnimator(Engine::Animator* animator) {
    // The old animator's hook captures this player, so it is released before moving on; otherwise
    // the old one would keep calling AfterAnimate here.
    if (Engine::Animator* old = m_animator.Get(); old != nullptr && old != animator) old->SetAfterAnimateCallback({});
    AttachTo(animator);
}

void UIAnimator::AttachTo(Engine::Animator* animator) {
    m_animator = animator;
    // The engine animator has one after-step hook; the player that drives it owns that hook.
    if (animator != nullptr) animator->SetAfterAnimateCallback([this] { AfterAnimate(); });
}

Engine::Animator* UIAnimator::GetAnimator() const { return m_animator.Get(); }

int UIAnimator::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < m_animStates.size(); ++i)
        if (m_animStates[i].animationName == name) return static_cast<int>(i);
    return -1;
}

bool UIAnimator::HasAnimationStateWithName(std::string_view name) const { return FindState(name) >= 0; }

void UIAnimator::AddState(const std::string& name) {
    UIAnimState state;
    state.animationName = name;
    AddState(std::move(state));
}

void UIAnimator::AddState(UIAnimState state) {
    // The first state with a name wins; a duplicate is dropped along with its position flags.
    if (HasAnimationStateWithName(state.animationName)) return;
    m_animStates.push_back(std::move(state));
}

void UIAnimator::ChangeAnimaState(int index, const std::string& name) {
    if (index < 0 || index >= static_cast<int>(m_animStates.size())) {
        Debugger::Error("UIAnimator::ChangeAnimaState: no state at index " + std::to_string(index) + " on '" +
                            gameObject().name() + "'",
                        Subsystem::UI);
        return;
    }
    m_animStates[static_cast<std::size_t>(index)].animationName = name;
    // Forces GetHash to hash the new name; the stored hash would still select the old state.
    m_animStates[static_cast<std::size_t>(index)].animationNameHash = -1;
}

bool UIAnimator::PlayAnimation(const std::string& animationName, Callback onFinished, float startTime,
                               bool checkIsPlayingFirst) {
    Engine::Animator* animator = m_animator.Get();
    // All refusals come before any field changes, so a false result leaves the running animation
    // and its callback untouched, and the new callback will not be called.
    if (animator == nullptr || !animator->enabled()) return false;
    if (checkIsPlayingFirst && animator->GetCurrentStateName(0) == animationName) return false;
    if (!gameObject().activeInHierarchy()) return false;
    const int index = FindState(animationName);
    if (index < 0) return false;

    UIAnimState& state = m_animStates[static_cast<std::size_t>(index)];
    m_incomingUIAnimState = index;
    // Replaces a callback still waiting from an earlier play, which is then dropped without being
    // called.
    m_animFinishedCallback = std::move(onFinished);
    m_activeAnimHasFinished = false;
    m_steppedSincePlay = false;
    // Captured before the clip moves the object; AfterAnimate uses it as the origin for the whole
    // play.
    m_startPosition = animator->transform().localPosition();
    m_isRelativePosition = state.isPositionRelative;
    m_isOverrideFirstPosition = state.overrideFirstPosition;
    m_animStarted = true;
    animator->Play(state.GetHash(), 0, startTime);
    return true;
}

std::string UIAnimator::GetCurrentAnim() const {
    if (m_activeUIAnimState < 0) return {};
    return m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].animationName;
}

void UIAnimator::Update() {
    Engine::Animator* animator = m_animator.Get();
    if (animator == nullptr) return;
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    if (m_incomingUIAnimState >= 0) {
        // Play takes effect at the next animation step; until then the animator still reports the
        // previous state (which may be this same state, finished).
        UIAnimState& incoming = m_animStates[static_cast<std::size_t>(m_incomingUIAnimState)];
        // Both conditions are needed: when the same state is replayed the hash matches at once,
        // and the old finished time would end the new play immediately.
        if (!m_steppedSincePlay || info.shortNameHash != incoming.GetHash()) return;
        m_activeUIAnimState = m_incomingUIAnimState;
        m_incomingUIAnimState = -1;
    }
    if (m_activeUIAnimState < 0 || m_activeAnimHasFinished) return;
    UIAnimState& active = m_animStates[static_cast<std::size_t>(m_activeUIAnimState)];
    // A state with no length, a switch to another state, or one full pass counts as the end. A
    // normalized time of 0.98 keeps going, 1.02 finishes; a looping clip therefore reports after
    // its first pass.
    const bool finished = info.length <= 0.f || info.shortNameHash != active.GetHash() || info.normalizedTime >= 1.f;
    m_currentClipTime = info.normalizedTime;
    if (!finished) return;
    // Set before the callback runs, because the callback may call PlayAnimation, which resets it
    // to false for the new play.
    m_activeAnimHasFinished = true;
    InvokeFinished();
}

void UIAnimator::AnimationFinished() { InvokeFinished(); }

void UIAnimator::InvokeFinished() {
    // Emptied before the call, so an animation event followed by the check in Update fires it
    // once, and a callback that starts another animation can store a new one without it being
    // wiped.
    Callback callback = std::move(m_animFinishedCallback);
    m_animFinishedCallback = nullptr;
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& ex) {
        Debugger::Error(std::string("UIAnimator: the finished callback threw: ") + ex.what(), Subsystem::UI);
    } catch (...) {
        Debugger::Error("UIAnimator: the finished callback threw", Subsystem::UI);
    }
}

namespace {

float& Axis(Engine::Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

const Engine::AnimationTrack* PositionTrack(const Engine::AnimationClip& clip, int axis) {
    static constexpr Engine::AnimatedProperty AXES[3] = {Engine::AnimatedProperty::LocalPositionX,
                                                         Engine::AnimatedProperty::LocalPositionY,
                                                         Engine::AnimatedProperty::LocalPositionZ};
    // An empty path means the animator's own object; tracks for child objects are ignored.
    for (const Engine::AnimationTrack& track : clip.tracks())
        if (track.path.empty() && track.property == AXES[axis]) return &track;
    return nullptr;
}

}  // namespace

void UIAnimator::AfterAnimate() {
    m_steppedSincePlay = true;
    if (!m_isRelativePosition && !m_isOverrideFirstPosition) return;
    Engine::Animator* animator = m_animator.Get();
    // Prefers the incoming state, since the first step after a play happens before Update has made
    // it active.
    const int played = m_incomingUIAnimState >= 0 ? m_incomingUIAnimState : m_activeUIAnimState;
    if (animator == nullptr || played < 0) return;
    // Only the state this player started gets the position treatment.
    if (animator->GetCurrentAnimatorStateInfo(0).shortNameHash !=
        m_animStates[static_cast<std::size_t>(played)].GetHash())
        return;
    const Engine::AnimationClip* clip = animator->GetCurrentClip(0);
    if (clip == nullptr) return;
    // Clip tracks on path "" drive the animator's own object; that is the object that moves.
    Engine::Transform& target = animator->transform();
    Engine::Vector3 position = target.localPosition();
    Engine::Vector3 start = m_startPosition;
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        const Engine::AnimationTrack* track = PositionTrack(*clip, axis);
        // Without a track the clip does not rewrite this axis, so adding the start again at each
        // step would make the object drift.
        if (track == nullptr) continue;
        float& value = Axis(position, axis);
        // Relative mode adds the clip value to the start: start 100 and clip 20 give 120. Override
        // mode adds only the movement since the clip's first key time: start 100, clip 50 at time
        // 0 and 70 now also give 120. Relative wins when both flags are set.
        if (m_isRelativePosition)
            value = Axis(start, axis) + value;
        else
            value = Axis(start, axis) + (value - track->curve.Evaluate(0.f));
        changed = true;
    }
    if (changed) target.SetLocalPosition(position);
}

void UIAnimator::OnEnable() {
    Engine::Animator* animator = m_animator.Get();
    if (animator == nullptr) return;
    if (m_turnOnAnimatorOnEnable) animator->SetEnabled(true);
    // Resumes at the saved time, but not while a newly requested state is still waiting to begin,
    // which this would replace.
    if (m_continueAnimationOnEnable && m_animStarted && m_activeUIAnimState >= 0 && m_incomingUIAnimState < 0)
        animator->Play(m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].GetHash(), 0, m_currentClipTime);
}

void UIAnimator::Start() {
    if (!m_useFirstFrameHack) return;
    // Steps the animator once by a fixed amount, apart from its regular updates.
    if (Engine::Animator* animator = m_animator.Get()) animator->Advance(FIRST_FRAME_STEP);
}

void UIAnimator::OnDisable() {
    Engine::Animator* animator = m_animator.Get();
    if (animator == nullptr) return;
    if (m_activeUIAnimState >= 0) {
        const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        // Saves the time only while the animator is still in the active state; another state's
        // time would resume this one at the wrong point.
        if (info.shortNameHash == m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].GetHash())
            m_currentClipTime = info.normalizedTime;
    }
    animator->SetEnabled(false);
}

void UIAnimator::OnDestroy() {
    // The hook captures this player, so it must be cleared before the player goes away while the
    // animator may live on.
    if (Engine::Animator* animator = m_animator.Get()) animator->SetAfterAnimateCallback({});
    m_animFinishedCallback = nullptr;
}

void UIAnimator::SetAnimatorSpeed(float speed) {
    if (Engine::Animator* animator = m_animator.Get()) animator->SetSpeed(speed);
}

void UIAnimator::StopAnimator() {
    // While the animator is off PlayAnimation returns false; OnEnable switches it back on if so
    // configured.
    if (Engine::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

}  // namespace ZDCore
