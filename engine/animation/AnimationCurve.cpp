/*
 * Builds sorted key lists and interpolates between neighbouring keys. The constructor and the
 * factories all insert through AddKey, which keeps times ascending and unique; Evaluate relies on
 * that for its binary search and for a segment width above zero.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float span = timeEnd - timeStart;
    // Equal times have no slope; 0 avoids the division, and AddKey then leaves just the end key.
    const float slope = span != 0.f ? (valueEnd - valueStart) / span : 0.f;
    return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0.f, 0.f}, {timeEnd, valueEnd, 0.f, 0.f}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0.f, 0.f}, {timeEnd, value, 0.f, 0.f}});
}

AnimationCurve AnimationCurve::Stepped(const std::vector<std::pair<float, float>>& keys) {
    AnimationCurve curve;
    const float inf = INFINITY;
    for (const auto& [time, value] : keys) curve.AddKey(Keyframe{time, value, inf, inf});
    return curve;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    // An equal time is met here and overwritten, so no segment can have zero width.
    if (it != m_keys.end() && it->time == key.time) {
        *it = key;
    } else {
        it = m_keys.insert(it, key);
    }
    return static_cast<int>(it - m_keys.begin());
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.f, 0.f}); }

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.f;
    if (time <= m_keys.front().time) return m_keys.front().value;
    // Past both clamps a time lies strictly between the first and last keys, which makes hi - 1
    // and hi valid.
    if (time >= m_keys.back().time) return m_keys.back().value;
    // First key strictly after `time`; the segment is [hi-1, hi].
    auto hi = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(hi - 1);
    const Keyframe& k1 = *hi;
    // Tested before the blend, where an infinite slope would give infinity or NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    const float h10 = s3 - 2.f * s2 + s;
    const float h01 = -2.f * s3 + 3.f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per time unit, so dt scales them to the 0..1 segment. From 0 to 10 with
    // flat tangents, s = 0.25 gives h01 = 0.15625 and a result of 1.5625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace Engine
