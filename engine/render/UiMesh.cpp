/*
 * Turns the frame's draw items into one flat triangle list, plus runs of vertices that share a
 * texture. Build walks the items in order and hands each to AddText or AddImage. Both pick the
 * texture with UseBatch first and then emit vertices through Quad or Triangle, which add to the
 * count of the last batch, so a batch has to be open before the first vertex. Batches hold
 * pointers into the draw items, the sprite table and the fonts, so those must outlive the drawing
 * of the mesh.
 */
#include "engine/render/UiMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprites.h"

namespace Engine {
namespace {

/// Maps a point of the item's rect to the texture: u left→right, v top→bottom (image rows).
struct UvMap {
    Rect rect;
    // Returns v and writes u. The y axis is flipped because screen y grows upwards and image rows
    // downwards: in a rect with y 100 and height 50, y 150 gives v 0 and y 100 gives v 1. A side
    // of zero length gives 0 instead of a division by zero.
    float Map(float x, float y, float& u) const {
        u = rect.width != 0.f ? (x - rect.x) / rect.width : 0.f;
        return rect.height != 0.f ? 1.f - (y - rect.y) / rect.height : 0.f;
    }
};

/// Point where the ray from `c` at `angleDeg` leaves the rect (c inside or on its edge).
Vector2 RayExit(const Rect& r, Vector2 c, float angleDeg) {
    // Takes the nearest of the sides the ray heads for. In a 100 by 50 rect at the origin, from
    // the centre at 45 degrees, the top is nearer (t about 35) than the right side (about 71), so
    // the exit is (75, 50). The 1e-6 threshold also absorbs the rounding left by sin and cos at
    // right angles; from a pivot lying on an edge, that residue would give t = 0 and collapse the
    // ray.
    const float dx = std::cos(angleDeg * Mathf::Deg2Rad), dy = std::sin(angleDeg * Mathf::Deg2Rad);
    float t = INFINITY;
    if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.xMin() - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.yMin() - c.y) / dy);
    if (!std::isfinite(t) || t < 0.f) t = 0.f;
    return {c.x + dx * t, c.y + dy * t};
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 here and the next line lifts it to 270.
    a = std::fmod(a, 360.f);
    return a < 0.f ? a + 360.f : a;
}

}  // namespace

void UiMesh::Build(const std::vector<DrawItem>& items, const Camera* current) {
    vertices.clear();
    batches.clear();
    for (const DrawItem& item : items) {
        if (item.color.a <= 0.f) continue;
        // Items without a camera pass whichever camera is on screen.
        if (item.camera != nullptr && item.camera != current) continue;
        if (item.kind == DrawItem::Kind::Text) {
            AddText(item);
        } else {
            AddImage(item);
        }
    }
}

void UiMesh::UseBatch(UiBatch::Source source, const PixelImage* image, const std::string* name, Font* font) {
    if (!batches.empty()) {
        UiBatch& last = batches.back();
        // Only the directly preceding batch may be extended; joining an earlier one would change
        // the order in which items cover each other.
        if (last.source == source && last.image == image && last.font == font) return;
        if (last.count == 0) {  // nothing drawn with it: reuse the slot
            last = {source, image, name, font, static_cast<uint32_t>(vertices.size()), 0};
            return;
        }
    }
    batches.push_back({source, image, name, font, static_cast<uint32_t>(vertices.size()), 0});
}

void UiMesh::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    batches.back().count += 3;
}

void UiMesh::Quad(const Rect& r, float u0, float v0, float u1, float v1, const Color& c) {
    // u0/v0 belong to the top-left corner, u1/v1 to the bottom-right.
    const UiVertex bl{r.xMin(), r.yMin(), u0, v1, c.r, c.g, c.b, c.a};
    const UiVertex br{r.xMax(), r.yMin(), u1, v1, c.r, c.g, c.b, c.a};
    const UiVertex tr{r.xMax(), r.yMax(), u1, v0, c.r, c.g, c.b, c.a};
    const UiVertex tl{r.xMin(), r.yMax(), u0, v0, c.r, c.g, c.b, c.a};
    // Both triangles share the bl-tr diagonal and run counter-clockwise with y up.
    Triangle(bl, br, tr);
    Triangle(bl, tr, tl);
}

void UiMesh::AddImage(const DrawItem& item) {
    const Rect& r = item.screenRect;
    if (r.width <= 0.f || r.height <= 0.f) return;
    const PixelImage* image = item.sprite.empty() ? nullptr : Sprites::Find(item.sprite);
    if (image != nullptr) {
        // Stores the address of the item's own string, not a copy. A merged batch keeps the name
        // of its first item.
        UseBatch(UiBatch::Source::Sprite, image, &item.sprite, nullptr);
    } else {
        UseBatch(UiBatch::Source::White, nullptr, nullptr, nullptr);
    }
    const Color& c = item.color;
    const float amount = std::clamp(item.fillAmount, 0.f, 1.f);
    // A full fill is the plain quad whatever the method, so the partial fills below see amounts
    // strictly between 0 and 1.
    if (item.imageType != ImageType::Filled || amount >= 1.f) {
        Quad(r, 0.f, 0.f, 1.f, 1.f, c);
        return;
    }
    // The batch chosen above may stay empty; the next UseBatch can take over its slot.
    if (amount <= 0.f) return;

    UvMap uv{r};
    if (item.fillMethod == FillMethod::Horizontal || item.fillMethod == FillMethod::Vertical) {
        Rect part = r;
        const bool fromFar = item.fillOrigin == 1;  // right / top
        if (item.fillMethod == FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (fromFar) part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * amount;
            if (fromFar) part.y = r.yMax() - part.height;
        }
        float u0, u1;
        // Texture coordinates are measured against the whole rect, so the picture is uncovered,
        // not squeezed. Filling a quarter from the right of a rect 200 wide at x 0 draws x 150 to
        // 200 with u 0.75 to 1.
        const float v0 = uv.Map(part.xMin(), part.yMax(), u0);
        const float v1 = uv.Map(part.xMax(), part.yMin(), u1);
        Quad(part, u0, v0, u1, v1, c);
        return;
    }

    // Radial fills: the pivot, the inside angle range [inside, inside + sweep] and where the fill starts.
    const int origin = ((item.fillOrigin % 4) + 4) % 4;
    Vector2 pivot = r.center();
    float sweep = 360.f, start = 0.f;
    if (item.fillMethod == FillMethod::Radial360) {
        static const float starts[] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
        // The origin was folded into 0..3 above, negatives included (-1 becomes 3), so the table
        // lookups stay in range.
        start = starts[origin];
    } else if (item.fillMethod == FillMethod::Radial180) {
        sweep = 180.f;
        static const float inside[] = {0.f, -90.f, 180.f, 90.f};  // bottom, left, top, right edge
        const Vector2 pivots[] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()},
                                  {r.xMax(), r.center().y}};
        pivot = pivots[origin];
        // Angles run counter-clockwise from the +x axis, and inside[] is the low end of the
        // half-turn facing into the rect. A clockwise fill starts at the high end and turns down:
        // from the bottom edge at amount 0.5 it covers 180 to 90, a counter-clockwise one 0 to 90.
        start = item.fillClockwise ? inside[origin] + sweep : inside[origin];
    } else {  // Radial90
        sweep = 90.f;
        static const float inside[] = {0.f, -90.f, 180.f, 90.f};  // bottom-left, top-left, top-right, bottom-right
        const Vector2 pivots[] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        pivot = pivots[origin];
        start = item.fillClockwise ? inside[origin] + sweep : inside[origin];
    }
    const float dir = item.fillClockwise ? -1.f : 1.f;
    const float extent = sweep * amount;

    // Boundary points in sweep order: the start ray, every rect corner inside the swept range, the end ray.
    float phis[6];
    // Start, at most four corners and the end fill exactly the six slots.
    int count = 0;
    phis[count++] = 0.f;
    const Vector2 corners[] = {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
    for (const Vector2& k : corners) {
        const Vector2 d = k - pivot;
        // A corner that is itself the pivot, as in Radial90, has no direction to measure.
        if (d.sqrMagnitude() < 1e-6f) continue;
        // How far the sweep has turned on reaching this corner, in either direction. In a square
        // filled clockwise from the bottom (start -90), the bottom-left corner lies at -135 and
        // gives 45. At amount 0.25 the extent is 90, so it is the one corner inside and the fan
        // has two triangles. Without that point the fan would cut straight across the corner.
        const float phi = Wrap360(dir * (std::atan2(d.y, d.x) * Mathf::Rad2Deg - start));
        // The margin drops corners lying on the start or end ray, which would add slivers of no
        // area.
        if (phi > 1e-4f && phi < extent - 1e-4f) phis[count++] = phi;
    }
    phis[count++] = extent;
    for (int i = 1; i < count; ++i) {  // insertion sort: at most six angles
        for (int j = i; j > 0 && phis[j] < phis[j - 1]; --j) std::swap(phis[j], phis[j - 1]);
    }

    auto vertexAt = [&](Vector2 p) {
        UiVertex v{p.x, p.y, 0.f, 0.f, c.r, c.g, c.b, c.a};
        v.v = uv.Map(p.x, p.y, v.u);
        return v;
    };
    const UiVertex centre = vertexAt(pivot);
    UiVertex previous = vertexAt(RayExit(r, pivot, start + dir * phis[0]));
    for (int i = 1; i < count; ++i) {
        const UiVertex next = vertexAt(RayExit(r, pivot, start + dir * phis[i]));
        Triangle(centre, previous, next);
        previous = next;
    }
}

void UiMesh::AddText(const DrawItem& item) {
    if (item.text.empty() || item.fontSize <= 0) return;
    Font* font = Font::Named(item.font).get();
    if (font == nullptr) return;  // reported once by Font::Named
    m_glyphs.clear();
    // The font size is in canvas units: 20 at 1.5 pixels per unit is laid out at 30 pixels.
    font->Layout(item.text, static_cast<float>(item.fontSize) * item.pixelsPerUnit, item.screenRect, item.alignment,
                 m_glyphs);
    // Leaving before UseBatch lets the items around a text without glyphs still share a batch.
    if (m_glyphs.empty()) return;
    UseBatch(UiBatch::Source::Glyphs, nullptr, nullptr, font);
    for (const GlyphQuad& g : m_glyphs) Quad(g.screen, g.u0, g.v0, g.u1, g.v1, item.color);
}

float UiMesh::CoveredArea() const {
    float area = 0.f;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const UiVertex &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
        // Half the cross product, made positive so winding doesn't matter. Overlaps count each
        // time: two 10 by 10 quads on the same spot give 200.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

}  // namespace Engine
