/*
 * Stores the mixer setup that the audio manager reads as its delegate; SetMixer must run before
 * AudioManager::Initialise, which builds the channels from the mixer just once.
 */
#include "audio/AudioInterface.h"

#include "audio/AudioSoundList.h"
#include "engine/audio/AudioMixer.h"

namespace ZDAudio {

void AudioInterface::SetMixer(std::shared_ptr<Engine::AudioMixer> mixer, Engine::AudioMixerSnapshot* all,
                              Engine::AudioMixerSnapshot* none, Engine::AudioMixerSnapshot* music,
                              Engine::AudioMixerSnapshot* sfx) {
    // Sharing the mixer keeps its snapshots alive.
    m_audioMixer = std::move(mixer);
    m_allSnapshot = all;
    m_noneSnapshot = none;
    m_musicSnapshot = music;
    m_sfxSnapshot = sfx;
}

}  // namespace ZDAudio
