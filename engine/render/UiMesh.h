#pragma once
// UiMesh: the UI draw list turned into triangles, on the CPU, so the GL backend only uploads and draws
// it (and tests can check coverage without a GPU).
//
// Images become quads, or for Filled images the visible part: a clipped quad for Horizontal/Vertical
// fills, a fan over the swept sector for the radial fills (Radial360 pivots on the centre, Radial180 on
// the middle of the origin edge, Radial90 on the origin corner). Texts become one quad per glyph from
// the font's atlas. Consecutive triangles that sample the same texture share a batch. Items of a canvas
// drawn through a camera other than the current one are left out (that camera's view is not on screen).
#include <cstdint>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/DrawList.h"

namespace Engine {

class Camera;

/// One UI vertex: screen position (pixels, bottom-left origin), texture coordinate, colour.
struct UiVertex {
    float x = 0, y = 0;              ///< Position in pixels.
    float u = 0, v = 0;              ///< Texture coordinate (texels for glyph atlases, 0..1 otherwise).
    float r = 1, g = 1, b = 1, a = 1;  ///< Colour (multiplies the texture).
};

/// A run of triangles drawn with one texture.
struct UiBatch {
    /// What the batch samples.
    enum class Source : uint8_t {
        White,   ///< No texture: the vertex colour.
        Sprite,  ///< A sprite image (`sprite`).
        Glyphs,  ///< A font's glyph atlas (`font`): coverage in the red channel, texel coordinates.
    };
    Source source = Source::White;      ///< Texture kind.
    const PixelImage* image = nullptr;  ///< Sprite image (Source::Sprite).
    const std::string* spriteName = nullptr;  ///< The sprite's name (Source::Sprite), for the GPU cache.
    Font* font = nullptr;               ///< Font (Source::Glyphs).
    uint32_t first = 0;                 ///< First vertex.
    uint32_t count = 0;                 ///< Vertex count (a multiple of 3).
};

/// The UI of one frame as triangles. Reused frame to frame (Build clears without freeing).
struct UiMesh {
    std::vector<UiVertex> vertices;  ///< Triangle list.
    std::vector<UiBatch> batches;    ///< In draw order.

    /// Converts `items` (back to front) into triangles. `current` is the camera on screen. Main thread.
    void Build(const std::vector<DrawItem>& items, const Camera* current);
    /// Area in square pixels covered by the triangles (tests).
    float CoveredArea() const;

private:
    void AddImage(const DrawItem& item);
    void AddText(const DrawItem& item);
    void UseBatch(UiBatch::Source source, const PixelImage* image, const std::string* name, Font* font);
    void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
    void Quad(const Rect& r, float u0, float v0, float u1, float v1, const Color& c);

    std::vector<GlyphQuad> m_glyphs;  // reused per text item
};

}  // namespace Engine
