/*
 * Translates window events into queued pointer events, App calls and ScreenInfo updates. Handle is
 * the entry point; the sizes stored by SetSize drive the conversions in FromPoints and
 * FromFraction, so a size has to be set before pointer positions mean anything. Mouse and finger
 * share one pointer, and a press is accepted only while neither is held, so at most one of the two
 * held flags is set. Pointer remembers the last position, which lets ReleaseHeld send an Up
 * without an event of its own.
 */
#include "engine/render/WindowEvents.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/ui/ScreenInfo.h"

namespace Engine {

void WindowEventRouter::SetSize(int width, int height, int pixelWidth, int pixelHeight) {
    // Sizes are kept at 1 or more, so a window reported as 0 by 0 can't cause a division by zero
    // in FromPoints.
    m_width = static_cast<float>(std::max(1, width));
    m_height = static_cast<float>(std::max(1, height));
    m_pixelWidth = static_cast<float>(std::max(1, pixelWidth));
    m_pixelHeight = static_cast<float>(std::max(1, pixelHeight));
    ScreenInfo::SetSize(std::max(1, pixelWidth), std::max(1, pixelHeight));
    if (m_insetLeft + m_insetRight + m_insetTop + m_insetBottom > 0.f) {
        // Insets count inwards from each edge, with y from the bottom: 1000 by 2000 pixels with
        // top 100 and bottom 50 leaves y 50 to 1900.
        ScreenInfo::SetSafeArea(Rect::MinMax(m_insetLeft, m_insetBottom, m_pixelWidth - m_insetRight, m_pixelHeight - m_insetTop));
    } else {
        ScreenInfo::ClearSafeArea();
    }
}

void WindowEventRouter::SetSafeAreaInsets(float left, float right, float top, float bottom) {
    m_insetLeft = std::max(0.f, left);
    m_insetRight = std::max(0.f, right);
    m_insetTop = std::max(0.f, top);
    m_insetBottom = std::max(0.f, bottom);
    // Runs SetSize again with the stored size so that the new insets reach ScreenInfo at once.
    SetSize(static_cast<int>(m_width), static_cast<int>(m_height), static_cast<int>(m_pixelWidth),
            static_cast<int>(m_pixelHeight));
}

Vector2 WindowEventRouter::FromPoints(float x, float y) const {
    // Scales points to drawable pixels and flips y. With an 800 by 600 window drawn at 1600 by
    // 1200, point (100, 50) becomes (200, 1100).
    const float sx = m_pixelWidth / m_width, sy = m_pixelHeight / m_height;
    return {x * sx, m_pixelHeight - y * sy};
}

Vector2 WindowEventRouter::FromFraction(float x, float y) const {
    return {x * m_pixelWidth, (1.f - y) * m_pixelHeight};
}

void WindowEventRouter::Pointer(PointerEvent::Type type, Vector2 position) {
    m_last = position;
    PointerEvent e;
    e.type = type;
    e.position = position;
    Input::QueueEvent(e);
}

void WindowEventRouter::ReleaseHeld() {
    if (!pointerHeld()) return;
    // Clearing the flags makes Handle ignore the real release that may follow, so the game gets
    // one Up per press.
    m_mouseHeld = m_fingerHeld = false;
    Pointer(PointerEvent::Type::Up, m_last);
}

void WindowEventRouter::SetPaused(bool paused) {
    // The Up is queued before the App is told to pause.
    if (paused) ReleaseHeld();
    if (App* app = App::Current()) app->SetPaused(paused);
}

void WindowEventRouter::Handle(const WindowEvent& e) {
    using T = WindowEvent::Type;
    using P = PointerEvent::Type;
    switch (e.type) {
        case T::MouseDown:
            if (m_fingerHeld || m_mouseHeld) break;
            m_mouseHeld = true;
            Pointer(P::Down, FromPoints(e.x, e.y));
            break;
        case T::MouseMove:
            // Moves pass without a button held, so the pointer follows a hovering mouse, but not
            // while a finger owns it.
            if (m_fingerHeld) break;
            Pointer(P::Move, FromPoints(e.x, e.y));
            break;
        case T::MouseUp:
            // Drops releases whose press was refused or already ended by ReleaseHeld.
            if (!m_mouseHeld) break;
            m_mouseHeld = false;
            Pointer(P::Up, FromPoints(e.x, e.y));
            break;
        case T::FingerDown:
            if (m_fingerHeld || m_mouseHeld) break;  // only the first finger is the pointer
            m_fingerHeld = true;
            m_finger = e.fingerId;
            Pointer(P::Down, FromFraction(e.x, e.y));
            break;
        case T::FingerMove:
            if (m_fingerHeld && e.fingerId == m_finger) Pointer(P::Move, FromFraction(e.x, e.y));
            break;
        case T::FingerUp:
            if (!m_fingerHeld || e.fingerId != m_finger) break;
            m_fingerHeld = false;
            Pointer(P::Up, FromFraction(e.x, e.y));
            break;
        case T::FocusLost:
            if (pauseOnFocusLoss && !Application::RunInBackground()) {
                // Remembered so that regaining focus undoes only a pause made here, even if the
                // settings change in between.
                m_pausedForFocus = true;
                SetPaused(true);
            }
            break;
        case T::FocusGained:
            if (m_pausedForFocus) {
                m_pausedForFocus = false;
                SetPaused(false);
            }
            break;
        case T::EnterBackground:
            SetPaused(true);
            break;
        case T::EnterForeground:
            SetPaused(false);
            break;
        case T::CloseRequested:
            if (App* app = App::Current()) app->RequestQuit();
            break;
        case T::Resized:
            SetSize(e.width, e.height, e.pixelWidth, e.pixelHeight);
            break;
        case T::BackKey: {
            // Queued directly, not through Pointer, so the remembered pointer position stays
            // intact.
            PointerEvent back;
            back.type = P::BackButton;
            Input::QueueEvent(back);
            break;
        }
        case T::ScreenshotKey:
            if (onScreenshot) onScreenshot();
            break;
        case T::LowMemory:
            if (App* app = App::Current()) app->SendLowMemory();
            break;
    }
}

}  // namespace Engine
