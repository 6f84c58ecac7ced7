/*
 * Plays clips on a layered state machine and writes the sampled values to the animator's object
 * and its descendants. Play only records a pending state; Advance enters it, moves the layer's
 * clock, samples the pose, fires the events passed and then tries one transition. Enter resolves
 * track paths to targets, and Sample reuses those bindings on each step. Layers refer to states by
 * index, so a state may be replaced in its slot but the order of states must not change.
 * Parameters are stored as floats and shared by all layers.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationEventReceiver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Engine {
namespace {
constexpr const char* TAG = "Animator";

void Warn(const std::string& text) { Log::Write(LogSeverity::Warning, TAG, text); }

// Gives GetCurrentStateName something to return by reference when a layer has no state.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const { return Animator::StringToHash(name) == shortNameHash; }

// FNV-1a over the bytes, with unsigned wraparound; unsigned char keeps bytes above 127 from being
// sign-extended. State lookups compare only this hash, so two names with the same hash on one
// layer would count as one state.
int Animator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// ---- building ----

Animator::Layer& Animator::LayerAt(int layer) {
    // Layers are made on demand: with only layer 0 present, asking for layer 2 creates 1 and 2.
    // The resize may move the existing layers, so do not hold a Layer reference across this call.
    if (static_cast<int>(m_layers.size()) <= layer) m_layers.resize(static_cast<size_t>(layer) + 1);
    return m_layers[static_cast<size_t>(layer)];
}

// Both layer and hash must match, so the same name can stand for separate states on two layers.
int Animator::FindState(int layer, int hash) const {
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i].layer == layer && m_states[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

void Animator::AddState(std::string name, ClipRef clip, float speed, int layer) {
    layer = std::max(layer, 0);
    LayerAt(layer);
    const int hash = StringToHash(name);
    State state{std::move(name), hash, layer, std::move(clip), speed};
    // A name already on this layer is replaced in its slot, so indexes held by the layer and its
    // default state stay valid.
    if (const int existing = FindState(layer, hash); existing >= 0) {
        m_states[static_cast<size_t>(existing)] = std::move(state);
        Layer& l = m_layers[static_cast<size_t>(layer)];
        // The old bindings hold track indexes into the former clip, which the new one may not
        // have. A request already pending is left alone, since entering any state rebuilds the
        // bindings.
        if (l.current == existing && l.pending < 0) {  // restart it so the new clip's targets are bound
            l.pending = existing;
            l.pendingNormalized = 0.f;
        }
        return;
    }
    m_states.push_back(std::move(state));
}

void Animator::SetDefaultState(std::string_view name, int layer) {
    const int index = FindState(std::max(layer, 0), StringToHash(name));
    // An index is stored, so the state has to exist first. Advance uses it only while the layer
    // has no current state and no pending request; changing it later does not interrupt what
    // plays.
    if (index < 0) {
        Warn("SetDefaultState: no state '" + std::string(name) + "' on '" + this->name() + "'; add it first");
        return;
    }
    LayerAt(std::max(layer, 0)).defaultState = index;
}

void Animator::AddTransition(AnimatorTransition transition) {
    transition.layer = std::max(transition.layer, 0);
    LayerAt(transition.layer);
    // Any-state transitions are checked first; keep them ahead of the others.
    const TransitionHashes hashes{StringToHash(transition.from), StringToHash(transition.to)};
    if (transition.from.empty()) {
        // m_transitionHashes runs parallel to m_transitions, so both get the entry at the same
        // position. The hash goes in first because inserting into m_transitions invalidates
        // firstNamed. With any-state A and named B present, a new any-state C gives A, C, B.
        auto firstNamed = std::find_if(m_transitions.begin(), m_transitions.end(),
                                       [](const AnimatorTransition& t) { return !t.from.empty(); });
        m_transitionHashes.insert(m_transitionHashes.begin() + (firstNamed - m_transitions.begin()), hashes);
        m_transitions.insert(firstNamed, std::move(transition));
    } else {
        m_transitionHashes.push_back(hashes);
        m_transitions.push_back(std::move(transition));
    }
}

bool Animator::HasState(int layer, int stateNameHash) const { return FindState(layer, stateNameHash) >= 0; }

// Searches all layers, unlike the overload that takes one.
bool Animator::HasState(std::string_view name) const {
    const int hash = StringToHash(name);
    return std::any_of(m_states.begin(), m_states.end(), [hash](const State& s) { return s.hash == hash; });
}

// ---- playing ----

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // Checked here so that the warning can show the name; the hash overload can only print a
    // number. A name found only on a layer other than the one asked for passes this test and is
    // reported there.
    if (!HasState(stateName)) {
        Warn("Play: no state '" + std::string(stateName) + "' on '" + name() + "'");
        return;
    }
    Play(StringToHash(stateName), layer, normalizedTime);
}

// A negative layer requests the state on each layer that has it. Only the request is stored: a
// second Play before the next Advance replaces the first, and until then the queries still report
// the old state.
void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    bool found = false;
    for (int l = 0; l < layerCount(); ++l) {
        if (layer >= 0 && l != layer) continue;
        const int index = FindState(l, stateNameHash);
        if (index < 0) continue;
        Layer& target = m_layers[static_cast<size_t>(l)];
        target.pending = index;
        target.pendingNormalized = normalizedTime;
        found = true;
    }
    if (!found) Warn("Play: state hash " + std::to_string(stateNameHash) + " not on layer " + std::to_string(layer) +
                     " of '" + name() + "'");
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    // A layer out of range, or one that has not entered a state, answers the default info.
    if (layer < 0 || layer >= layerCount()) return info;
    const Layer& l = m_layers[static_cast<size_t>(layer)];
    if (l.current < 0) return info;
    const State& state = m_states[static_cast<size_t>(l.current)];
    info.shortNameHash = state.hash;
    info.speed = state.speed;
    info.length = state.clip ? state.clip->length() : 0.f;
    info.loop = state.clip && state.clip->loop();
    if (info.length > 0.f) {
        // The clock is neither wrapped nor clamped, so the whole part counts the loops played: 5 s
        // into a 2 s clip gives 2.5. A clip that does not loop also runs past 1.
        info.normalizedTime = static_cast<float>(l.time / info.length);
    } else {
        // A state without a clip or length counts as finished once stepped, so a transition with
        // an exit time of 1 can still leave it.
        info.normalizedTime = l.stepped ? 1.f : 0.f;
    }
    return info;
}

// The pointer is borrowed from the state; replacing that state with AddState can free the clip.
const AnimationClip* Animator::GetCurrentClip(int layer) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    const Layer& l = m_layers[static_cast<size_t>(layer)];
    return l.current >= 0 ? m_states[static_cast<size_t>(l.current)].clip.get() : nullptr;
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return EmptyName();
    const Layer& l = m_layers[static_cast<size_t>(layer)];
    return l.current >= 0 ? m_states[static_cast<size_t>(l.current)].name : EmptyName();
}

// ---- parameters ----

Animator::Parameter* Animator::FindParameter(std::string_view name) {
    // The pointer returned goes stale when a new parameter is added, as m_parameters may then
    // move.
    for (Parameter& p : m_parameters) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const Animator::Parameter* Animator::FindParameter(std::string_view name) const {
    for (const Parameter& p : m_parameters) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// One store serves all kinds: bools and triggers are 0 or 1, and integers become floats, exact up
// to 16777216. Writing an unknown name creates it; reading one gives 0 and creates nothing.
void Animator::SetParameter(std::string_view name, float value, bool trigger) {
    if (Parameter* p = FindParameter(name)) {
        p->value = value;
        // A name once used as a trigger remains one: after a later SetBool(true), a transition
        // that tests it still clears it.
        p->trigger = p->trigger || trigger;
    } else {
        m_parameters.push_back({std::string(name), value, trigger});
    }
}

void Animator::SetBool(std::string_view name, bool value) { SetParameter(name, value ? 1.f : 0.f); }
bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = FindParameter(name);
    return p != nullptr && p->value != 0.f;
}
void Animator::SetInteger(std::string_view name, int value) { SetParameter(name, static_cast<float>(value)); }
int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = FindParameter(name);
    return p != nullptr ? static_cast<int>(p->value) : 0;
}
void Animator::SetFloat(std::string_view name, float value) { SetParameter(name, value); }
float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = FindParameter(name);
    return p != nullptr ? p->value : 0.f;
}
void Animator::SetTrigger(std::string_view name) { SetParameter(name, 1.f, true); }
void Animator::ResetTrigger(std::string_view name) { SetParameter(name, 0.f, true); }

// ---- stepping ----

void Animator::Enter(int layerIndex, int stateIndex, float normalizedTime) {
    Layer& layer = m_layers[static_cast<size_t>(layerIndex)];
    const State& state = m_states[static_cast<size_t>(stateIndex)];
    layer.current = stateIndex;
    const float length = state.clip ? state.clip->length() : 0.f;
    // Turns a fraction of the clip into seconds: 0.5 of a 2 s clip starts at 1. Negative values
    // start at 0, and values above 1 are kept, so a looping clip can begin in a later loop.
    layer.time = static_cast<double>(std::max(normalizedTime, 0.f)) * length;
    // Makes the first step include events exactly at the start time. Without it an event at 0
    // would be missed, since other steps take only times after their start.
    layer.fresh = true;
    layer.stepped = false;
    layer.bindings.clear();
    if (!state.clip) return;
    const auto& tracks = state.clip->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Paths are resolved once per entry, so an object added or renamed later is not picked up
        // until the state is entered again. A track without a target is left out and the others
        // still play.
        Transform* target = tracks[i].path.empty() ? &transform() : transform().Find(tracks[i].path);
        if (target == nullptr) continue;
        // Tracks are grouped by target, so that x and y of one object share a binding and Sample
        // can write them together.
        auto same = std::find_if(layer.bindings.begin(), layer.bindings.end(),
                                 [target](const Binding& b) { return b.target.Get() == target; });
        if (same == layer.bindings.end()) {
            layer.bindings.push_back({WeakRef<Transform>(target), {}});
            same = layer.bindings.end() - 1;
        }
        same->tracks.push_back(static_cast<int>(i));
    }
}

namespace {

// Shortest way round in degrees, from 0 to 180: 350 and 10 are 340 apart, which gives 20.
float AngleBetween(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.f);
    return d > 180.f ? 360.f - d : d;
}

// A rotation read back as Euler angles is one of two triples: (x, y, z) or (180 − x, y + 180, z + 180). When
// a track sets some axes, the others must come from the triple that matches the animated values, or a
// turn past x = 90° is combined with the other triple's y and z and the object flips between two
// directions frame by frame. `readBack` is the current rotation's triple, `wanted` it with the animated
// axes (flagged in `animated`) replaced.
Vector3 KeepUnanimatedAxes(Vector3 readBack, Vector3 wanted, Vector3 animated) {
    // Say only x is animated, to 100, and the rotation reads back as (80, 180, 180). The other
    // triple is (100, 360, 360), at distance 0 against 20, so y and z come from it and the result
    // is (100, 360, 360), the same direction as (100, 0, 0).
    const Vector3 other{180.f - readBack.x, readBack.y + 180.f, readBack.z + 180.f};
    const auto distance = [&](Vector3 e) {
        return animated.x * AngleBetween(e.x, wanted.x) + animated.y * AngleBetween(e.y, wanted.y) +
               animated.z * AngleBetween(e.z, wanted.z);
    };
    const Vector3 base = distance(other) < distance(readBack) ? other : readBack;
    return {animated.x > 0.f ? wanted.x : base.x, animated.y > 0.f ? wanted.y : base.y,
            animated.z > 0.f ? wanted.z : base.z};
}

// The first live component of type T on `object`, remembered in `cache` (GetComponent's answer: a new
// component goes after the remembered one, and a destroyed one is looked up again).
template <class T>
T* CachedComponent(WeakRef<T>& cache, GameObject& object) {
    T* found = cache.Get();
    // A missing component is not remembered as missing, so one added during the state is found on
    // the next sample.
    if (found == nullptr || found->IsPendingDestroy()) {
        found = object.GetComponent<T>();
        cache = found;
    }
    return found;
}
}  // namespace

// Writes the current state's pose at the layer's clock. Position, rotation, scale and colour are
// gathered in local copies and written once per target, so axes without a track keep the value
// just read; alpha, fill and the active flag are written as their tracks are met. If two tracks
// drive the same channel, the later one wins.
void Animator::Sample(int layerIndex) {
    Layer& layer = m_layers[static_cast<size_t>(layerIndex)];
    const State& state = m_states[static_cast<size_t>(layer.current)];
    if (!state.clip) return;
    const ClipRef clip = state.clip;  // keeps the clip alive if a write below edits the states
    const float length = clip->length();
    float t = static_cast<float>(layer.time);
    // Only the sampling time is wrapped or held at the end; the layer's clock runs on. At 5 s a
    // looping 2 s clip is sampled at 1 and a non-looping one at 2.
    if (length > 0.f) t = clip->loop() ? static_cast<float>(std::fmod(layer.time, length)) : std::min(t, length);
    const auto& tracks = clip->tracks();

    for (Binding& binding : layer.bindings) {
        Transform* target = binding.target.Get();
        // The target may have gone or been marked for destruction since Enter bound it.
        if (target == nullptr || target->IsPendingDestroy()) continue;
        Vector3 position = target->localPosition();
        Vector3 euler;
        Vector3 scale = target->localScale();
        Color color;
        bool movePos = false, moveRot = false, moveScale = false, paint = false;
        bool haveEuler = false, haveColor = false;
        Vector3 animated;  // 1 for each Euler axis a track sets
        Graphic* graphic = nullptr;
        for (int index : binding.tracks) {
            const AnimationTrack& track = tracks[static_cast<size_t>(index)];
            const float v = track.curve.Evaluate(t);
            using P = AnimatedProperty;
            switch (track.property) {
                case P::LocalPositionX: position.x = v; movePos = true; break;
                case P::LocalPositionY: position.y = v; movePos = true; break;
                case P::LocalPositionZ: position.z = v; movePos = true; break;
                case P::LocalRotationX:
                case P::LocalRotationY:
                case P::LocalRotationZ:
                    // Read once per target: a second read would overwrite the axis an earlier
                    // track has just set.
                    if (!haveEuler) euler = target->localEulerAngles(), haveEuler = true;
                    (track.property == P::LocalRotationX ? euler.x : track.property == P::LocalRotationY ? euler.y : euler.z) = v;
                    (track.property == P::LocalRotationX ? animated.x : track.property == P::LocalRotationY ? animated.y : animated.z) = 1.f;
                    moveRot = true;
                    break;
                case P::LocalScaleX: scale.x = v; moveScale = true; break;
                case P::LocalScaleY: scale.y = v; moveScale = true; break;
                case P::LocalScaleZ: scale.z = v; moveScale = true; break;
                case P::Alpha:
                    if (CanvasGroup* group = CachedComponent(binding.group, target->gameObject())) group->SetAlpha(v);
                    break;
                case P::ColorR:
                case P::ColorG:
                case P::ColorB:
                case P::ColorA:
                    if (!haveColor) {
                        graphic = CachedComponent(binding.graphic, target->gameObject());
                        if (graphic != nullptr) color = graphic->color();
                        // Set even when there is no Graphic, so the remaining colour tracks do not
                        // search again. paint then stays false, which keeps the null pointer away
                        // from SetColor.
                        haveColor = true;
                    }
                    if (graphic == nullptr) break;
                    (track.property == P::ColorR ? color.r : track.property == P::ColorG ? color.g
                                                         : track.property == P::ColorB ? color.b : color.a) = v;
                    paint = true;
                    break;
                case P::FillAmount:
                    if (Image* image = CachedComponent(binding.image, target->gameObject())) image->SetFillAmount(v);
                    break;
                case P::Active:
                    target->gameObject().SetActive(v > 0.5f);
                    break;
            }
        }
        if (movePos) target->SetLocalPosition(position);
        // The rotation is read again because euler already has the animated axes replaced, and the
        // choice needs the untouched triple.
        if (moveRot) target->SetLocalEulerAngles(KeepUnanimatedAxes(target->localEulerAngles(), euler, animated));
        if (moveScale) target->SetLocalScale(scale);
        if (paint) graphic->SetColor(color);
    }
}

bool Animator::Fire(const AnimationEvent& event) {
    bool received = false;
    // Index loop: an operation may add components to this object.
    const auto& components = gameObject().components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i].get();
        if (component->IsPendingDestroy()) continue;
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(component);
        if (receiver == nullptr) continue;
        try {
            // The call stands left of the ||, so later receivers still get the event after one has
            // answered.
            received = receiver->InvokeAnimationEvent(event) || received;
        } catch (const std::exception& e) {
            // A throwing operation was still found, so the error is not followed by a warning
            // about a missing receiver.
            received = true;
            Log::Write(LogSeverity::Error, TAG, "event '" + event.functionName + "' threw: " + e.what());
        } catch (...) {
            received = true;
            Log::Write(LogSeverity::Error, TAG, "event '" + event.functionName + "' threw");
        }
    }
    if (!received) {
        Warn("event '" + event.functionName + "' has no receiver on '" + name() +
             "'; expose it with ExposeAnimationEvent on a component of that object");
    }
    return received;
}

// Fires the events passed between two clock times. The range excludes its start and includes its
// end, so an event on the boundary of two steps fires only in the first; inclusive adds the start
// for a state just entered. Answers false when an event made the animator unusable or marked it
// for destruction, which tells the caller to stop.
bool Animator::FireEvents(const ClipRef& clip, double from, double to, bool inclusive) {
    if (!clip || clip->events().empty()) return true;
    const double length = clip->length();
    // If Usable() was already false at the start, only a pending destroy ends the run.
    const bool startedUsable = Usable();
    const auto stillGoing = [&] { return !IsPendingDestroy() && (!startedUsable || Usable()); };
    const auto passed = [&](double at) { return (at > from || (inclusive && at == from)) && at <= to; };

    if (!clip->loop() || length <= 0.0) {
        // The clock runs on past the end, so the cap keeps events beyond a set length from firing.
        to = std::min(to, length);
        for (const AnimationEvent& event : clip->events()) {
            if (!passed(event.time)) continue;
            Fire(event);
            if (!stillGoing()) return false;
        }
        return true;
    }
    // Event times are shifted by whole loops. With a 1 s clip and an event at 0.2, a step from 0.9
    // to 2.3 covers loops 0 to 2 and fires at 1.2 and 2.2.
    int64_t firstLoop = static_cast<int64_t>(std::floor(from / length));
    const int64_t lastLoop = static_cast<int64_t>(std::floor(to / length));
    // Bounds the work of a very long step: only the last MAX_LOOPS_PER_STEP loops are walked and
    // events of earlier ones are dropped.
    firstLoop = std::max(firstLoop, lastLoop - (MAX_LOOPS_PER_STEP - 1));
    for (int64_t loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const AnimationEvent& event : clip->events()) {
            if (!passed(event.time + static_cast<double>(loop) * length)) continue;
            Fire(event);
            if (!stillGoing()) return false;
        }
    }
    return true;
}

// All conditions must hold, and an empty list holds. A parameter not yet set reads as 0, so IfNot
// passes for it.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& c : transition.conditions) {
        const Parameter* p = FindParameter(c.parameter);
        const float v = p != nullptr ? p->value : 0.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0.f; break;
            case AnimatorConditionMode::IfNot: ok = v == 0.f; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEquals: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes the first transition in list order that passes every test, so any-state ones go before
// named ones and, within each group, the one added earlier wins.
bool Animator::TakeTransition(int layerIndex) {
    const Layer& layer = m_layers[static_cast<size_t>(layerIndex)];
    const State& current = m_states[static_cast<size_t>(layer.current)];
    const float normalized = GetCurrentAnimatorStateInfo(layerIndex).normalizedTime;
    for (size_t i = 0; i < m_transitions.size(); ++i) {
        const AnimatorTransition& t = m_transitions[i];
        if (t.layer != layerIndex) continue;
        // Most transitions start from another state: rule those out before looking the destination up.
        if (!t.from.empty() && m_transitionHashes[i].from != current.hash) continue;
        const int destination = FindState(layerIndex, m_transitionHashes[i].to);
        // An unknown destination is passed over without a warning, so a transition may be added
        // before its state.
        if (destination < 0) continue;
        if (t.from.empty() && destination == layer.current && !t.canTransitionToSelf) continue;
        // Normalized time keeps growing over loops, so an exit time of 0.75 holds back only the
        // first loop; from then on it is met at any point.
        if (t.hasExitTime && normalized < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // Reached only when every test has passed, so a blocked transition leaves its trigger set
        // for a later step. Layers share the parameters: a trigger eaten on layer 0 is already 0
        // when layer 1 is tested.
        for (const AnimatorCondition& c : t.conditions) {
            // A transition eats the triggers it used; a plain bool set by code stays set.
            if (Parameter* p = FindParameter(c.parameter); p != nullptr && p->trigger) p->value = 0.f;
        }
        Enter(layerIndex, destination, t.offset);
        return true;
    }
    return false;
}

void Animator::Advance(float deltaTime) {
    // Negative values become 0, so the clock does not run backwards. A step of 0 still enters
    // states, samples and can take transitions.
    const float step = std::max(deltaTime, 0.f) * std::max(m_speed, 0.f);
    for (int l = 0; l < layerCount(); ++l) {
        Layer& layer = m_layers[static_cast<size_t>(l)];
        if (layer.pending >= 0) {
            const int pending = layer.pending;
            // Cleared before entering, so the request is used once and a Play called by an event
            // in this step waits for the next.
            layer.pending = -1;
            Enter(l, pending, layer.pendingNormalized);
        } else if (layer.current < 0 && layer.defaultState >= 0) {
            Enter(l, layer.defaultState, 0.f);
        }
        if (layer.current < 0) continue;

        // By value: writing the pose or running events may add states (reallocating m_states).
        const ClipRef clip = m_states[static_cast<size_t>(layer.current)].clip;
        const float stateSpeed = m_states[static_cast<size_t>(layer.current)].speed;
        const double from = layer.time;
        const bool inclusive = layer.fresh;
        layer.time += static_cast<double>(step) * std::max(stateSpeed, 0.f);
        layer.fresh = false;
        layer.stepped = true;
        const double to = layer.time;
        // The pose is written before the events, so operations see the object at the new time.
        // From here on only the index l is used, because an event may add layers and move
        // m_layers.
        Sample(l);
        // Leaves out the remaining layers and the callback as well, since the animator has just
        // been switched off or marked for destruction.
        if (!FireEvents(clip, from, to, inclusive)) return;
        // Shows the new state at its offset in this frame; its clock and events start with the
        // next Advance.
        if (TakeTransition(l)) Sample(l);
    }
    if (m_afterAnimate) {
        // Copied so that the callback can replace m_afterAnimate while it runs.
        const auto callback = m_afterAnimate;
        callback();
    }
}

void Animator::OnEnable() { s_enabled.push_back(this); }

// The others keep their order, which is the stepping order. The entry must go before the animator
// is freed, or the list would hold a dangling pointer.
void Animator::OnDisable() { s_enabled.erase(std::remove(s_enabled.begin(), s_enabled.end(), this), s_enabled.end()); }

}  // namespace Engine
