// The one place where the kit's UI reads sound-list roles. The sound list and clip-reference types join
// the kit with the audio service; until then the audio access answers no sound list, so no role has a
// clip and nothing plays. The audio service fills in Clip() (the ButtonNegative and AutoButton entries
// of its list) and the one-shot play.
#include "core/ui/UISounds.h"

#include "core/Umbrella.h"
#include "core/Zandor.h"

namespace ZDCore {

namespace {

const ZDAudio::AudioClipReference* Clip(UISound role) {
    (void)role;
    auto* audio = Umbrella::Instance().Audio();
    if (audio == nullptr || audio->AudioSoundList() == nullptr) return nullptr;
    return nullptr;  // no sound-list type in this build
}

}  // namespace

bool UISounds::Has(UISound role) { return Clip(role) != nullptr; }

void UISounds::PlaySFX(UISound role) {
    if (const ZDAudio::AudioClipReference* clip = Clip(role)) Zandor::PlaySFX(*clip, 0, true, false, {}, 2, 1.f);
}

void UISounds::PlayOneShot(UISound role, float volume) {
    // With the audio service: Zandor::PlayOneShotSFX(*clip->audioClip, volume, 2, 1.f).
    (void)volume;
    (void)Clip(role);
}

bool UISounds::SFXEnabled() {
    auto* audio = Umbrella::Instance().Audio();
    return audio != nullptr && audio->SFXEnabled();
}

}  // namespace ZDCore
