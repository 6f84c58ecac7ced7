/*
 * Plays clips through one audio source and calls back when a clip's length has passed. Initialise
 * must come first, because until then the weak source reference is empty and both play methods
 * answer false. Play sets up the source, then starts a routine that waits and fires the stored
 * callback; the routine and callback are replaced together with the clip. One-shots use the same
 * source but leave the callback alone.
 */
#include "audio/AudioChannel.h"

#include <exception>

#include "core/Debugger.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace ZDAudio {

void AudioChannel::Initialise(Engine::AudioMixerGroupRef group) {
    m_audioMixerGroup = std::move(group);
    // A source already on the object is reused, so a second one is not added.
    Engine::AudioSource* source = GetComponent<Engine::AudioSource>();
    if (source == nullptr) source = gameObject().AddComponent<Engine::AudioSource>();
    source->SetOutputAudioMixerGroup(m_audioMixerGroup);
    m_audioSource = source;
}

bool AudioChannel::Play(const AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                        std::function<void()> callback, float pitch) {
    Engine::AudioSource* source = m_audioSource.Get();
    if (source == nullptr || !clipRef.audioClip) return false;
    if (source->isPlaying() && !force) return false;
    source->SetClip(clipRef.audioClip);
    source->SetPitch(pitch);
    // An empty callback is stored too, which clears the previous clip's; the routine then ends at
    // its own check.
    m_callback = std::move(callback);
    // With a base volume of 0.5 and a clip volume of 0.8 the source plays at 0.4. The base volume
    // is read here, so a later SetBaseVolume counts from the next Play.
    source->SetVolume(m_baseVolume * clipRef.volume);
    source->SetLoop(looping);
    // The callback belongs to this clip: a clip replaced before its end does not fire the new one's.
    StopRoutine(m_callbackRoutine);
    m_callbackRoutine = StartRoutine(CallbackAfter(clipRef.audioClip->length()));
    // The delay arrives in milliseconds and the source takes seconds: 1500 becomes 1.5.
    source->Play(static_cast<float>(delay) / 1000.f);
    return true;
}

Engine::Routine AudioChannel::CallbackAfter(float seconds) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    if (!m_callback) co_return;
    // The callback may call Play on this channel, which reassigns m_callback; running a copy keeps
    // the executing function from being replaced under itself.
    std::function<void()> callback = m_callback;
    try {
        callback();
    } catch (const std::exception& e) {
        ZDCore::Debugger::Error(std::string("audio: a clip's end callback threw: ") + e.what(), ZDCore::Subsystem::Audio);
    } catch (...) {
        ZDCore::Debugger::Error("audio: a clip's end callback threw", ZDCore::Subsystem::Audio);
    }
}

bool AudioChannel::PlayOneShot(const AudioClipReference& clipRef, float volume, float pitch) {
    Engine::AudioSource* source = m_audioSource.Get();
    if (source == nullptr || !clipRef.audioClip) return false;
    source->SetPitch(pitch);
    source->PlayOneShot(clipRef.audioClip, clipRef.volume * volume);
    return true;
}

void AudioChannel::Stop() {
    if (Engine::AudioSource* source = m_audioSource.Get()) source->Stop();
}

}  // namespace ZDAudio
