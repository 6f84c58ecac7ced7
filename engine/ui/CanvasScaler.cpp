/*
 * Computes screen pixels per canvas unit from a constant, the smaller axis ratio or a logarithmic
 * blend of both ratios. Sizes are floored at 1, which avoids division by zero and log2 of zero.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ScreenInfo.h"

namespace Engine {

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
    m_reference = {std::max(resolution.x, 1.f), std::max(resolution.y, 1.f)};
}

float CanvasScaler::scaleFactor() const {
    if (m_mode == ScaleMode::ConstantPixelSize) return m_constant;
    if (m_expand) {
        const Vector2 screen = ScreenInfo::size();
        return std::min(std::max(screen.x, 1.f) / std::max(m_reference.x, 1.f),
                        std::max(screen.y, 1.f) / std::max(m_reference.y, 1.f));
    }
    return ScaleFactorFor(ScreenInfo::size(), m_reference, m_match);
}

float CanvasScaler::ScaleFactorFor(Vector2 screen, Vector2 reference, float match) {
    const float logWidth = std::log2(std::max(screen.x, 1.f) / std::max(reference.x, 1.f));
    const float logHeight = std::log2(std::max(screen.y, 1.f) / std::max(reference.y, 1.f));
    // Screen 1440 × 1280 with reference 720 × 1280 gives logs 1 and 0; match 0.5 yields 2^0.5,
    // about 1.41.
    return std::exp2(Mathf::Lerp(logWidth, logHeight, match));
}

}  // namespace Engine
