#pragma once
// AudioChannel: one channel of the audio manager, on its own object, playing through its own audio source
// routed to one mixer group. Play replaces what the channel plays only when forced (a busy channel drops a
// new clip otherwise); PlayOneShot overlaps. The end callback runs once, one clip length (real seconds)
// after the start, whether or not the clip loops.
#include <cstdint>
#include <functional>

#include "audio/AudioClipReference.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioMixer.h"

namespace Engine {
class AudioSource;
}

namespace ZDAudio {

/// A channel. Ownership: owned by its GameObject (kept across scenes); owns its callback.
class AudioChannel : public Engine::Component {
public:
    /// Adds the audio source to this object and routes it to `group`.
    void Initialise(Engine::AudioMixerGroupRef group);
    /// Plays `clipRef` after `delay` ms unless the channel is busy and `force` is false (see the file comment).
    /// Answers whether it started.
    bool Play(const AudioClipReference& clipRef, uint64_t delay, bool force, bool looping, std::function<void()> callback,
              float pitch);
    /// Plays `clipRef` once at its volume × `volume` with `pitch`, overlapping the channel's clip.
    /// Answers whether it started.
    bool PlayOneShot(const AudioClipReference& clipRef, float volume, float pitch);
    /// Stops the channel's clip and its one-shots.
    void Stop();

    /// The channel's volume before the clip's own.
    float GetBaseVolume() const { return m_baseVolume; }
    /// Sets the channel's volume before the clip's own.
    void SetBaseVolume(float volume) { m_baseVolume = volume; }
    /// The audio source (nullptr before Initialise).
    Engine::AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    /// The mixer group the channel plays into.
    const Engine::AudioMixerGroupRef& GetAudioMixerGroup() const { return m_audioMixerGroup; }

private:
    Engine::Routine CallbackAfter(float seconds);

    float m_baseVolume = 1.f;
    Engine::WeakRef<Engine::AudioSource> m_audioSource;
    std::function<void()> m_callback;
    Engine::AudioMixerGroupRef m_audioMixerGroup;
    Engine::RoutineHandle m_callbackRoutine;
};

}  // namespace ZDAudio
