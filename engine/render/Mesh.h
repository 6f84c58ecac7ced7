#pragma once
// Mesh: immutable triangle geometry (positions and normals) shared by any number of MeshRenderers,
// and the procedural primitives the game is built from.
//
// Primitives are data: a MeshDesc (shape, size, segments) names one, and Mesh::Get(desc) builds it the
// first time and hands out the same shared mesh afterwards, so a hundred crowd capsules cost one mesh.
// Size is in metres; the unit primitives (Mesh::Primitive) follow the usual conventions: a 1 m box, a
// 1 m-diameter sphere, 2 m-high capsules and cylinders of 1 m diameter standing on the Y axis, a 10 × 10 m
// ground plane facing +Y, a 1 m quad facing -Z (towards a camera looking along +Z). All are centred on
// their origin.
//
// Winding: the algebraic cross product (b - a) × (c - a) of every triangle points out of the surface
// (with the engine's left-handed axes this is clockwise as seen from outside); the GL backend culls on
// that basis.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {

/// One mesh vertex: position and unit normal in the mesh's own space (metres).
struct MeshVertex {
    Vector3 position;  ///< Position.
    Vector3 normal;    ///< Unit normal.
};

/// Shapes Mesh::Get can build.
enum class PrimitiveType : uint8_t {
    Box,       ///< size = edge lengths (x, y, z); flat faces.
    Sphere,    ///< size.x = diameter; segments around, segments/2 rings.
    Capsule,   ///< size.x = diameter, size.y = total height along Y (at least the diameter).
    Cylinder,  ///< size.x = diameter, size.y = height along Y; capped.
    Plane,     ///< size.x × size.z on the XZ plane, facing +Y.
    Quad,      ///< size.x × size.y on the XY plane, facing -Z.
};

/// What to build: the data that names a procedural mesh. Equal descriptions share one mesh.
struct MeshDesc {
    PrimitiveType type = PrimitiveType::Box;  ///< Shape.
    Vector3 size = Vector3::One();            ///< Size in metres (meaning per PrimitiveType).
    int segments = 16;                        ///< Segments around curved shapes (clamped to [3, 128]).
};

/// Immutable triangle mesh. Created through Get/Primitive/Create and shared as shared_ptr<const Mesh>.
/// Thread: build and read on any thread; the primitive cache is guarded by a lock.
/// Ownership: shared by every renderer that holds it; the primitive cache keeps its meshes for the process.
class Mesh {
public:
    /// The shared mesh described by `desc`, built on first request.
    static std::shared_ptr<const Mesh> Get(const MeshDesc& desc);
    /// The unit primitive of `type` (see the file comment for the sizes).
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
    /// A mesh from explicit data (indices into `vertices`, three per triangle; invalid triangles are
    /// dropped with an error logged). Not cached.
    static std::shared_ptr<const Mesh> Create(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices,
                                              std::string name = "Mesh");

    /// Vertices.
    const std::vector<MeshVertex>& vertices() const { return m_vertices; }
    /// Triangle list indices.
    const std::vector<uint32_t>& indices() const { return m_indices; }
    /// Number of triangles.
    int triangleCount() const { return static_cast<int>(m_indices.size() / 3); }
    /// Smallest corner of the axis-aligned bounds (mesh space).
    Vector3 boundsMin() const { return m_min; }
    /// Largest corner of the axis-aligned bounds (mesh space).
    Vector3 boundsMax() const { return m_max; }
    /// Centre of the bounds (mesh space).
    Vector3 boundsCenter() const { return (m_min + m_max) * 0.5f; }
    /// A name for diagnostics ("Box", "Capsule", ...).
    const std::string& name() const { return m_name; }
    /// Process-unique id (never reused); GPU caches key on it.
    uint64_t id() const { return m_id; }

    /// Use Create/Get; public only for make_shared.
    Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices, std::string name);

private:
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    Vector3 m_min;
    Vector3 m_max;
    std::string m_name;
    uint64_t m_id;
};

}  // namespace Engine
