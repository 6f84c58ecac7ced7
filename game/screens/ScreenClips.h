#pragma once
// ScreenClips: the animation clips of the game's screens and popups, built once and shared by every copy
// of a template. Lengths are in seconds of game time (the clapper board and popups play at time scale 1).
#include "engine/animation/AnimationClip.h"

namespace GameScreens::Clips {

/// Name of a shown-and-hidden button's visible child (its image and label; the button object itself draws
/// nothing, so without its face it takes no taps).
inline constexpr const char* BUTTON_FACE = "Face";
/// "Button-On": the button's face shows and the button grows from nothing to full size (0.2 s).
Engine::ClipRef ButtonOn();
/// "Button-Off": the button's face is switched off and the button shrunk to nothing.
Engine::ClipRef ButtonOff();
/// Upgrade looks: "Normal" (green), "GreyedOut" (grey), "RewardVideo" (purple, video icon on).
Engine::ClipRef UpgradeLook(const char* look);
/// "Upgrade-ButtonPress": a short squash of the button.
Engine::ClipRef UpgradePress();
/// "ClapperBoard-Intro": the board pops in, holds and slides away (CLAPPER_SECONDS).
Engine::ClipRef ClapperIntro();
/// Length of the clapper board's intro.
inline constexpr float CLAPPER_SECONDS = 2.f;
/// "ElboDropButton": the finisher's available look (orange, pulsing, looping).
Engine::ClipRef FinisherAvailable();
/// "ElbowDrop-Unavaialbe": the finisher's cooling-down look (grey).
Engine::ClipRef FinisherUnavailable();
/// "Blink": a looping fade used by hint objects.
Engine::ClipRef Blink();
/// A rating star, empty (grey) or filling in (gold, with a pop).
Engine::ClipRef StarLook(bool filled);
/// The child a switch slides.
inline constexpr const char* SWITCH_KNOB = "Knob";
/// A settings switch resting on (knob right, green) or off (knob left, grey).
Engine::ClipRef SwitchLook(bool on);
/// A settings switch sliding to on or to off.
Engine::ClipRef SwitchSlide(bool on);

}  // namespace GameScreens::Clips
