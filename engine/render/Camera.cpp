/*
 * Turns a transform and lens settings into view and projection matrices, converts points between
 * world and screen with them, and picks the camera to draw. Enabled cameras share one list, which
 * OnEnable joins and OnDisable and the destructor leave. The current camera is searched for on
 * each call, so a new depth counts at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/detail/EnabledList.h"
#include "engine/ui/ScreenInfo.h"

namespace Engine {
namespace {
auto& Cameras() { return detail::EnabledList<Camera>::Of(); }
}  // namespace

Camera::~Camera() { Cameras().Remove(this); }

void Camera::SetFieldOfView(float degrees) { m_fov = std::clamp(degrees, 1.f, 179.f); }

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    m_near = std::max(nearPlane, 0.001f);
    // Uses the near plane already clamped, so the depth range cannot be empty: (0, 0) becomes
    // 0.001 and 0.001001.
    m_far = std::max(farPlane, m_near * 1.001f);
}

void Camera::SetBackgroundColor(Color color) {
    m_background = color;
    m_clear = CameraClear::SolidColor;
}

float Camera::aspect() const {
    if (m_aspect > 0.f) return m_aspect;
    return static_cast<float>(ScreenInfo::width()) / static_cast<float>(ScreenInfo::height());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The engine's world is left-handed with forward +Z; OpenGL's camera looks down -Z. Inverting the
    // camera's pose and mirroring Z converts one into the other.
    const Transform& t = transform();
    // The object's scale is left out, or a scaled object would distort the view.
    const Matrix4x4 pose = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::One());
    return Matrix4x4::Scale({1.f, 1.f, -1.f}) * pose.inverse();
}

Matrix4x4 Camera::projectionMatrix() const { return Matrix4x4::Perspective(m_fov, aspect(), m_near, m_far); }

Matrix4x4 Camera::projectionMatrix(float targetAspect) const {
    const float a = m_aspect > 0.f ? m_aspect : (targetAspect > 0.f ? targetAspect : aspect());
    return Matrix4x4::Perspective(m_fov, a, m_near, m_far);
}

Vector3 Camera::WorldToScreenPoint(Vector3 worldPoint) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(worldPoint);
    const Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    const Vector2 size = ScreenInfo::size();
    // Maps -1..1 to pixels: on an 800 pixel wide screen, ndc.x = 0.5 lands at 600.
    return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, -view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
    const Vector2 size = ScreenInfo::size();
    const float ndcX = screenPoint.x / size.x * 2.f - 1.f;
    const float ndcY = screenPoint.y / size.y * 2.f - 1.f;
    const Matrix4x4 proj = projectionMatrix();
    // Camera-space point at distance z along the view axis whose projection lands on (ndcX, ndcY).
    const float z = screenPoint.z;
    // Undoes the projection's scale and divide by depth: with ndcX = 0.5, z = 10 and proj(0, 0) =
    // 1, the camera-space x is 5.
    const Vector3 view{ndcX * z / proj(0, 0), ndcY * z / proj(1, 1), -z};
    return worldToCameraMatrix().inverse().MultiplyPoint3x4(view);
}

void Camera::MakeCurrent() {
    float top = m_depth;
    for (const Camera* c : Cameras().items()) {
        // Ties are raised too. From depth 0 with others at 0 and 3, top goes to 1 and then 4; a
        // camera already above the rest keeps its depth.
        if (c != this && c->m_depth >= top) top = c->m_depth + 1.f;
    }
    m_depth = top;
}

Camera* Camera::current() {
    Camera* best = nullptr;
    for (Camera* c : Cameras().items()) {
        if (c->IsPendingDestroy()) continue;  // leaves at the end of the frame; already out of the picture
        // With >=, the later list entry wins between equal depths.
        if (best == nullptr || c->m_depth >= best->m_depth) best = c;
    }
    return best;
}

Camera* Camera::main() {
    for (Camera* c : Cameras().items()) {
        if (c->CompareTag("MainCamera") && !c->IsPendingDestroy()) return c;
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Cameras().items(); }

void Camera::OnEnable() { Cameras().Add(this); }

void Camera::OnDisable() { Cameras().Remove(this); }

}  // namespace Engine
