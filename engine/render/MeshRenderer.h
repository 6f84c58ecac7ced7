#pragma once
// MeshRenderer: draws a shared Mesh at its object's transform with a simple material: a colour (its
// alpha makes the surface see-through) lit by the scene's directional light and ambient light, or unlit.
//
// Surfaces with alpha < 1 are transparent: the renderer draws them after every opaque surface, sorted
// back to front by the distance of their bounds centre from the camera, without writing depth. A
// renderer with no mesh, alpha 0, or a switched-off component or object draws nothing.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Color.h"

namespace Engine {

/// Draws one mesh with a colour material. Plain component; works headless (the null renderer ignores
/// it). Main thread only.
/// Ownership: owned by its GameObject; shares its mesh with other renderers.
class MeshRenderer : public Component {
public:
    /// A renderer with no mesh (draws nothing until SetMesh).
    MeshRenderer() = default;
    /// A renderer of `mesh` in `color`.
    explicit MeshRenderer(std::shared_ptr<const Mesh> mesh, Color color = Color::White())
        : m_mesh(std::move(mesh)), m_color(color) {}
    /// Leaves the enabled renderers if still listed.
    ~MeshRenderer() override;

    /// The mesh drawn (may be null).
    const std::shared_ptr<const Mesh>& mesh() const { return m_mesh; }
    /// Sets the mesh.
    void SetMesh(std::shared_ptr<const Mesh> mesh) { m_mesh = std::move(mesh); }
    /// Material colour, alpha included.
    Color color() const { return m_color; }
    /// Sets the material colour, alpha included.
    void SetColor(Color color) { m_color = color; }
    /// Material alpha: 1 opaque, below 1 transparent, 0 invisible.
    float alpha() const { return m_color.a; }
    /// Sets only the alpha (clamped to [0, 1]); clouds and fades use this.
    void SetAlpha(float alpha);
    /// True when drawn without lighting (the flat colour: effects, speed lines).
    bool unlit() const { return m_unlit; }
    /// Switches lighting off or on.
    void SetUnlit(bool unlit) { m_unlit = unlit; }
    /// True when the surface goes through the transparent pass.
    bool transparent() const { return m_color.a < 1.f; }
    /// World-space centre of the mesh bounds (the sorting point of transparent surfaces).
    Vector3 worldBoundsCenter() const;

    /// Every enabled renderer on an active object, oldest enable first.
    static const std::vector<MeshRenderer*>& allRenderers();

    /// Joins the enabled renderers. Subclasses that override it call MeshRenderer::OnEnable().
    void OnEnable() override;
    /// Leaves the enabled renderers. Subclasses that override it call MeshRenderer::OnDisable().
    void OnDisable() override;

private:
    std::shared_ptr<const Mesh> m_mesh;
    Color m_color = Color::White();
    bool m_unlit = false;
};

}  // namespace Engine
