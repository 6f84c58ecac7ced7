#pragma once
// Canvas: the root of a UI tree and its draw/hit-test ordering.
//
// Ordering (drawing and hit testing agree): every root canvas, and every nested canvas with
// overrideSorting, forms one sorting group. Groups are ordered by sortingLayerValue, then sortingOrder,
// then creation (a canvas created later is on top of an equal one). Within a group, objects are
// ordered by the hierarchy: parent before children, earlier siblings before later ones, so later
// siblings draw on top and take clicks first. A nested canvas without overrideSorting is simply part of
// its parent's group. A disabled canvas hides its whole subtree.
// A root canvas covers the whole screen (its own RectTransform values are ignored); its size in canvas
// units is the screen size divided by its scale factor (the CanvasScaler on the same object, else 1).
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Camera;  // the rendering system's camera
class CanvasScaler;

/// How a canvas is placed. Both modes cover the screen; with a camera the renderer draws the canvas
/// through that camera (in front of its scene) instead of over everything.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

/// A UI root. Ownership: owned by its GameObject; refers to its camera weakly.
class Canvas : public Component {
public:
    /// How the canvas is placed (default ScreenSpaceOverlay).
    RenderMode renderMode() const { return m_renderMode; }
    /// Sets the render mode.
    void SetRenderMode(RenderMode mode) { m_renderMode = mode; }
    /// Camera that renders the canvas in ScreenSpaceCamera mode; null when unset or destroyed.
    Camera* worldCamera() const { return m_camera.Get(); }
    /// Sets the camera (the action replay swaps it); held weakly.
    void SetWorldCamera(Camera* camera);
    /// Distance in front of the camera at which the renderer places the canvas (metres).
    float planeDistance() const { return m_planeDistance; }
    /// Sets the plane distance.
    void SetPlaneDistance(float distance) { m_planeDistance = distance; }

    /// Value of the sorting layer (higher layers are on top).
    int sortingLayerValue() const { return m_sortingLayerValue; }
    /// Sets the sorting layer value.
    void SetSortingLayerValue(int value) { m_sortingLayerValue = value; }
    /// Order within the sorting layer (higher is on top).
    int sortingOrder() const { return m_sortingOrder; }
    /// Sets the order within the layer.
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    /// For a nested canvas: sort on its own instead of as part of the parent canvas (default false).
    bool overrideSorting() const { return m_overrideSorting; }
    /// Sets overrideSorting.
    void SetOverrideSorting(bool value) { m_overrideSorting = value; }

    /// True when no ancestor carries a Canvas.
    bool isRootCanvas() const;
    /// The top-most canvas above (or at) this one.
    Canvas& rootCanvas();
    /// Screen pixels per canvas unit: the enabled CanvasScaler's factor, else scaleFactor set here (1).
    float scaleFactor() const;
    /// Scale factor used when there is no scaler (ConstantPixelSize behaviour).
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }
    /// The canvas rect in canvas units: a root canvas spans the screen (x, y from 0); a nested canvas
    /// answers its rect transform's rect.
    Rect canvasRect() const;
    /// The canvas rect in screen pixels.
    Rect pixelRect() const;

    /// Canvases currently enabled on active objects, in the order they became enabled (UI system).
    static const std::vector<Canvas*>& enabledCanvases() { return s_enabled; }

    /// Registers with the UI system.
    void OnEnable() override;
    /// Unregisters.
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> s_enabled;

    WeakRef<Camera> m_camera;
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    float m_planeDistance = 100.f;
    float m_scaleFactor = 1.f;
    mutable WeakRef<CanvasScaler> m_scaler;  // this object's first scaler, remembered
    int m_sortingLayerValue = 0;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
};

}  // namespace Engine
