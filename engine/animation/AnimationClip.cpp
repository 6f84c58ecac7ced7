/*
 * Fills a clip and answers for its extent and channels. Tracks stay in the order added, events are
 * sorted as they are inserted, and the length is worked out from both on each call unless one was
 * set.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <utility>

namespace Engine {

AnimationClip::AnimationClip(std::string name) : m_name(std::move(name)) {}

float AnimationClip::length() const {
    // Zero counts as a set length. With -1, a last key at 1.5 and an event at 2 give 2.
    if (m_length >= 0.f) return m_length;
    float end = 0.f;
    for (const AnimationTrack& track : m_tracks) end = std::max(end, track.curve.EndTime());
    for (const AnimationEvent& event : m_events) end = std::max(end, event.time);
    return end;
}

AnimationClip& AnimationClip::AddCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
    m_tracks.push_back({std::move(path), property, std::move(curve)});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(AnimationEvent event) {
    // The search lands after equal times: a new event at 1 goes into 0, 1, 2 at index 2.
    auto at = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    m_events.insert(at, std::move(event));
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName) {
    AnimationEvent event;
    event.time = time;
    event.functionName = std::move(functionName);
    return AddEvent(std::move(event));
}

bool AnimationClip::Animates(const std::string& path, AnimatedProperty property) const {
    return std::any_of(m_tracks.begin(), m_tracks.end(),
                       [&](const AnimationTrack& t) { return t.property == property && t.path == path; });
}

}  // namespace Engine
