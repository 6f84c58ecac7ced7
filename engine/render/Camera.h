#pragma once
// Camera: a perspective view of the scene from its transform (looking along forward, +Z, with up +Y).
//
// The current camera: the renderer draws the view of Camera::current(), the enabled camera on an active
// object with the highest depth; between equal depths the one enabled most recently wins. So a replay
// camera of depth 1 switched on over the main camera (depth 0) takes over at once, and switching it
// off hands the view back; MakeCurrent() does the same by raising the depth above every other camera.
// Each camera clears to the sky (RenderSettings) or to its own background colour.
//
// Screen points are pixels with the origin at the bottom-left (the UI's convention); the aspect ratio is
// the screen's (ScreenInfo) unless set.
#include <vector>

#include "engine/Component.h"
#include "engine/render/Matrix4x4.h"
#include "engine/ui/Color.h"

namespace Engine {

/// What a camera fills the frame with before drawing.
enum class CameraClear : uint8_t {
    Sky,         ///< The sky gradient of RenderSettings.
    SolidColor,  ///< The camera's backgroundColor.
};

/// A perspective camera. Plain component; works headless (projections, current-camera rule). Main thread.
/// Ownership: owned by its GameObject.
class Camera : public Component {
public:
    Camera() = default;
    /// Leaves the enabled cameras if still listed.
    ~Camera() override;

    /// Vertical field of view in degrees (default 60).
    float fieldOfView() const { return m_fov; }
    /// Sets the vertical field of view (clamped to [1, 179] degrees).
    void SetFieldOfView(float degrees);
    /// Near clip plane in metres (default 0.3).
    float nearClipPlane() const { return m_near; }
    /// Far clip plane in metres (default 1000).
    float farClipPlane() const { return m_far; }
    /// Sets both clip planes (near at least 0.001 m, far beyond near).
    void SetClipPlanes(float nearPlane, float farPlane);
    /// Draw priority: the enabled camera with the highest depth is current (default 0).
    float depth() const { return m_depth; }
    /// Sets the depth.
    void SetDepth(float depth) { m_depth = depth; }
    /// What the frame is cleared to (default the sky).
    CameraClear clearMode() const { return m_clear; }
    /// Sets the clear mode.
    void SetClearMode(CameraClear mode) { m_clear = mode; }
    /// Colour used with CameraClear::SolidColor.
    Color backgroundColor() const { return m_background; }
    /// Sets the solid background colour and switches the clear mode to SolidColor.
    void SetBackgroundColor(Color color);
    /// Width / height ratio: the one set, else the screen's.
    float aspect() const;
    /// Fixes the aspect ratio (> 0), or follows the screen again with 0.
    void SetAspect(float aspect) { m_aspect = aspect > 0.f ? aspect : 0.f; }

    /// World → camera space (OpenGL's: right-handed, looking down -Z).
    Matrix4x4 worldToCameraMatrix() const;
    /// Camera → clip space for this camera's aspect.
    Matrix4x4 projectionMatrix() const;
    /// Camera → clip space for a target of the given width / height ratio (a fixed aspect still wins).
    Matrix4x4 projectionMatrix(float targetAspect) const;
    /// World point → screen point: x, y in pixels (bottom-left origin) of a screen of ScreenInfo's size,
    /// z the distance in front of the camera in metres (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 worldPoint) const;
    /// Screen point (pixels, bottom-left origin) and distance z in front of the camera → world point.
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;

    /// Makes this camera current: raises its depth above every other enabled camera.
    void MakeCurrent();
    /// The current camera (see the file comment), or nullptr when none is enabled.
    static Camera* current();
    /// The first enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Every enabled camera on an active object, oldest enable first.
    static const std::vector<Camera*>& allCameras();

    /// Joins the enabled cameras. Subclasses that override it call Camera::OnEnable().
    void OnEnable() override;
    /// Leaves the enabled cameras. Subclasses that override it call Camera::OnDisable().
    void OnDisable() override;

private:
    float m_fov = 60.f;
    float m_near = 0.3f;
    float m_far = 1000.f;
    float m_depth = 0.f;
    float m_aspect = 0.f;
    CameraClear m_clear = CameraClear::Sky;
    Color m_background{0.19f, 0.30f, 0.47f, 1.f};
};

}  // namespace Engine
