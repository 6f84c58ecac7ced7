/*
 * Keeps the shared list of enabled renderers in step with the component's enable and disable
 * calls.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/detail/EnabledList.h"

namespace Engine {
namespace {
auto& Renderers() { return detail::EnabledList<MeshRenderer>::Of(); }
}  // namespace

// Removes again here so the list never keeps a pointer to a destroyed renderer.
MeshRenderer::~MeshRenderer() { Renderers().Remove(this); }

void MeshRenderer::SetAlpha(float alpha) { m_color.a = std::clamp(alpha, 0.f, 1.f); }

Vector3 MeshRenderer::worldBoundsCenter() const {
    // Without a mesh there are no bounds to transform, so the object's position stands in.
    return m_mesh ? transform().TransformPoint(m_mesh->boundsCenter()) : transform().position();
}

const std::vector<MeshRenderer*>& MeshRenderer::allRenderers() { return Renderers().items(); }

void MeshRenderer::OnEnable() { Renderers().Add(this); }

void MeshRenderer::OnDisable() { Renderers().Remove(this); }

}  // namespace Engine
