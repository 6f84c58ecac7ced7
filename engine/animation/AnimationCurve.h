#pragma once
// A curve of keyframes with in/out tangents, evaluated piecewise as cubic Hermite segments. Used by
// animation clips (one curve per animated channel) and by gameplay code that shapes a 0..1 blend
// (the camera's drop lerp). Plain value type: copyable, no engine state.
#include <vector>

namespace Engine {

/// One key of an AnimationCurve. Tangents are slopes (value units per time unit); an infinite
/// tangent on either side of a segment makes that segment a step that holds the left key's value.
struct Keyframe {
    float time = 0.f;        ///< Position of the key on the curve's time axis (seconds for clips).
    float value = 0.f;       ///< Value at `time`.
    float inTangent = 0.f;   ///< Slope arriving at the key from the left.
    float outTangent = 0.f;  ///< Slope leaving the key to the right.
};

/// Keyframed curve. Outside the keyed range the curve holds its first/last value (clamped).
/// Ownership: a value type; it owns its keys.
class AnimationCurve {
public:
    /// An empty curve; Evaluate answers 0 until keys are added.
    AnimationCurve() = default;
    /// A curve with the given keys (sorted by time here; later duplicates of a time replace earlier ones).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// Straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// Smooth S-curve from (timeStart, valueStart) to (timeEnd, valueEnd): zero slope at both ends,
    /// so the midpoint in time is exactly the midpoint in value.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// Flat curve holding `value` from timeStart to timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    /// Step curve: holds each key's value until the next key (infinite tangents). Keys are (time, value).
    static AnimationCurve Stepped(const std::vector<std::pair<float, float>>& keys);

    /// Value of the curve at `time`. O(log n) in the number of keys; no allocation.
    float Evaluate(float time) const;

    /// Inserts a key in time order; a key already at exactly that time is replaced. Returns its index.
    int AddKey(const Keyframe& key);
    /// Inserts a key with zero tangents. Returns its index.
    int AddKey(float time, float value);
    /// The keys in ascending time order.
    const std::vector<Keyframe>& keys() const { return m_keys; }
    /// Number of keys.
    int length() const { return static_cast<int>(m_keys.size()); }
    /// Time of the last key (0 for an empty curve); clips use it to size themselves.
    float EndTime() const { return m_keys.empty() ? 0.f : m_keys.back().time; }

private:
    std::vector<Keyframe> m_keys;
};

}  // namespace Engine
