#pragma once
// AnimHaptics: lets animation clips trigger haptic pulses ("AnimEventHapticsLight", "...Medium",
// "...Heavy" events on the animator's object).
#include "engine/Component.h"
#include "engine/animation/AnimationEventReceiver.h"

namespace ZDCore {

/// Haptics from animation events. Ownership: owned by its GameObject.
class AnimHaptics : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    /// Exposes the three events.
    AnimHaptics();
    /// A light pulse.
    void AnimEventHapticsLight();
    /// A medium pulse.
    void AnimEventHapticsMedium();
    /// A heavy pulse.
    void AnimEventHapticsHeavy();
};

}  // namespace ZDCore
