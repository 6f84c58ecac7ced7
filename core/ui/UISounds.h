#pragma once
// UISounds: the sounds the kit's UI plays by role (a popup closing, the automatic button click), taken
// from the audio configuration's sound list through the audio access object. Without the audio service,
// a sound list, or a clip for the role, nothing plays.
#include "engine/Object.h"

namespace ZDCore {

/// The sound-list roles the kit's UI plays.
enum class UISound {
    ButtonNegative,  ///< a popup closes, a switch goes off
    ButtonPositive,  ///< a popup opens or closes by its close button, a switch goes on
    AutoButton,      ///< any selectable control is pressed (AudioAutoButton)
};

/// Role lookups and playback. Static, no state; main thread.
class UISounds {
public:
    /// True when the sound list has a clip for `role`.
    static bool Has(UISound role);
    /// Plays the role's clip as a sound effect: delay 0, forced, not looping, channel 2, pitch 1.
    static void PlaySFX(UISound role);
    /// Plays the role's clip once at `volume` on channel 2, pitch 1.
    static void PlayOneShot(UISound role, float volume = 1.f);
    /// True when the player has sound effects switched on (false without the audio service).
    static bool SFXEnabled();
};

}  // namespace ZDCore
