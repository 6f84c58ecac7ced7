// The audio manager is not part of this build yet: nothing plays and the toggles read false.
#include "core/access/AudioAccess.h"

namespace ZDCore {

Umbrella::AudioAccess::AudioAccess(ZDAudio::AudioManager* audioManager) : m_audioManager(audioManager) {}

void Umbrella::AudioAccess::PlaySFX(const ZDAudio::AudioClipReference&, uint64_t, bool, bool, std::function<void()>,
                                    int, float) {}
void Umbrella::AudioAccess::PlayMusic(const ZDAudio::AudioClipReference&, uint64_t, bool, bool, std::function<void()>,
                                      int, float) {}
void Umbrella::AudioAccess::PlayOneShotSFX(const Engine::AudioClip&, float, int, float) {}
void Umbrella::AudioAccess::Stop(int) {}
ZDAudio::AudioSoundList* Umbrella::AudioAccess::AudioSoundList() const { return nullptr; }
bool Umbrella::AudioAccess::SFXEnabled() const { return false; }
void Umbrella::AudioAccess::SetSFXEnabled(bool) {}
bool Umbrella::AudioAccess::MusicEnabled() const { return false; }
void Umbrella::AudioAccess::SetMusicEnabled(bool) {}

}  // namespace ZDCore
