#pragma once
// AnimAudio: lets animation clips play the clapper sound ("AnimEventPlayClapper" event on the animator's
// object).
#include <memory>

#include "core/ServiceForwards.h"
#include "engine/Component.h"
#include "engine/animation/AnimationEventReceiver.h"

namespace ZDCore {

/// Sound from animation events. Ownership: owned by its GameObject; shares its clip reference.
class AnimAudio : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    /// Exposes "AnimEventPlayClapper".
    AnimAudio();
    /// The clapper clip (null: the event plays nothing).
    void SetClapperClip(std::shared_ptr<const ZDAudio::AudioClipReference> clip) { m_clapperClip = std::move(clip); }
    /// Plays the clapper clip: delay 0, forced, not looping, channel 2, pitch 1.
    void AnimEventPlayClapper();

private:
    std::shared_ptr<const ZDAudio::AudioClipReference> m_clapperClip;
};

}  // namespace ZDCore
