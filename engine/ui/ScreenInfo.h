#pragma once
// The device screen as the UI sees it: size in pixels and the safe area (the part not covered by
// notches, rounded corners or system bars). Headless runs report the same default portrait phone
// screen as a window of the default size, so layouts and hit tests are identical with and without a
// display.
#include "engine/ui/Rect.h"

namespace Engine {

/// Screen facts. Static; main thread only. The platform layer (window creation, resize) writes them;
/// tests set them by hand.
/// Ownership: plain process-wide values, nothing owned.
class ScreenInfo {
public:
    static constexpr int DEFAULT_WIDTH = 720;    ///< Default width in pixels (portrait phone).
    static constexpr int DEFAULT_HEIGHT = 1280;  ///< Default height in pixels.

    /// Screen width in pixels.
    static int width() { return s_width; }
    /// Screen height in pixels.
    static int height() { return s_height; }
    /// (width, height) in pixels.
    static Vector2 size() { return {static_cast<float>(s_width), static_cast<float>(s_height)}; }
    /// The safe area in screen pixels (bottom-left origin). The full screen unless one was set.
    static Rect safeArea() { return s_hasSafeArea ? s_safeArea : Rect(0.f, 0.f, size().x, size().y); }

    /// Sets the screen size (values below 1 become 1). A safe area set earlier is kept, clipped to the new
    /// screen.
    static void SetSize(int width, int height);
    /// Sets the safe area (clipped to the screen).
    static void SetSafeArea(const Rect& area);
    /// Back to the full screen as the safe area.
    static void ClearSafeArea() { s_hasSafeArea = false; }
    /// Back to 720×1280 with a full-screen safe area (tests, app start).
    static void Reset();

private:
    static inline int s_width = DEFAULT_WIDTH;
    static inline int s_height = DEFAULT_HEIGHT;
    static inline Rect s_safeArea;
    static inline bool s_hasSafeArea = false;
};

}  // namespace Engine
