/*
 * Applies the background choice once and then the safe-area insets when the component starts. The
 * canvas and the image are held weakly, so one that is unset or already destroyed skips its step
 * without an error. A sprite or inset switch set after Start is only stored; calling FitToSafeArea
 * again picks up the switches, but not the sprite.
 */
#include "core/ui/ZandorCanvas.h"

#include "core/Debugger.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"

namespace ZDCore {

void ZandorCanvas::SetCanvas(Engine::Canvas* canvas) { m_canvas = canvas; }

void ZandorCanvas::SetBackgroundImage(Engine::Image* image) { m_backgroundImage = image; }

void ZandorCanvas::Start() {
    if (Engine::Image* background = m_backgroundImage.Get()) {
        if (m_bgSprite.empty()) {
            background->gameObject().SetActive(false);
        } else {
            background->SetSprite(m_bgSprite);
            background->gameObject().SetActive(true);
        }
    }
    FitToSafeArea();
}

void ZandorCanvas::FitToSafeArea() {
    Engine::Canvas* canvas = m_canvas.Get();
    if (canvas == nullptr) return;
    auto* rect = dynamic_cast<Engine::RectTransform*>(&canvas->transform());
    if (rect == nullptr || canvas->isRootCanvas()) {
        Debugger::Warning(
            "ZandorCanvas: the content canvas must be a UI object below the root canvas; "
            "the safe area is not applied",
            Subsystem::UI);
        return;
    }
    const Engine::Vector2 screen = Engine::ScreenInfo::size();
    const Engine::Rect safe = Engine::ScreenInfo::safeArea();
    const float canvasHeight = canvas->rootCanvas().canvasRect().height;
    // Screen pixels are rescaled to canvas units: with screen height 2400, safe y 60, yMax 2300
    // and canvas height 1200, bottom is 30 and top is 50.
    const float bottom = m_useBottomSafeArea ? safe.y / screen.y * canvasHeight : 0.f;
    const float top = m_useTopSafeArea ? (screen.y - safe.yMax()) / screen.y * canvasHeight : 0.f;
    rect->StretchToParent();
    rect->SetOffsetMin({0.f, bottom});
    rect->SetOffsetMax({0.f, -top});
}

}  // namespace ZDCore
