/*
 * Routes a named animation event to a sound effect, reading the clip only when the event fires.
 */
#include "core/ui/AnimAudio.h"

#include "core/Zandor.h"

namespace ZDCore {

AnimAudio::AnimAudio() {
    ExposeAnimationEvent("AnimEventPlayClapper", [this] { AnimEventPlayClapper(); });
}

void AnimAudio::AnimEventPlayClapper() {
    if (m_clapperClip) Zandor::PlaySFX(*m_clapperClip, 0, true, false, {}, 2, 1.f);
}

}  // namespace ZDCore
