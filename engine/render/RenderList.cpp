/*
 * Turns the current scene into sorted draw lists for one frame. Build first settles the clear
 * colours and the light, which are needed even without a camera, then the camera matrices, and
 * then tests each enabled renderer against the view before sorting. The matrices must come before
 * the loop, since both culling and sorting distance use them.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace Engine {
namespace {

/// Normal matrix of a TRS placement: rotation times inverse scale (the inverse transpose of R·S).
Matrix4x4 NormalMatrix(Quaternion rotation, Vector3 scale) {
    // A scale axis flattened to zero gives 0 instead of a division by zero, so no infinity reaches
    // the matrix.
    auto inv = [](float s) { return std::fabs(s) > 1e-8f ? 1.f / s : 0.f; };
    return Matrix4x4::TRS(Vector3::Zero(), rotation, {inv(scale.x), inv(scale.y), inv(scale.z)});
}

/// True when a sphere (world centre, radius) lies entirely outside one of the clip planes.
bool OutsideFrustum(const Matrix4x4& viewProjection, Vector3 centre, float radius) {
    // Gribb–Hartmann: the planes are sums and differences of the matrix rows.
    auto row = [&](int r) {
        return std::array<float, 4>{viewProjection(r, 0), viewProjection(r, 1), viewProjection(r, 2), viewProjection(r, 3)};
    };
    const auto r3 = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        const auto ra = row(axis);
        // Clip space keeps -w <= axis <= w, so row 3 plus and minus each axis row gives the two
        // opposite planes, with positive values inside.
        for (float sign : {1.f, -1.f}) {
            const float a = r3[0] + sign * ra[0], b = r3[1] + sign * ra[1], c = r3[2] + sign * ra[2];
            const float d = r3[3] + sign * ra[3];
            const float len = std::sqrt(a * a + b * b + c * c);
            // Dividing by the normal's length makes this a true distance that can be compared with
            // the radius. A sphere outside near a frustum corner may still pass, which costs only
            // a needless draw.
            if (len > 0.f && (a * centre.x + b * centre.y + c * centre.z + d) / len < -radius) return true;
        }
    }
    return false;
}

}  // namespace

void RenderList::Build(float aspect) {
    opaque.clear();
    transparent.clear();
    camera = Camera::current();
    ambient = RenderSettings::ambientLight();
    if (const Light* light = Light::main()) {
        // The light's direction is the way it travels; the list stores the opposite, from surface
        // to light.
        toLight = (-light->direction()).normalized();
        const Color c = light->color();
        const float k = light->intensity();
        lightColor = {c.r * k, c.g * k, c.b * k, 1.f};
    } else {
        toLight = Vector3::Up();
        lightColor = Color::Black();
    }
    if (camera == nullptr || camera->clearMode() == CameraClear::Sky) {
        clearTop = RenderSettings::skyColor();
        clearBottom = RenderSettings::horizonColor();
    } else {
        clearTop = clearBottom = camera->backgroundColor();
    }
    // With no camera both lists stay empty and the matrices keep their earlier values, so readers
    // must check camera first.
    if (camera == nullptr) return;

    view = camera->worldToCameraMatrix();
    projection = camera->projectionMatrix(aspect);
    viewProjection = projection * view;
    cameraPosition = camera->transform().position();

    for (const MeshRenderer* r : MeshRenderer::allRenderers()) {
        const Mesh* mesh = r->mesh().get();
        if (mesh == nullptr || mesh->indices().empty() || r->alpha() <= 0.f || r->IsPendingDestroy()) continue;
        const Transform& t = r->transform();
        const Vector3 scale = t.lossyScale();
        SurfaceDraw d;
        d.mesh = mesh;
        d.renderer = r;
        d.model = Matrix4x4::TRS(t.position(), t.rotation(), scale);
        const Vector3 centre = d.model.MultiplyPoint3x4(mesh->boundsCenter());
        // Half the scaled diagonal encloses the box under any rotation: a 1 m box scaled (2, 1, 1)
        // has half extents (1, 0.5, 0.5) and a radius of about 1.22.
        const Vector3 half = Vector3::Scale(mesh->boundsMax() - mesh->boundsMin(), scale) * 0.5f;
        const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
        if (OutsideFrustum(viewProjection, centre, radius)) continue;
        d.normalMatrix = NormalMatrix(t.rotation(), scale);
        d.color = r->color();
        d.unlit = r->unlit();
        // View space has points in front of the camera at negative z, so the sign is flipped to
        // make distance grow away from it.
        d.distance = -view.MultiplyPoint3x4(centre).z;
        (r->transparent() ? transparent : opaque).push_back(d);
    }
    // Stable sorting keeps surfaces at equal distance in enable order, so their draw order does
    // not flip between frames.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const SurfaceDraw& a, const SurfaceDraw& b) { return a.distance < b.distance; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const SurfaceDraw& a, const SurfaceDraw& b) { return a.distance > b.distance; });
}

}  // namespace Engine
