#pragma once
// Scene-wide look: the sky (a vertical gradient from the horizon colour to the zenith colour, behind
// everything a camera clearing to the sky draws) and the ambient light every lit surface receives.
// The day/night cycle animates these; the null renderer ignores them.
#include "engine/ui/Color.h"

namespace Engine {

/// Process-wide render settings. Static; main thread only. Read by the renderer once per frame.
/// Ownership: plain values, nothing owned.
class RenderSettings {
public:
    /// Sky colour at the top of the screen.
    static Color skyColor() { return s_sky; }
    /// Sets the sky colour (and, unless a separate horizon colour was set, the horizon too).
    static void SetSkyColor(Color color);
    /// Sky colour at the bottom of the screen.
    static Color horizonColor() { return s_horizonSet ? s_horizon : s_sky; }
    /// Sets a separate horizon colour, making the sky a gradient.
    static void SetHorizonColor(Color color);
    /// Ambient light colour added to every lit surface (colour × intensity, linear).
    static Color ambientLight() { return s_ambient; }
    /// Sets the ambient light.
    static void SetAmbientLight(Color color) { s_ambient = color; }
    /// Back to the defaults: a light blue sky with no separate horizon, a grey-blue ambient light.
    static void Reset();

private:
    static inline Color s_sky{0.53f, 0.78f, 0.95f, 1.f};
    static inline Color s_horizon{0.53f, 0.78f, 0.95f, 1.f};
    static inline Color s_ambient{0.42f, 0.44f, 0.50f, 1.f};
    static inline bool s_horizonSet = false;
};

}  // namespace Engine
