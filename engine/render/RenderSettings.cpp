/*
 * Holds the sky and horizon setters: the horizon follows the sky until it is set separately, and
 * Reset links them again.
 */
#include "engine/render/RenderSettings.h"

namespace Engine {

void RenderSettings::SetSkyColor(Color color) {
    s_sky = color;
    if (!s_horizonSet) s_horizon = color;
}

void RenderSettings::SetHorizonColor(Color color) {
    s_horizon = color;
    s_horizonSet = true;
}

void RenderSettings::Reset() {
    s_sky = s_horizon = Color{0.53f, 0.78f, 0.95f, 1.f};
    s_ambient = Color{0.42f, 0.44f, 0.50f, 1.f};
    s_horizonSet = false;
}

}  // namespace Engine
