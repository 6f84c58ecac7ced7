/*
 * Generates the primitive shapes as indexed triangles and wraps them, or a caller's own geometry,
 * in immutable shared meshes. Primitive picks a default size and calls Get, which looks in a cache
 * and runs Build on a miss; Build fills a Builder through the shape functions and hands its arrays
 * to the Mesh constructor. Create skips the cache and filters the indices first. Both routes end
 * in the constructor, which assigns the id and computes the bounds.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/Log.h"

namespace Engine {
namespace {

// Starts at 1, so 0 is not handed out as an id. Atomic because the constructor, unlike the cache
// in Get, runs without a lock when called through Create.
std::atomic<uint64_t> g_nextMeshId{1};

/// Accumulates vertices and triangles; quads and fans keep the outward winding of the file comment.
struct Builder {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;

    uint32_t Add(Vector3 p, Vector3 n) {
        v.push_back({p, n});
        return static_cast<uint32_t>(v.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { i.insert(i.end(), {a, b, c}); }
    /// Triangle with outward winding: flips it when its algebraic normal disagrees with `outward`.
    void TriFacing(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        // Shape functions may pass corners in either order, since the sign of this cross product
        // decides the winding. On the box's +X face the edges run along +Z and then +Y, their
        // cross product points to -X, and b and c are swapped; the +Z face needs no swap.
        const Vector3 n = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (Vector3::Dot(n, outward) < 0.f) std::swap(b, c);
        Tri(a, b, c);
    }
    /// Flat quad with corners in order around its edge, facing `normal`.
    void Quad(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, Vector3 normal) {
        // The quad gets four vertices of its own, because a vertex shared with a neighbouring face
        // could hold only one normal and would lose the hard edge. A box therefore has 24
        // vertices, not 8.
        const uint32_t a = Add(p0, normal), b = Add(p1, normal), c = Add(p2, normal), d = Add(p3, normal);
        TriFacing(a, b, c, normal);
        TriFacing(a, c, d, normal);
    }
};

void BuildBox(Builder& b, Vector3 size) {
    const Vector3 h = size * 0.5f;
    // Each face: normal and its two in-plane axes (scaled to the half extents).
    const struct {
        Vector3 n, u, w;
    } faces[] = {
        {{1, 0, 0}, {0, 0, h.z}, {0, h.y, 0}},  {{-1, 0, 0}, {0, 0, h.z}, {0, h.y, 0}},
        {{0, 1, 0}, {h.x, 0, 0}, {0, 0, h.z}},  {{0, -1, 0}, {h.x, 0, 0}, {0, 0, h.z}},
        {{0, 0, 1}, {h.x, 0, 0}, {0, h.y, 0}},  {{0, 0, -1}, {h.x, 0, 0}, {0, h.y, 0}},
    };
    for (const auto& f : faces) {
        const Vector3 c = Vector3::Scale(f.n, h);
        // The corners must go round the edge, as Quad splits along the diagonal from the first to
        // the third; a crossed order would give overlapping triangles.
        b.Quad(c - f.u - f.w, c + f.u - f.w, c + f.u + f.w, c - f.u + f.w, f.n);
    }
}

/// A surface of revolution about Y from a profile of (radius, y, normal in the XY half-plane) rings.
struct Ring {
    float radius;
    float y;
    Vector2 normal;  // (radial, y) components
};

void BuildRevolved(Builder& b, const std::vector<Ring>& rings, int segments) {
    const uint32_t base = static_cast<uint32_t>(b.v.size());
    for (const Ring& r : rings) {
        // The last vertex repeats the first one's position at a full turn, so the s + 1 lookups
        // below need no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::sin(a), cz = std::cos(a);
            b.Add({r.radius * cx, r.y, r.radius * cz}, Vector3{r.normal.x * cx, r.normal.y, r.normal.x * cz}.normalized());
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t ring = 0; ring + 1 < rings.size(); ++ring) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With 4 segments the stride is 5: ring 0 holds vertices 0 to 4 and ring 1 holds 5 to
            // 9, so s = 1 joins 1, 2, 6 and 7.
            const uint32_t a = base + static_cast<uint32_t>(ring) * stride + s;
            const uint32_t c = a + stride;
            // Skip triangles that collapse at a pole.
            const Vector3 outward = b.v[a].normal + b.v[c + 1].normal;
            // This triangle has two corners on the current ring and the next one has two on the
            // following ring, so each tests the radius of the ring where it could shrink to a
            // line.
            if (rings[ring].radius > 0.f) b.TriFacing(a, c, a + 1, outward);
            if (rings[ring + 1].radius > 0.f) b.TriFacing(a + 1, c, c + 1, outward);
        }
    }
}

void AddHemisphereRings(std::vector<Ring>& rings, float radius, float centreY, int steps, bool top) {
    for (int k = 0; k <= steps; ++k) {
        // Bottom: from the pole (-90°) up to the equator; top: from the equator up to the pole.
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const float lat = top ? t * Mathf::PI * 0.5f : -Mathf::PI * 0.5f + t * Mathf::PI * 0.5f;
        // The pole gets a radius of exactly 0 instead of a rounded cosine, because BuildRevolved
        // compares with 0 to leave out collapsed triangles. The normal still uses the cosine and
        // sine, so it points straight up or down there.
        const float r = (k == (top ? steps : 0)) ? 0.f : radius * std::cos(lat);
        rings.push_back({r, centreY + radius * std::sin(lat), {std::cos(lat), std::sin(lat)}});
    }
}

void BuildDisc(Builder& b, float radius, float y, int segments, bool up) {
    const Vector3 n = up ? Vector3::Up() : Vector3::Down();
    const uint32_t centre = b.Add({0, y, 0}, n);
    // Taken after the centre is added, so it is the index of the first rim vertex. The rim has its
    // own vertices with the cap's flat normal, apart from those of the cylinder's side.
    const uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        b.Add({radius * std::sin(a), y, radius * std::cos(a)}, n);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) b.TriFacing(centre, first + s, first + s + 1, n);
}

std::shared_ptr<const Mesh> Build(const MeshDesc& d) {
    Builder b;
    // Fewer than 3 segments enclose no volume. Get clamps its key to the same range, so both
    // places must change together.
    const int seg = std::clamp(d.segments, 3, 128);
    const float radius = std::fabs(d.size.x) * 0.5f;
    switch (d.type) {
        case PrimitiveType::Box:
            BuildBox(b, d.size);
            break;
        case PrimitiveType::Sphere: {
            std::vector<Ring> rings;
            // With 16 segments, half is 8 and each hemisphere takes 5 steps, or 6 rings; dropping
            // the shared equator leaves 11. Keeping it twice would add a band of zero height.
            const int half = std::max(2, seg / 2);
            AddHemisphereRings(rings, radius, 0.f, half / 2 + 1, false);
            rings.pop_back();  // the equator is the first ring of the top half
            AddHemisphereRings(rings, radius, 0.f, half / 2 + 1, true);
            BuildRevolved(b, rings, seg);
            break;
        }
        case PrimitiveType::Capsule: {
            // A height below the diameter is raised to it, which leaves body at 0 and gives a
            // sphere. For size (1, 2, 1) the radius is 0.5 and body is 0.5, so the hemispheres are
            // centred at ±0.5 and the poles reach ±1.
            const float height = std::max(std::fabs(d.size.y), 2.f * radius);
            const float body = height * 0.5f - radius;
            std::vector<Ring> rings;
            const int steps = std::max(2, seg / 4);
            AddHemisphereRings(rings, radius, -body, steps, false);
            // Both equator rings are kept here: the band BuildRevolved puts between them is the
            // capsule's straight side.
            AddHemisphereRings(rings, radius, body, steps, true);
            BuildRevolved(b, rings, seg);
            break;
        }
        case PrimitiveType::Cylinder: {
            const float h = std::fabs(d.size.y) * 0.5f;
            BuildRevolved(b, {{radius, -h, {1, 0}}, {radius, h, {1, 0}}}, seg);
            BuildDisc(b, radius, h, seg, true);
            BuildDisc(b, radius, -h, seg, false);
            break;
        }
        case PrimitiveType::Plane: {
            const float x = d.size.x * 0.5f, z = d.size.z * 0.5f;
            b.Quad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, Vector3::Up());
            break;
        }
        case PrimitiveType::Quad: {
            const float x = d.size.x * 0.5f, y = d.size.y * 0.5f;
            b.Quad({-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}, Vector3::Back());
            break;
        }
    }
    // Indexed by the enum's value, so the order must match PrimitiveType and a new type needs an
    // entry.
    static const char* const names[] = {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    return std::make_shared<const Mesh>(std::move(b.v), std::move(b.i), names[static_cast<int>(d.type)]);
}

}  // namespace

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices, std::string name)
    : m_vertices(std::move(vertices)), m_indices(std::move(indices)), m_name(std::move(name)),
      m_id(g_nextMeshId.fetch_add(1)) {
    if (!m_vertices.empty()) {
        // Starting from the first vertex, not from zero, keeps the origin out of the bounds of a
        // mesh that lies away from it. The parameter has been moved from by now, so the body must
        // read m_vertices.
        m_min = m_max = m_vertices.front().position;
        for (const MeshVertex& v : m_vertices) {
            m_min = Vector3::Min(m_min, v.position);
            m_max = Vector3::Max(m_max, v.position);
        }
    }
}

std::shared_ptr<const Mesh> Mesh::Get(const MeshDesc& desc) {
    using Key = std::tuple<int, float, float, float, int>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const Mesh>> cache;
    // Sizes are compared exactly, including components the shape ignores, so two planes differing
    // only in size.y get separate meshes. Segment counts of 1 and 3 share one.
    const Key key{static_cast<int>(desc.type), desc.size.x, desc.size.y, desc.size.z, std::clamp(desc.segments, 3, 128)};
    // Held during Build as well, so two threads asking for the same shape cannot both create it.
    // Build must not call Get, since this mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto mesh = Build(desc);
    cache.emplace(key, mesh);
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    MeshDesc d;
    d.type = type;
    switch (type) {
        case PrimitiveType::Box: d.size = {1, 1, 1}; break;
        case PrimitiveType::Sphere: d.size = {1, 1, 1}; break;
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder: d.size = {1, 2, 1}; break;
        case PrimitiveType::Plane: d.size = {10, 0, 10}; break;
        case PrimitiveType::Quad: d.size = {1, 1, 0}; break;
    }
    return Get(d);
}

std::shared_ptr<const Mesh> Mesh::Create(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices,
                                         std::string name) {
    std::vector<uint32_t> valid;
    valid.reserve(indices.size());
    size_t dropped = 0;
    // The bound leaves out an incomplete last triangle: with 8 indices t stops after 3 and the
    // final two are ignored. One bad index drops its whole triangle, which keeps the rest aligned
    // in threes.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] < vertices.size() && indices[t + 1] < vertices.size() && indices[t + 2] < vertices.size()) {
            valid.insert(valid.end(), {indices[t], indices[t + 1], indices[t + 2]});
        } else {
            ++dropped;
        }
    }
    if (dropped > 0 || indices.size() % 3 != 0) {
        Log::Write(LogSeverity::Error, "Render",
                   "Mesh::Create(" + name + "): dropped " + std::to_string(dropped) +
                       " triangles with out-of-range indices and " + std::to_string(indices.size() % 3) +
                       " trailing indices");
    }
    // The mesh is returned even when triangles were dropped, possibly with none left. Vertices are
    // not filtered, so unused ones still count towards the bounds.
    return std::make_shared<const Mesh>(std::move(vertices), std::move(valid), std::move(name));
}

}  // namespace Engine
