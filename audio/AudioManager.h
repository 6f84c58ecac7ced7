#pragma once
// AudioManager: music and sound effects on a few channels, one per group of the app's mixer (in mixer
// order: master, music, effects, then any further groups of the configuration), and the four mixer
// snapshots that honour the player's toggles:
//
//   music  effects  snapshot
//   on     on       all
//   on     off      music
//   off    on       SFX
//   off    off      none
//
// The toggles live in the save store (bucket "Audio": "MUSIC_ENABLED", "SFX_ENABLED", default on); they
// are read once at Initialise and written on every change. While an advert shows, everything is silent
// (the "none" snapshot); when it was shown or failed to show, the toggles apply again. The manager hears
// the adverts through the ads service's AdEvents (AdStartedShow, AdShown, AdFailedShow) in a build that
// has it.
//
// A channel index outside the channel list (CHANNEL_ONESHOT, or no configuration at all) plays the clip
// once at the world origin through the engine's positional one-shot. Every clip played is logged
// ("audio: <clip> on channel <n>"; visible with --log).
//
// Start-up creates it (audio/AudioStartUp) with the scene's AudioInterface as its configuration; game
// code plays through the audio access object or the facade. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/AudioClipReference.h"
#include "engine/Object.h"

namespace Engine {
class AudioMixer;
class AudioMixerSnapshot;
}  // namespace Engine

namespace ZDAudio {

class AudioChannel;
class AudioSoundList;

/// The audio service. Ownership: owned by its start-up step; refers to its channel components weakly (their
/// objects survive scene loads) and to its configuration.
class AudioManager {
public:
    /// No channel: the clip plays once at the world origin.
    static constexpr int CHANNEL_ONESHOT = -1;
    /// The master group's channel.
    static constexpr int CHANNEL_MASTER = 0;
    /// The music channel.
    static constexpr int CHANNEL_MUSIC = 1;
    /// The sound-effects channel.
    static constexpr int CHANNEL_SFX = 2;
    /// How long the fade to silence takes when an advert starts (real seconds).
    static constexpr float ADVERT_FADE_SECONDS = 0.2f;

    /// The scene's audio configuration (AudioInterface implements it).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The mixer whose groups become the channels.
        virtual std::shared_ptr<Engine::AudioMixer> GetAudioMixer() const = 0;
        /// Music and effects on.
        virtual Engine::AudioMixerSnapshot* GetAllSnapshot() const = 0;
        /// Everything silent.
        virtual Engine::AudioMixerSnapshot* GetNoneSnapshot() const = 0;
        /// Music only.
        virtual Engine::AudioMixerSnapshot* GetMusicSnapshot() const = 0;
        /// Effects only.
        virtual Engine::AudioMixerSnapshot* GetSFXSnapshot() const = 0;
        /// The sounds by role.
        virtual AudioSoundList* GetAudioSoundList() const = 0;
    };

    AudioManager();
    /// Stops listening to the adverts.
    ~AudioManager();

    /// Keeps `del`; with one, builds the channels, reads the toggles and applies them. Without one, no
    /// channel exists and every play falls back to the positional one-shot.
    void Initialise(IDelegate* del);

    /// Plays `clipRef` on `channel` after `delay` ms (see AudioChannel::Play; outside the list: one-shot).
    void Play(const AudioClipReference& clipRef, int channel, uint64_t delay = 0, bool force = true, bool looping = false,
              std::function<void()> callback = {}, float pitch = 1.f);
    /// Plays `clipRef` once on `channel` at its volume × `volume`, overlapping (outside the list: one-shot).
    void PlayOneShot(const AudioClipReference& clipRef, int channel, float volume = 1.f, float pitch = 1.f);
    /// Stops `channel` (indexes outside the list: nothing).
    void Stop(int channel);

    /// Sound effects on.
    bool SFXEnabled() const { return m_sfxEnabled; }
    /// Switches effects, applies the toggles and stores both.
    void SetSFXEnabled(bool enabled);
    /// Music on.
    bool MusicEnabled() const { return m_musicEnabled; }
    /// Switches music, applies the toggles and stores both.
    void SetMusicEnabled(bool enabled);
    /// The same as SetMusicEnabled.
    void SetMusicEnable(bool enabled) { SetMusicEnabled(enabled); }

    /// The configuration's sound list, or nullptr.
    AudioSoundList* GetAudioSoundList() const;
    /// The channel at `index`, or nullptr (outside the list, or its object destroyed).
    AudioChannel* GetChannel(int index) const;
    /// Number of channels.
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }
    /// The snapshot the toggles select (nullptr without a configuration).
    Engine::AudioMixerSnapshot* ToggleSnapshot() const;

    /// An advert started: fade to the "none" snapshot.
    void OnAdvertStarted();
    /// An advert was shown or failed to show: the toggles apply again.
    void OnAdvertFinished();

private:
    void BuildChannels();
    void ApplyToggles();
    void StoreToggles();

    IDelegate* m_delegate = nullptr;
    std::vector<Engine::WeakRef<AudioChannel>> m_channels;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
};

}  // namespace ZDAudio
