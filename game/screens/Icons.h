#pragma once
// Icons: the game's UI pictures, drawn in code (no art files) the first time the renderer asks for one. Each is white
// (with black outlines where it needs them) on a transparent ground, so an Image's colour tints it:
//   ARROW   a thick arrow pointing down (an upgrade card's hint, the forced-upgrade pointer)
//   HAND    a hand pointing up and to the right with its index finger (the finisher tutorial)
//   PLAY    a rounded badge with a play triangle cut out of it (a video offer)
//   DISC    a round button face with a darker rim (the finisher button and its cool-down dial)
//   BURST   an eight-pointed impact star (the finisher's picture)
//   BANNER  a pill-shaped banner at 52:7 (the forced-upgrade text)
// Main thread (registers into the engine's sprite table).
#include "engine/render/PixelImage.h"

namespace GameScreens::Icons {

inline constexpr const char* ARROW = "Icons/Arrow";
inline constexpr const char* HAND = "Icons/Hand";
inline constexpr const char* PLAY = "Icons/Play";
inline constexpr const char* DISC = "Icons/Disc";
inline constexpr const char* BURST = "Icons/Burst";
inline constexpr const char* BANNER = "Icons/Banner";

/// Registers every icon under its name, to be drawn when first looked up (a second call registers them
/// again, to be drawn anew).
void Register();
/// The picture of icon `name` (one of the names above), drawn anew; empty for any other name.
Engine::PixelImage Draw(const char* name);

}  // namespace GameScreens::Icons
