// The audio access object's definitions: each forwards to the audio manager; without one nothing plays,
// the toggles read false and the sound list is null.
#include "core/access/AudioAccess.h"

#include "audio/AudioManager.h"

namespace ZDCore {

// Null is accepted: each method below tests the pointer before using it.
Umbrella::AudioAccess::AudioAccess(ZDAudio::AudioManager* audioManager) : m_audioManager(audioManager) {}

// The channel comes late in this signature but second in AudioManager::Play. Swapping channel and
// delay would still compile, as both are integers, so keep the order in mind when editing. Without
// a manager the callback is dropped uncalled.
void Umbrella::AudioAccess::PlaySFX(const ZDAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                                    std::function<void()> callback, int channel, float pitch) {
    if (m_audioManager) m_audioManager->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

// Makes the same call as PlaySFX; only the channel passed in decides whether the clip is mixed as
// music or as an effect.
void Umbrella::AudioAccess::PlayMusic(const ZDAudio::AudioClipReference& clipRef, uint64_t delay, bool force,
                                      bool looping, std::function<void()> callback, int channel, float pitch) {
    if (m_audioManager) m_audioManager->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Umbrella::AudioAccess::PlayOneShotSFX(const ZDAudio::AudioClipReference& clip, float volume, int channel, float pitch) {
    if (m_audioManager) m_audioManager->PlayOneShot(clip, channel, volume, pitch);
}

void Umbrella::AudioAccess::Stop(int channel) {
    if (m_audioManager) m_audioManager->Stop(channel);
}

// Null has a second cause: a manager that was initialised without a configuration.
ZDAudio::AudioSoundList* Umbrella::AudioAccess::AudioSoundList() const {
    return m_audioManager ? m_audioManager->GetAudioSoundList() : nullptr;
}

// False can also mean that there is no manager, whose own default is true.
bool Umbrella::AudioAccess::SFXEnabled() const { return m_audioManager != nullptr && m_audioManager->SFXEnabled(); }

// With a manager the change is applied and saved at once; without one it is lost.
void Umbrella::AudioAccess::SetSFXEnabled(bool enabled) {
    if (m_audioManager) m_audioManager->SetSFXEnabled(enabled);
}

bool Umbrella::AudioAccess::MusicEnabled() const { return m_audioManager != nullptr && m_audioManager->MusicEnabled(); }

void Umbrella::AudioAccess::SetMusicEnabled(bool enabled) {
    if (m_audioManager) m_audioManager->SetMusicEnabled(enabled);
}

}  // namespace ZDCore
