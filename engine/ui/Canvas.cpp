/*
 * Works out a canvas's scale and rects and keeps the static list of enabled canvases. A root
 * canvas takes its rects from the screen size, while a nested one asks UILayout for its frame. The
 * list holds raw pointers, so each OnEnable needs its OnDisable before the canvas goes away.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/UILayout.h"

namespace Engine {

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>() != nullptr) return false;
    }
    return true;
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = UILayout::RootCanvasOf(transform());
    return root != nullptr ? *root : *this;
}

float Canvas::scaleFactor() const {
    // GetComponent's answer, remembered: a scaler added later goes after it, a destroyed one is looked up again.
    const CanvasScaler* scaler = m_scaler.Get();
    // Without a scaler the lookup repeats on every call, which is how one added later gets
    // noticed.
    if (scaler == nullptr || scaler->IsPendingDestroy()) {
        m_scaler = GetComponent<CanvasScaler>();
        scaler = m_scaler.Get();
    }
    if (scaler != nullptr && scaler->enabled()) {
        return scaler->scaleFactor();
    }
    // Zero or negative factors count as 1, which keeps the division in canvasRect valid.
    return m_scaleFactor > 0.f ? m_scaleFactor : 1.f;
}

Rect Canvas::canvasRect() const {
    if (isRootCanvas()) {
        // A 1080 × 1920 screen at factor 1.5 gives 720 × 1280 canvas units.
        const Vector2 size = ScreenInfo::size() / scaleFactor();
        return Rect(Vector2::Zero(), size);
    }
    UIFrame frame;
    if (UILayout::FrameOf(transform(), frame)) return frame.rect;
    return Rect();
}

Rect Canvas::pixelRect() const {
    if (isRootCanvas()) return Rect(Vector2::Zero(), ScreenInfo::size());
    UIFrame frame;
    if (UILayout::FrameOf(transform(), frame)) return frame.ScreenRect();
    return Rect();
}

void Canvas::SetWorldCamera(Camera* camera) { m_camera = camera; }

void Canvas::OnEnable() { s_enabled.push_back(this); }

void Canvas::OnDisable() { s_enabled.erase(std::remove(s_enabled.begin(), s_enabled.end(), this), s_enabled.end()); }

}  // namespace Engine
