#pragma once
// WindowEvents: what a window or the OS tells the game, in platform-neutral form, and how it reaches the
// engine. The SDL backend converts its events into WindowEvent; WindowEventRouter then
//  - feeds the primary pointer (engine/input/Input.h): the left mouse button, or the first finger down
//    (later fingers are ignored until it lifts), in screen pixels with the origin at the bottom-left;
//  - pauses the App when the window loses focus or the app goes to the background, resumes it when it
//    comes back (the App delivers the pause/resume order to the components); a pointer held at that
//    moment is released, so no button stays pressed across a pause;
//  - asks the App to quit when the window is closed;
//  - keeps ScreenInfo at the drawable size on resize;
//  - turns Escape / the Android back key into the back button, low-memory reports into OnLowMemory, and
//    F12 into a screenshot request.
#include <cstdint>
#include <functional>

#include "engine/Math.h"
#include "engine/input/Input.h"

namespace Engine {

/// One platform event. Pointer coordinates are window points with the origin at the top-left; finger
/// coordinates are fractions of the window in [0, 1], origin top-left (the platform conventions).
struct WindowEvent {
    /// What happened.
    enum class Type : uint8_t {
        MouseDown, MouseMove, MouseUp,     ///< Left mouse button (x, y in window points).
        FingerDown, FingerMove, FingerUp,  ///< A touch (x, y as window fractions; fingerId).
        FocusLost, FocusGained,            ///< The window lost / regained input focus.
        EnterBackground, EnterForeground,  ///< The app was sent to / brought back from the background.
        CloseRequested,                    ///< The window's close button, or the OS ended the app.
        Resized,                           ///< New window size: width, height in points; pixelWidth/Height drawable.
        BackKey,                           ///< Escape or the Android back key.
        ScreenshotKey,                     ///< F12.
        LowMemory,                         ///< The OS reports memory pressure.
    };
    Type type = Type::MouseMove;  ///< Kind of event.
    float x = 0.f;                ///< Pointer x (see the struct comment).
    float y = 0.f;                ///< Pointer y.
    int64_t fingerId = 0;         ///< Touch identity (finger events).
    int width = 0, height = 0;              ///< Window size in points (Resized).
    int pixelWidth = 0, pixelHeight = 0;    ///< Drawable size in pixels (Resized).
};

/// Routes WindowEvents into Input, the App and ScreenInfo (see the file comment). Main thread.
/// Ownership: owns nothing; talks to App::Current() at the time of each event.
class WindowEventRouter {
public:
    /// Sets the window size in points and the drawable size in pixels (for coordinate conversion) and
    /// updates ScreenInfo (size and safe area).
    void SetSize(int width, int height, int pixelWidth, int pixelHeight);
    /// Simulates a device's unsafe borders (notch, rounded corners, system bars): pixels kept clear at each
    /// edge, applied to ScreenInfo's safe area now and after every resize. All zero = the whole window.
    void SetSafeAreaInsets(float left, float right, float top, float bottom);
    /// Applies one event.
    void Handle(const WindowEvent& event);
    /// Called for ScreenshotKey (the renderer writes a file).
    std::function<void()> onScreenshot;
    /// Whether focus loss pauses the App (default true, unless Application::RunInBackground() is asked
    /// for; background/foreground always do).
    bool pauseOnFocusLoss = true;
    /// True while the primary pointer is held (mouse or finger).
    bool pointerHeld() const { return m_mouseHeld || m_fingerHeld; }

private:
    Vector2 FromPoints(float x, float y) const;
    Vector2 FromFraction(float x, float y) const;
    void Pointer(PointerEvent::Type type, Vector2 position);
    void ReleaseHeld();
    void SetPaused(bool paused);

    bool m_pausedForFocus = false;  // the last focus loss paused the App; focus coming back resumes it
    float m_insetLeft = 0.f, m_insetRight = 0.f, m_insetTop = 0.f, m_insetBottom = 0.f;  // pixels
    float m_width = 1.f, m_height = 1.f;            // points
    float m_pixelWidth = 1.f, m_pixelHeight = 1.f;  // drawable pixels
    Vector2 m_last;
    int64_t m_finger = 0;
    bool m_fingerHeld = false;
    bool m_mouseHeld = false;
};

}  // namespace Engine
