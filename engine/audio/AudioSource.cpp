/*
 * A source holds settings and voice ids, while the voices themselves live in the current
 * AudioSystem. Play and PlayOneShot copy the settings into a VoiceDesc and keep the id that Start
 * answers. Later calls pass that id back, and an id whose voice has ended is simply not found.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace Engine {

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.f, 1.f);
    if (AudioSystem* audio = AudioSystem::Current()) audio->SetVolume(m_voice, m_volume);
}

void AudioSource::SetPitch(float pitch) {
    // The audio system divides by the pitch to time a voice, so zero and negative values are
    // ignored.
    if (pitch <= 0.f) return;
    m_pitch = pitch;
    if (AudioSystem* audio = AudioSystem::Current()) audio->SetPitch(m_voice, m_pitch);
}

void AudioSource::Play(float delaySeconds) {
    AudioSystem* audio = AudioSystem::Current();
    if (audio == nullptr) return;
    // Stopping comes before the clip check, so Play without a clip still silences the old one.
    audio->Stop(m_voice);
    m_voice = 0;
    if (!m_clip) return;
    VoiceDesc desc;
    desc.clip = m_clip;
    desc.volume = m_volume;
    desc.pitch = m_pitch;
    desc.loop = m_loop;
    desc.group = m_group;
    desc.delay = delaySeconds;
    m_voice = audio->Start(desc);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    AudioSystem* audio = AudioSystem::Current();
    if (audio == nullptr || !clip) return;
    // Ids of finished one-shots are dropped here, which keeps the list from growing with every
    // shot.
    std::erase_if(m_oneShots, [audio](AudioSystem::VoiceId id) { return !audio->IsPlaying(id); });
    VoiceDesc desc;
    desc.clip = clip;
    desc.volume = m_volume * std::max(0.f, volumeScale);
    desc.pitch = m_pitch;
    desc.group = m_group;
    if (AudioSystem::VoiceId id = audio->Start(desc)) m_oneShots.push_back(id);
}

void AudioSource::Stop() {
    if (AudioSystem* audio = AudioSystem::Current()) {
        audio->Stop(m_voice);
        for (AudioSystem::VoiceId id : m_oneShots) audio->Stop(id);
    }
    m_voice = 0;
    m_oneShots.clear();
}

bool AudioSource::isPlaying() const {
    const AudioSystem* audio = AudioSystem::Current();
    return audio != nullptr && audio->IsPlaying(m_voice);
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume,
                                  AudioMixerGroupRef group) {
    AudioSystem* audio = AudioSystem::Current();
    if (audio == nullptr || !clip) return;
    VoiceDesc desc;
    desc.clip = clip;
    desc.volume = volume;
    desc.group = std::move(group);
    desc.positional = true;
    desc.position = position;
    // The id is not kept, so no source's Stop ends this voice.
    audio->Start(desc);
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace Engine
