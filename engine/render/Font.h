#pragma once
// Font: a TrueType font rasterised with stb_truetype into a shared glyph atlas, and the text layout the
// UI pass draws with (line breaks, word wrap inside the rect, the nine alignments of TextAnchor).
//
// Glyphs are rasterised on first use at whole pixel sizes and packed into one 8-bit coverage atlas
// (1024², growing once to 2048²). Should even that fill up, the glyphs missing in that frame are left
// out and the atlas is emptied at the next BeginFrame, so a long run never stops drawing text.
// The default font is DejaVu Sans from the Debian package fonts-dejavu-core, found by path.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/Rect.h"

struct stbtt_fontinfo;

namespace Engine {

/// One glyph placed on the screen: where (pixels, bottom-left origin) and which atlas texels.
struct GlyphQuad {
    Rect screen;           ///< Screen rectangle in pixels.
    float u0 = 0, v0 = 0;  ///< Atlas texel of the top-left corner (atlas rows top to bottom).
    float u1 = 0, v1 = 0;  ///< Atlas texel of the bottom-right corner.
};

/// A loaded TrueType font with its glyph atlas. Main thread only.
/// Ownership: owns the font file bytes and the atlas pixels; shared (Font::Named caches by name).
class Font {
public:
    /// Where the default font lives (Debian package fonts-dejavu-core).
    static constexpr const char* DEFAULT_FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Folder searched for named fonts ("DejaVuSans-Bold" → DejaVuSans-Bold.ttf there).
    static constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype/dejavu/";

    /// Loads a font file. nullptr, with a reason in `error`, when it is missing or not a TrueType font.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
    /// The font called `name` ("" = the default font), loaded once and cached. A missing font logs one
    /// error naming the package to install and answers nullptr (a missing named font falls back to the
    /// default one).
    static std::shared_ptr<Font> Named(const std::string& name);

    /// The fewest letters of a word a line holds before the word may be broken between letters.
    static constexpr size_t MIN_LETTERS_PER_PIECE = 4;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Lays `utf8` out at `pixelSize` (the em size in pixels) inside `rect`: explicit line breaks, words
    /// wrapped at the rect's width, at a space or after a hyphen ("Offline-" / "Einnahmen"); a word wider
    /// than the rect is broken between letters into pieces of at least MIN_LETTERS_PER_PIECE letters, and
    /// in a rect too narrow for that (a button still growing) it overflows instead of standing one letter
    /// per line. Lines are placed by `anchor` and may overflow the rect. Appends the glyphs to `out`.
    void Layout(std::string_view utf8, float pixelSize, const Rect& rect, TextAnchor anchor, std::vector<GlyphQuad>& out);
    /// Size in pixels of the laid-out text (width of the widest line, height of all lines), wrapped at
    /// `wrapWidth` when it is above 0.
    Vector2 Measure(std::string_view utf8, float pixelSize, float wrapWidth = 0.f);
    /// Distance between baselines at `pixelSize`.
    float LineHeight(float pixelSize) const;

    /// Empties the atlas if it overflowed during the last frame. Call once per frame before Layout.
    void BeginFrame();
    /// BeginFrame on every font Named has loaded.
    static void BeginFrameAll();
    /// Atlas edge length in texels (square).
    int atlasSize() const { return m_atlasSize; }
    /// Atlas coverage bytes, atlasSize² of them, rows top to bottom.
    const std::vector<uint8_t>& atlasPixels() const { return m_atlas; }
    /// Bumped whenever the atlas changes size or is emptied (the texture must be recreated).
    uint64_t atlasGeneration() const { return m_generation; }
    /// Rows [dirtyBegin, dirtyEnd) changed since ClearDirty (empty when begin ≥ end).
    int dirtyBegin() const { return m_dirtyBegin; }
    /// End of the changed rows.
    int dirtyEnd() const { return m_dirtyEnd; }
    /// Marks the atlas as uploaded.
    void ClearDirty();
    /// Number of glyphs in the atlas.
    int glyphCount() const { return static_cast<int>(m_glyphs.size()); }

private:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // atlas texels
        int xOff = 0, yOff = 0;          // bitmap box relative to the pen on the baseline (y down)
        float advance = 0.f;             // pixels
        int index = 0;                   // glyph index in the font
        bool placed = false;             // false when the atlas had no room
    };
    struct Line {
        size_t begin, end;  // range in the codepoint buffer
        float width;
    };

    Font(std::vector<uint8_t> data, std::unique_ptr<stbtt_fontinfo> info);
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
    bool Pack(int w, int h, int& x, int& y);
    void ClearAtlas(int size);
    void BreakLines(float pixelSize, float wrapWidth);
    float Advance(uint32_t codepoint, uint32_t next, int pixelSize);

    std::vector<uint8_t> m_data;
    std::unique_ptr<stbtt_fontinfo> m_info;
    int m_ascent = 0, m_descent = 0, m_lineGap = 0;  // font units
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    std::vector<uint8_t> m_atlas;
    std::vector<uint8_t> m_scratch;
    int m_atlasSize = 0;
    int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
    int m_dirtyBegin = 0, m_dirtyEnd = 0;
    uint64_t m_generation = 0;
    bool m_overflowed = false;
    // Reused per call: decoded codepoints and the line ranges.
    std::vector<uint32_t> m_codepoints;
    std::vector<Line> m_lines;
};

/// Decodes UTF-8 into code points (malformed bytes become U+FFFD). Appends to `out`.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

}  // namespace Engine
