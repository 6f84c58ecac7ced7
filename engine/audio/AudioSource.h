#pragma once
// AudioSource: a component that plays clips through the audio system, routed to a mixer group. One main
// clip at a time (Play/Stop/isPlaying) plus any number of overlapping one-shots (PlayOneShot); Stop ends
// both. Volume and pitch changes reach the main clip while it plays; one-shots keep what they started
// with. Switching the object off or destroying it stops everything it plays.
//
//   auto* source = object->AddComponent<Engine::AudioSource>();
//   source->SetOutputAudioMixerGroup(mixer->Group(1));
//   source->SetClip(music);
//   source->SetLoop(true);
//   source->Play();
//
// Without a current AudioSystem nothing plays and isPlaying answers false. Main thread.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace Engine {

class AudioClip;

/// A sound emitter on an object. Ownership: owned by its GameObject; shares its clip and mixer.
class AudioSource : public Component {
public:
    /// The main clip.
    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    /// Sets the main clip (takes effect at the next Play).
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    /// Linear volume, [0, 1].
    float volume() const { return m_volume; }
    /// Sets the volume (applies to the playing main clip at once).
    void SetVolume(float volume);
    /// Playback speed (1 = as recorded).
    float pitch() const { return m_pitch; }
    /// Sets the pitch (applies to the playing main clip at once).
    void SetPitch(float pitch);
    /// True when the main clip repeats.
    bool loop() const { return m_loop; }
    /// Sets looping (takes effect at the next Play).
    void SetLoop(bool loop) { m_loop = loop; }
    /// The mixer group the source is routed to.
    const AudioMixerGroupRef& outputAudioMixerGroup() const { return m_group; }
    /// Routes the source to a mixer group.
    void SetOutputAudioMixerGroup(AudioMixerGroupRef group) { m_group = std::move(group); }

    /// Plays the main clip from its start after `delaySeconds` (stops what the main clip played).
    void Play(float delaySeconds = 0.f);
    /// Plays `clip` once at volume × `volumeScale`, overlapping whatever plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f);
    /// Stops the main clip and every one-shot of this source.
    void Stop();
    /// True while the main clip plays (its delay included).
    bool isPlaying() const;

    /// Plays `clip` once at a world position, routed to `group`, on a voice of its own.
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume = 1.f,
                                AudioMixerGroupRef group = {});

    /// Stops everything this source plays.
    void OnDisable() override;

private:
    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1.f;
    float m_pitch = 1.f;
    bool m_loop = false;
    AudioMixerGroupRef m_group;
    AudioSystem::VoiceId m_voice = 0;
    std::vector<AudioSystem::VoiceId> m_oneShots;
};

}  // namespace Engine
