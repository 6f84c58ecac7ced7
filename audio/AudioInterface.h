#pragma once
// AudioInterface: the scene's audio configuration — the mixer, its four snapshots and the sound list —
// set on the component by the scene's builder and handed to the audio manager at start-up.
#include <memory>

#include "audio/AudioManager.h"
#include "engine/Component.h"

namespace ZDAudio {

/// The audio configuration component. Ownership: owned by its GameObject; shares the mixer and the sound
/// list; the snapshots belong to the mixer.
class AudioInterface : public Engine::Component, public AudioManager::IDelegate {
public:
    /// Sets the mixer and its snapshots (which must belong to it).
    void SetMixer(std::shared_ptr<Engine::AudioMixer> mixer, Engine::AudioMixerSnapshot* all,
                  Engine::AudioMixerSnapshot* none, Engine::AudioMixerSnapshot* music, Engine::AudioMixerSnapshot* sfx);
    /// Sets the sound list.
    void SetAudioSoundList(std::shared_ptr<AudioSoundList> soundList) { m_audioSoundList = std::move(soundList); }

    std::shared_ptr<Engine::AudioMixer> GetAudioMixer() const override { return m_audioMixer; }
    Engine::AudioMixerSnapshot* GetAllSnapshot() const override { return m_allSnapshot; }
    Engine::AudioMixerSnapshot* GetNoneSnapshot() const override { return m_noneSnapshot; }
    Engine::AudioMixerSnapshot* GetMusicSnapshot() const override { return m_musicSnapshot; }
    Engine::AudioMixerSnapshot* GetSFXSnapshot() const override { return m_sfxSnapshot; }
    AudioSoundList* GetAudioSoundList() const override { return m_audioSoundList.get(); }

private:
    std::shared_ptr<Engine::AudioMixer> m_audioMixer;
    Engine::AudioMixerSnapshot* m_allSnapshot = nullptr;
    Engine::AudioMixerSnapshot* m_noneSnapshot = nullptr;
    Engine::AudioMixerSnapshot* m_musicSnapshot = nullptr;
    Engine::AudioMixerSnapshot* m_sfxSnapshot = nullptr;
    std::shared_ptr<AudioSoundList> m_audioSoundList;
};

}  // namespace ZDAudio
