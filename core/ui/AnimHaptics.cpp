/*
 * Turns three named animation events into haptic pulses of fixed strength. The constructor binds
 * each name to a member, and each member passes its own type to Zandor; no state is kept here.
 */
#include "core/ui/AnimHaptics.h"

#include "core/Zandor.h"

namespace ZDCore {

AnimHaptics::AnimHaptics() {
    ExposeAnimationEvent("AnimEventHapticsLight", [this] { AnimEventHapticsLight(); });
    ExposeAnimationEvent("AnimEventHapticsMedium", [this] { AnimEventHapticsMedium(); });
    ExposeAnimationEvent("AnimEventHapticsHeavy", [this] { AnimEventHapticsHeavy(); });
}

void AnimHaptics::AnimEventHapticsLight() { Zandor::TriggerHaptics(ZDHaptics::HapticType::LIGHT); }
void AnimHaptics::AnimEventHapticsMedium() { Zandor::TriggerHaptics(ZDHaptics::HapticType::MEDIUM); }
void AnimHaptics::AnimEventHapticsHeavy() { Zandor::TriggerHaptics(ZDHaptics::HapticType::HEAVY); }

}  // namespace ZDCore
