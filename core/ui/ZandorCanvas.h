#pragma once
// ZandorCanvas: the component on the game's root canvas that fits the UI into the device's safe area
// and shows the background sprite.
//
// A root canvas always spans the whole screen, so the UI content lives in a canvas rectangle below it
// (`m_canvas`, usually a nested canvas that the screen manager and the core UI are given). Once before
// its first frame: m_bgSprite is shown in m_backgroundImage (the background image's object is hidden
// when there is no sprite); the canvas rectangle is stretched over the full root canvas and, when
// enabled, its bottom edge is inset by (safe area y ÷ screen height) × canvas height and its top edge by
// the share of the screen above the safe area, so that content stays clear of notches and system bars.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Canvas;
class Image;
}  // namespace Engine

namespace ZDCore {

/// Safe-area fitting and background of the root canvas. Ownership: owned by its GameObject; refers to
/// the canvas rectangle and the background image weakly.
class ZandorCanvas : public Engine::Component {
public:
    /// The canvas whose rectangle holds the UI (a nested canvas below the root canvas).
    void SetCanvas(Engine::Canvas* canvas);
    /// The content canvas, or nullptr.
    Engine::Canvas* GetCanvas() const { return m_canvas.Get(); }
    /// The full-screen image that shows the background sprite.
    void SetBackgroundImage(Engine::Image* image);
    /// The sprite shown behind the UI ("" = none: the background image is hidden).
    void SetBackgroundSprite(std::string sprite) { m_bgSprite = std::move(sprite); }
    /// Keep content below the top of the safe area (default true).
    void SetUseTopSafeArea(bool value) { m_useTopSafeArea = value; }
    /// Keep content above the bottom of the safe area (default true).
    void SetUseBottomSafeArea(bool value) { m_useBottomSafeArea = value; }

    /// Shows the background and fits the canvas rectangle (see the file comment).
    void Start() override;
    /// Fits the canvas rectangle to the current screen and safe area now (Start calls it).
    void FitToSafeArea();

private:
    Engine::WeakRef<Engine::Canvas> m_canvas;
    Engine::WeakRef<Engine::Image> m_backgroundImage;
    std::string m_bgSprite;
    bool m_useTopSafeArea = true;
    bool m_useBottomSafeArea = true;
};

}  // namespace ZDCore
