#pragma once
// The audio access object: music and sound effects on the audio manager's channels, and its toggles.
// Without a manager nothing plays, the toggles read false and the sound list is null.
#include <cstdint>
#include <functional>

#include "core/Umbrella.h"

namespace ZDCore {

/// Audio access. Ownership: owned by the Umbrella; refers to the manager owned by Bootstrap.
class Umbrella::AudioAccess {
public:
    /// Wraps the audio manager (may be null).
    explicit AudioAccess(ZDAudio::AudioManager* audioManager);

    /// Plays a sound effect on `channel` after `delay` ms; `callback` runs one clip length after the start.
    void PlaySFX(const ZDAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true, bool looping = false,
                 std::function<void()> callback = {}, int channel = 2, float pitch = 1.f);
    /// Plays music on `channel` (same rules as PlaySFX).
    void PlayMusic(const ZDAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                   bool looping = false, std::function<void()> callback = {}, int channel = 1, float pitch = 1.f);
    /// Plays a clip once at its volume × `volume` on `channel`, overlapping what the channel plays.
    void PlayOneShotSFX(const ZDAudio::AudioClipReference& clip, float volume = 1.f, int channel = 2, float pitch = 1.f);
    /// Stops `channel`.
    void Stop(int channel);
    /// The configured sound list, or nullptr.
    ZDAudio::AudioSoundList* AudioSoundList() const;
    /// True when sound effects are switched on.
    bool SFXEnabled() const;
    /// Switches sound effects.
    void SetSFXEnabled(bool enabled);
    /// True when music is switched on.
    bool MusicEnabled() const;
    /// Switches music.
    void SetMusicEnabled(bool enabled);

    /// The manager, or nullptr.
    ZDAudio::AudioManager* GetAudioManager() const { return m_audioManager; }

private:
    ZDAudio::AudioManager* m_audioManager;
};

}  // namespace ZDCore
