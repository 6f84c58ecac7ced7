#pragma once
// GameSounds: the one place where gameplay asks for sounds of the sound list. Gameplay names a clip by its
// role in the list ("DropWhisle") or by a hit/smash list of a category and the entry chosen; the audio
// service owns the clips and the channels.
//
// Requests go to the listener when one is installed (tests and tools observe what the game asks for),
// then to the audio service, which plays the clip the sound list holds for the name (nothing without an
// audio service, a sound list or such a clip).
//
// Channels as the game's mixer numbers them: 1 music, 2 effects, 3 the droppable's whistle (a group
// inside the effects, so the effects toggle silences it too).
// Main thread.
#include <functional>
#include <string>

#include "gameplay/SFXCategory.h"

namespace ZDAudio {
struct AudioClipReference;
}

/// A clip of the sound list: the list (a role such as "DropWhisle", or a category list such as
/// "WoodHitSFX"), the entry of that list, and the clip's own volume.
struct SoundClip {
    std::string list;    ///< role or list name; empty = no clip
    int index = 0;       ///< entry of a category list (0 for single roles)
    float volume = 1.f;  ///< the clip's own volume
    /// True when this names a clip.
    bool valid() const { return !list.empty(); }
    /// Same clip.
    bool operator==(const SoundClip&) const = default;
};

/// Sound requests of the gameplay code (static).
class GameSounds {
public:
    /// The effects channel.
    static constexpr int CHANNEL_SFX = 2;
    /// The channel of the droppable's whistle (stopped on impact).
    static constexpr int CHANNEL_WHISTLE = 3;

    /// Sees every one-shot request: clip, volume, channel, pitch.
    using Listener = std::function<void(const SoundClip& clip, float volume, int channel, float pitch)>;

    /// The single clip of `role` in the sound list ("DropWhisle", "DroppableSandHit", "Upgrade", ...).
    static SoundClip Role(const std::string& role);
    /// A random entry of the category's hit list (or its smashed list); an invalid clip for ITEM_SPECIFIC
    /// and NONE.
    static SoundClip PickCategoryClip(SFXCategory category, bool smashed);
    /// Name of the category's list: "WoodHitSFX", "WoodSmashedSFX", ...; "" for ITEM_SPECIFIC and NONE.
    static std::string CategoryListName(SFXCategory category, bool smashed);
    /// Plays `clip` once at `volume` on `channel` with `pitch`. An invalid clip plays nothing.
    static void PlayOneShot(const SoundClip& clip, float volume, int channel, float pitch);
    /// The sound list's clip for `clip`, or nullptr (no audio service, no sound list, no such entry).
    static const ZDAudio::AudioClipReference* Resolve(const SoundClip& clip);
    /// Stops what `channel` plays.
    static void Stop(int channel);
    /// Installs (or, with an empty function, removes) the listener.
    static void SetListener(Listener listener);
};
