#pragma once
// AnimationClip: plain keyframed data played by an Animator state. Built in code (game/ builds the
// game's clips) and shared between every animator that plays it.
//
// A clip holds:
//  - tracks: one curve per animated channel of one object, named by a path relative to the animator's
//    object ("" = that object, "Panel/Title" = a descendant found by names, Transform::Find rules);
//  - events: at a time on the clip, call a named operation exposed by a component on the animator's
//    object (AnimationEventReceiver.h);
//  - its length in seconds and whether it loops.
// Channels not animated by a clip keep whatever value they had.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationCurve.h"

namespace Engine {

/// A channel a track can drive on its target object.
enum class AnimatedProperty : uint8_t {
    LocalPositionX, LocalPositionY, LocalPositionZ,  ///< Transform local position (UI: anchored position).
    LocalRotationX, LocalRotationY, LocalRotationZ,  ///< Transform local Euler angles in degrees.
    LocalScaleX, LocalScaleY, LocalScaleZ,           ///< Transform local scale.
    Alpha,                                           ///< CanvasGroup alpha on the target.
    ColorR, ColorG, ColorB, ColorA,                  ///< Colour of the target's Graphic (Image or Text).
    FillAmount,                                      ///< Fill amount of the target's Image.
    Active,                                          ///< Target object's active flag (value > 0.5 = on).
};

/// One animated channel.
struct AnimationTrack {
    std::string path;                                         ///< Target relative to the animator's object.
    AnimatedProperty property = AnimatedProperty::LocalPositionX;  ///< Channel driven.
    AnimationCurve curve;                                     ///< Value over clip time (seconds).
};

/// A call at a point of the clip.
struct AnimationEvent {
    float time = 0.f;             ///< Seconds from the clip's start.
    std::string functionName;     ///< Name of the exposed operation to call ("DropCharacter").
    float floatParameter = 0.f;   ///< Optional argument.
    int intParameter = 0;         ///< Optional argument.
    std::string stringParameter;  ///< Optional argument.
};

/// Keyframed tracks, events, length and loop flag. Ownership: a value type; share it as
/// std::shared_ptr<const AnimationClip> between animators.
class AnimationClip {
public:
    /// An empty clip (length 0 until tracks, events or SetLength give it one).
    explicit AnimationClip(std::string name = "");

    /// The clip's name.
    const std::string& name() const { return m_name; }
    /// Length in seconds: the one set, else the latest key or event time.
    float length() const;
    /// Fixes the length in seconds (negative: back to the automatic length).
    void SetLength(float seconds) { m_length = seconds; }
    /// Whether the clip repeats.
    bool loop() const { return m_loop; }
    /// Sets looping.
    void SetLoop(bool loop) { m_loop = loop; }

    /// Adds a track. Answers *this for chaining.
    AnimationClip& AddCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
    /// Adds an event (kept in time order; equal times keep the order they were added). Answers *this.
    AnimationClip& AddEvent(AnimationEvent event);
    /// Adds an event calling `functionName` at `time`. Answers *this.
    AnimationClip& AddEvent(float time, std::string functionName);

    /// The tracks, in the order added.
    const std::vector<AnimationTrack>& tracks() const { return m_tracks; }
    /// The events, by time.
    const std::vector<AnimationEvent>& events() const { return m_events; }
    /// True when a track drives `property` of the object at `path`.
    bool Animates(const std::string& path, AnimatedProperty property) const;

private:
    std::string m_name;
    std::vector<AnimationTrack> m_tracks;
    std::vector<AnimationEvent> m_events;
    float m_length = -1.f;
    bool m_loop = false;
};

/// Shared, immutable clip handle as states hold it.
using ClipRef = std::shared_ptr<const AnimationClip>;

}  // namespace Engine
