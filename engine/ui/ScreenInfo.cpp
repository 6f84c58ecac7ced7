/*
 * Holds the screen size at 1 or more and clips the safe area to it whenever either is set.
 */
#include "engine/ui/ScreenInfo.h"

#include <algorithm>

namespace Engine {
namespace {
Rect ClipToScreen(const Rect& area) {
    const float w = static_cast<float>(ScreenInfo::width());
    const float h = static_cast<float>(ScreenInfo::height());
    const float x0 = std::clamp(area.xMin(), 0.f, w);
    const float y0 = std::clamp(area.yMin(), 0.f, h);
    // The lower bound is x0, not 0, so the width cannot turn negative: on a 720 wide screen an
    // area from 800 to 900 becomes 720 to 720.
    const float x1 = std::clamp(area.xMax(), x0, w);
    const float y1 = std::clamp(area.yMax(), y0, h);
    return Rect::MinMax(x0, y0, x1, y1);
}
}  // namespace

void ScreenInfo::SetSize(int width, int height) {
    s_width = std::max(width, 1);
    s_height = std::max(height, 1);
    // Clipping loses data: enlarging the screen later does not restore what was cut off.
    if (s_hasSafeArea) s_safeArea = ClipToScreen(s_safeArea);
}

void ScreenInfo::SetSafeArea(const Rect& area) {
    s_safeArea = ClipToScreen(area);
    s_hasSafeArea = true;
}

void ScreenInfo::Reset() {
    s_width = DEFAULT_WIDTH;
    s_height = DEFAULT_HEIGHT;
    s_safeArea = Rect();
    s_hasSafeArea = false;
}

}  // namespace Engine
