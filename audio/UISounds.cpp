// The definitions of the kit UI's sound roles (core/ui/UISounds.h): the ButtonNegative, ButtonPositive and
// AutoButton entries of the audio configuration's list.
#include "core/ui/UISounds.h"

#include "audio/AudioSoundList.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"

namespace ZDCore {

namespace {

// The clip for a role, or nullptr when the Umbrella has no audio manager, the manager has no sound
// list or the role has no clip. The result points into the sound list, so callers use it at once
// and do not keep it.
const ZDAudio::AudioClipReference* Clip(UISound role) {
    auto* audio = Umbrella::Instance().Audio();
    const ZDAudio::AudioSoundList* list = audio ? audio->AudioSoundList() : nullptr;
    if (list == nullptr) return nullptr;
    const ZDAudio::AudioClipReference* clip = nullptr;
    switch (role) {
        case UISound::ButtonNegative: clip = &list->ButtonNegative; break;
        case UISound::ButtonPositive: clip = &list->ButtonPositive; break;
        case UISound::AutoButton: clip = &list->AutoButton; break;
    }
    return clip != nullptr && clip->audioClip ? clip : nullptr;
}

}  // namespace

// Tells only whether a clip is configured; whether sound effects are switched on is SFXEnabled's
// answer.
bool UISounds::Has(UISound role) { return Clip(role) != nullptr; }

void UISounds::PlaySFX(UISound role) {
    if (const ZDAudio::AudioClipReference* clip = Clip(role)) Zandor::PlaySFX(*clip, 0, true, false, {}, 2, 1.f);
}

void UISounds::PlayOneShot(UISound role, float volume) {
    if (const ZDAudio::AudioClipReference* clip = Clip(role)) Zandor::PlayOneShotSFX(*clip, volume, 2, 1.f);
}

// Without an audio manager the answer is false, the same as when effects are switched off.
bool UISounds::SFXEnabled() {
    auto* audio = Umbrella::Instance().Audio();
    return audio != nullptr && audio->SFXEnabled();
}

}  // namespace ZDCore
