#pragma once
// Animator: plays AnimationClips through named states, with parameters and simple transitions.
//
// Rules (the animation slot of App::Frame calls Advance on every enabled animator):
//  - States are named per layer; each layer plays one state at a time. Play(name, layer,
//    normalizedTime) takes effect at the next animation step, not at once: until then
//    GetCurrentAnimatorStateInfo still reports the previous state. Without any Play, a layer starts in
//    its default state (SetDefaultState; none by default).
//  - One step: apply the pending Play (the state starts at normalizedTime × length) → advance the
//    state's time by deltaTime × animator speed × state speed → write the pose → fire the events passed
//    → take the first transition whose conditions hold (its destination's pose is written at once).
//  - normalizedTime = time / length and keeps growing past 1 for looping and non-looping states alike
//    (its integer part counts the loops); a non-looping clip holds its last pose. A clip of length 0
//    reports normalizedTime 1 from its first step: it finishes on the next frame.
//  - Events fire once each time the clip's time passes them, never twice for one pass however large
//    the step. The first step of a state includes its start time (an event at 0 fires when the state
//    starts). A looping clip fires its events once per loop passed, at most MAX_LOOPS_PER_STEP loops per
//    step. Firing stops for the step when an event switches this animator off or destroys its object.
//  - Bindings: each track's target is found by its path when the state starts (missing targets are
//    skipped). Channels not animated keep their values; animated ones are written every step, so a
//    playing animator overrides code that writes the same channel.
//  - Transitions: from a named state, or from any state (from empty; these are checked first). A
//    transition is taken when all its conditions hold and, with hasExitTime, once normalizedTime has
//    reached exitTime. Triggers used by a taken transition are consumed. Changes are instant (no blend).
//  - Parameters are created on first Set; reading an unknown one answers false / 0.
//  - While disabled, nothing advances and nothing is written; the state and its time are kept.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/animation/AnimationClip.h"

namespace Engine {

class CanvasGroup;
class Graphic;
class Image;
class Transform;

/// Which clock an animator follows.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// Snapshot of a layer's current state.
struct AnimatorStateInfo {
    int shortNameHash = 0;       ///< Animator::StringToHash of the state name (0 = no state).
    float normalizedTime = 0.f;  ///< Time / length (see the file comment).
    float length = 0.f;          ///< Clip length in seconds.
    float speed = 1.f;           ///< The state's own speed.
    bool loop = false;           ///< Whether the clip loops.
    /// True when the state is called `name`.
    bool IsName(std::string_view name) const;
};

/// How a condition compares its parameter.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEquals };

/// One test of a transition: If/IfNot for bools and triggers, the others against `threshold`.
struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;  ///< Comparison.
    std::string parameter;                                   ///< Parameter name.
    float threshold = 0.f;                                   ///< Compared value (ints compare exactly).
};

/// A state change (see the file comment).
struct AnimatorTransition {
    std::string from;                        ///< Source state; empty = any state.
    std::string to;                          ///< Destination state.
    std::vector<AnimatorCondition> conditions;  ///< All must hold.
    bool hasExitTime = false;                ///< Also wait for normalizedTime ≥ exitTime.
    float exitTime = 1.f;                    ///< Normalised time for hasExitTime.
    float offset = 0.f;                      ///< Normalised start time in the destination.
    bool canTransitionToSelf = false;        ///< Any-state transitions: may restart the current state.
    int layer = 0;                           ///< Layer of both states.
};

/// Plays clips on its object and descendants. Ownership: owned by its GameObject; shares its clips.
class Animator : public Component {
public:
    /// Event loops fired per step at most, so a huge step cannot flood a looping clip's events.
    static constexpr int MAX_LOOPS_PER_STEP = 8;

    /// Stable 32-bit hash of a state name (FNV-1a), the key of AnimatorStateInfo.shortNameHash.
    static int StringToHash(std::string_view name);

    // ---- building (usually in a template builder) ----
    /// Adds a state playing `clip` (may be null: an empty state of length 0). A name already used in
    /// the layer is replaced.
    void AddState(std::string name, ClipRef clip, float speed = 1.f, int layer = 0);
    /// The state a layer starts in when nothing was played (unknown names are ignored with a warning).
    void SetDefaultState(std::string_view name, int layer = 0);
    /// Adds a transition.
    void AddTransition(AnimatorTransition transition);
    /// True when `layer` has a state with that name hash.
    bool HasState(int layer, int stateNameHash) const;
    /// True when any layer has a state called `name`.
    bool HasState(std::string_view name) const;
    /// Number of layers (highest layer used + 1; at least 1).
    int layerCount() const { return static_cast<int>(m_layers.size()); }

    // ---- playing ----
    /// Starts `stateName` on `layer` from `normalizedTime` at the next step; layer −1 = every layer that
    /// has the state. Unknown states: warning, nothing changes.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.f);
    /// Play by name hash.
    void Play(int stateNameHash, int layer = 0, float normalizedTime = 0.f);
    /// The current state of `layer` (an empty info when none or out of range).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    /// The clip of the current state of `layer`, or nullptr.
    const AnimationClip* GetCurrentClip(int layer = 0) const;
    /// Name of the current state of `layer`, or "".
    const std::string& GetCurrentStateName(int layer = 0) const;

    /// Playback speed multiplier of the whole animator (default 1; negative counts as 0).
    float speed() const { return m_speed; }
    /// Sets the speed.
    void SetSpeed(float speed) { m_speed = speed; }
    /// Which clock drives the animator (default Normal = scaled game time).
    AnimatorUpdateMode updateMode() const { return m_updateMode; }
    /// Sets the clock.
    void SetUpdateMode(AnimatorUpdateMode mode) { m_updateMode = mode; }

    // ---- parameters ----
    /// Sets a bool parameter.
    void SetBool(std::string_view name, bool value);
    /// A bool parameter (false when unknown).
    bool GetBool(std::string_view name) const;
    /// Sets an int parameter.
    void SetInteger(std::string_view name, int value);
    /// An int parameter (0 when unknown).
    int GetInteger(std::string_view name) const;
    /// Sets a float parameter.
    void SetFloat(std::string_view name, float value);
    /// A float parameter (0 when unknown).
    float GetFloat(std::string_view name) const;
    /// Sets a trigger (stays set until a transition consumes it or ResetTrigger).
    void SetTrigger(std::string_view name);
    /// Clears a trigger.
    void ResetTrigger(std::string_view name);

    // ---- stepping ----
    /// One animation step of `deltaTime` seconds (see the file comment). The animation slot calls it;
    /// components may call it to show a pose at once (it runs even while disabled).
    void Advance(float deltaTime);
    /// Called at the end of every step, after the pose was written (the kit's UI animator turns the
    /// pose into an offset there). One callback; setting another replaces it.
    void SetAfterAnimateCallback(std::function<void()> callback) { m_afterAnimate = std::move(callback); }

    /// Animators enabled on active objects, in the order they were enabled (the animation system).
    static const std::vector<Animator*>& enabledAnimators() { return s_enabled; }
    /// Registers with the animation system.
    void OnEnable() override;
    /// Unregisters.
    void OnDisable() override;

private:
    struct State {
        std::string name;
        int hash;
        int layer;
        ClipRef clip;
        float speed;
    };
    struct Binding {  // one target object and the tracks that drive it
        WeakRef<Transform> target;
        std::vector<int> tracks;
        // The target's components that tracks write, found at first use (a lookup is a type test per
        // component of the object, every frame otherwise).
        WeakRef<Graphic> graphic{};
        WeakRef<CanvasGroup> group{};
        WeakRef<Image> image{};
    };
    struct Layer {
        int current = -1;
        int pending = -1;
        int defaultState = -1;
        float pendingNormalized = 0.f;
        double time = 0.0;
        bool fresh = false;    // entered, start time not yet passed by a step
        bool stepped = false;  // advanced at least once since entering
        std::vector<Binding> bindings;
    };
    struct Parameter {
        std::string name;
        float value = 0.f;     // bools and triggers as 0/1, ints exactly representable
        bool trigger = false;  // consumed by the transition that uses it
    };

    int FindState(int layer, int hash) const;
    Layer& LayerAt(int layer);
    void Enter(int layerIndex, int stateIndex, float normalizedTime);
    void Sample(int layerIndex);
    bool FireEvents(const ClipRef& clip, double from, double to, bool inclusive);
    bool Fire(const AnimationEvent& event);
    bool TakeTransition(int layerIndex);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    Parameter* FindParameter(std::string_view name);
    const Parameter* FindParameter(std::string_view name) const;
    void SetParameter(std::string_view name, float value, bool trigger = false);
    bool Usable() const { return isActiveAndEnabled() && !IsPendingDestroy(); }

    static inline std::vector<Animator*> s_enabled;

    std::vector<State> m_states;
    std::vector<Layer> m_layers{1};
    std::vector<AnimatorTransition> m_transitions;
    struct TransitionHashes {  // the names' hashes, so a frame's transition check hashes no strings
        int from;
        int to;
    };
    std::vector<TransitionHashes> m_transitionHashes;  // parallel to m_transitions
    std::vector<Parameter> m_parameters;
    std::function<void()> m_afterAnimate;
    float m_speed = 1.f;
    AnimatorUpdateMode m_updateMode = AnimatorUpdateMode::Normal;
};

}  // namespace Engine
