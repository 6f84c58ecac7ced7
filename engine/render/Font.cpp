/*
 * Loads TrueType fonts, rasterises glyphs on demand into a one-byte-per-texel atlas, and lays out
 * wrapped, anchored text as quads. Layout calls Measure, which decodes the text into m_codepoints
 * and breaks it into m_lines; Layout then walks both, so they must stay untouched in between.
 * GetGlyph caches a glyph per code point and pixel size, and tracks the atlas rows that changed.
 * When the atlas can neither hold a glyph nor grow, a flag is set and BeginFrame later empties it.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

// Debian's libstb carries the implementation; only the declarations are included here.
#include <stb_truetype.h>

#include "engine/Log.h"

namespace Engine {
namespace {
constexpr int FIRST_ATLAS_SIZE = 1024;
constexpr int LAST_ATLAS_SIZE = 2048;
constexpr int GLYPH_PADDING = 1;  // texels between glyphs, so bilinear sampling never bleeds
constexpr uint32_t REPLACEMENT = 0xFFFD;

// Glyphs are cached per whole pixel size. The upper limit also keeps the size within the 16 bits
// that the glyph key leaves for it.
int PixelSizeOf(float pixelSize) { return std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 1000); }
}  // namespace

// Appends to out without clearing it. A malformed sequence gives one replacement and skips a
// single byte, so decoding picks up again at the next possible start: a cut-off E2 82 gives two
// replacements.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // The minimum is indexed by the number of extra bytes: C0 80 decodes to 0, below 0x80, so
        // the whole pair becomes one replacement.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "font file " + path + " not found";
        return nullptr;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto info = std::make_unique<stbtt_fontinfo>();
    // An empty file has no bytes to parse, so it takes the failure path without reaching stb.
    const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || stbtt_InitFont(info.get(), data.data(), offset) == 0) {
        if (error) *error = "font file " + path + " is not a TrueType font";
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(std::move(data), std::move(info)));
}

namespace {
std::map<std::string, std::shared_ptr<Font>>& NamedFonts() {
    static std::map<std::string, std::shared_ptr<Font>> cache;
    return cache;
}
}  // namespace

void Font::BeginFrameAll() {
    // A font cached under several names is visited more than once; the first visit resets the
    // overflow flag, so the others do nothing. Fonts obtained straight from Load() are not in this
    // map.
    for (auto& [name, font] : NamedFonts()) font->BeginFrame();
}

std::shared_ptr<Font> Font::Named(const std::string& name) {
    auto& cache = NamedFonts();
    static std::map<std::string, bool> reported;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    // Named fonts are files of the font folder; a name that could leave it is not looked up.
    const bool plainName = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
    const std::string path = name.empty() || !plainName ? std::string(DEFAULT_FONT_PATH) : std::string(FONT_FOLDER) + name + ".ttf";
    std::string error;
    std::shared_ptr<Font> font = Load(path, &error);
    if (!font) {
        // Failed lookups may be retried on later calls, so the error is logged once per name.
        if (!reported[name]) {
            reported[name] = true;
            Log::Write(LogSeverity::Error, "Render",
                       error + (name.empty() ? ": text cannot be drawn; install the Debian package fonts-dejavu-core "
                                               "(apt-get install fonts-dejavu-core)"
                                             : ": using the default font"));
        }
        // The empty name stands for the default font and does not recurse again, which ends the
        // fallback after one level.
        if (!name.empty()) font = Named("");
        if (!font) return nullptr;  // not cached: a font installed later is picked up
    }
    // After a fallback, the default font is stored under the requested name as well, so that
    // name's own file is not tried again.
    cache.emplace(name, font);
    return font;
}

Font::Font(std::vector<uint8_t> data, std::unique_ptr<stbtt_fontinfo> info) : m_data(std::move(data)), m_info(std::move(info)) {
    // stb keeps a pointer into the bytes; the vector's buffer moved with it, so re-point the info.
    stbtt_InitFont(m_info.get(), m_data.data(), stbtt_GetFontOffsetForIndex(m_data.data(), 0));
    stbtt_GetFontVMetrics(m_info.get(), &m_ascent, &m_descent, &m_lineGap);
    ClearAtlas(FIRST_ATLAS_SIZE);
}

Font::~Font() = default;

// Starts over with an empty atlas. All rows are marked dirty, and the new generation tells users
// that earlier texel positions no longer hold. References returned by GetGlyph die here with the
// cache.
void Font::ClearAtlas(int size) {
    m_glyphs.clear();
    m_atlasSize = size;
    m_atlas.assign(static_cast<size_t>(size) * size, 0);
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    m_dirtyBegin = 0;
    m_dirtyEnd = size;
    ++m_generation;
    m_overflowed = false;
}

void Font::BeginFrame() {
    // Emptying waits for the start of a frame, because quads already laid out point at texels of
    // the present atlas.
    if (m_overflowed) {
        Log::Write(LogSeverity::Warning, "Render", "glyph atlas full: emptied and rebuilt");
        ClearAtlas(m_atlasSize);
    }
}

void Font::ClearDirty() {
    // An inverted range means that nothing is dirty, and lets min and max in GetGlyph grow it from
    // the first new glyph.
    m_dirtyBegin = m_atlasSize;
    m_dirtyEnd = 0;
}

// Fills shelves from left to right, each as high as its tallest glyph. In a 1024 atlas with
// m_shelfX at 1000, a glyph 30 wide needs 31 texels, so it opens a new shelf below. On failure x
// and y are left unset.
bool Font::Pack(int w, int h, int& x, int& y) {
    const int pw = w + GLYPH_PADDING, ph = h + GLYPH_PADDING;
    // Must come first: a new shelf does not help a glyph wider than the atlas, which would then be
    // placed past the right edge.
    if (pw > m_atlasSize || ph > m_atlasSize) return false;
    if (m_shelfX + pw > m_atlasSize) {  // next shelf
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (m_shelfY + ph > m_atlasSize) return false;
    x = m_shelfX;
    y = m_shelfY;
    m_shelfX += pw;
    m_shelfHeight = std::max(m_shelfHeight, ph);
    return true;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint, int pixelSize) {
    // The size fills the low 16 bits and the code point sits above them: 'A' (65) at 16 pixels
    // gives 65 * 65536 + 16 = 4259856.
    const uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelSize);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;

    Glyph g;
    g.index = stbtt_FindGlyphIndex(m_info.get(), static_cast<int>(codepoint));
    const float scale = stbtt_ScaleForMappingEmToPixels(m_info.get(), static_cast<float>(pixelSize));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(m_info.get(), g.index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(m_info.get(), g.index, scale, scale, &x0, &y0, &x1, &y1);
    g.xOff = x0;
    g.yOff = y0;
    g.w = x1 - x0;
    g.h = y1 - y0;
    // Glyphs without ink, such as a space, keep their advance but take no atlas room and stay
    // unplaced.
    if (g.w > 0 && g.h > 0) {
        bool packed = Pack(g.w, g.h, g.x, g.y);
        if (!packed && m_atlasSize < LAST_ATLAS_SIZE) {
            // Grow once, keeping every glyph where it is (texel positions stay valid).
            const int old = m_atlasSize;
            // Rows are copied one by one because the stride changes: texel (5, 3) moves from
            // offset 3 * 1024 + 5 = 3077 to 3 * 2048 + 5 = 6149.
            std::vector<uint8_t> bigger(static_cast<size_t>(LAST_ATLAS_SIZE) * LAST_ATLAS_SIZE, 0);
            for (int row = 0; row < old; ++row)
                std::memcpy(&bigger[static_cast<size_t>(row) * LAST_ATLAS_SIZE], &m_atlas[static_cast<size_t>(row) * old], old);
            m_atlas.swap(bigger);
            m_atlasSize = LAST_ATLAS_SIZE;
            // The old shelves stay; new glyphs go below them at full width.
            m_shelfY += m_shelfHeight;
            m_shelfX = 0;
            m_shelfHeight = 0;
            m_dirtyBegin = 0;
            m_dirtyEnd = m_atlasSize;
            // The atlas size is different now, so the generation rises even though the glyphs keep
            // their places.
            ++m_generation;
            packed = Pack(g.w, g.h, g.x, g.y);
        }
        if (packed) {
            stbtt_MakeGlyphBitmap(m_info.get(), &m_atlas[static_cast<size_t>(g.y) * m_atlasSize + g.x], g.w, g.h,
                                  m_atlasSize, scale, scale, g.index);
            g.placed = true;
            // The end row is exclusive: after ClearDirty, a glyph at y = 10 with height 12 gives
            // rows 10 to 22.
            m_dirtyBegin = std::min(m_dirtyBegin, g.y);
            m_dirtyEnd = std::max(m_dirtyEnd, g.y + g.h);
        } else {
            // The glyph is still cached, unplaced, so it is not tried again until the atlas is
            // emptied; Layout leaves a gap of its advance.
            m_overflowed = true;
        }
    }
    return m_glyphs.emplace(key, g).first->second;
}

// The advance includes kerning with the following character; pass 0 for next at the end of the
// text.
float Font::Advance(uint32_t codepoint, uint32_t next, int pixelSize) {
    const Glyph& g = GetGlyph(codepoint, pixelSize);
    float a = g.advance;
    if (next != 0 && next != '\n') {
        const int nextIndex = stbtt_FindGlyphIndex(m_info.get(), static_cast<int>(next));
        const float scale = stbtt_ScaleForMappingEmToPixels(m_info.get(), static_cast<float>(pixelSize));
        a += static_cast<float>(stbtt_GetGlyphKernAdvance(m_info.get(), g.index, nextIndex)) * scale;
    }
    return a;
}

float Font::LineHeight(float pixelSize) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(m_info.get(), static_cast<float>(PixelSizeOf(pixelSize)));
    // Descent is negative for a normal font, so subtracting it adds the part below the baseline.
    return static_cast<float>(m_ascent - m_descent + m_lineGap) * scale;
}

// Breaks m_codepoints greedily into half-open ranges with their widths, in one pass that remembers
// the last possible break. A wrapWidth of 0 or less leaves only the newlines as breaks.
void Font::BreakLines(float pixelSize, float wrapWidth) {
    const int px = PixelSizeOf(pixelSize);
    const std::vector<uint32_t>& cps = m_codepoints;
    const size_t n = cps.size();
    m_lines.clear();
    auto advanceAt = [&](size_t i) { return Advance(cps[i], i + 1 < n ? cps[i + 1] : 0, px); };
    size_t lineStart = 0;
    float width = 0.f;
    // The last place the line may break: after a space (which disappears) or after a hyphen (which stays).
    size_t breakEnd = SIZE_MAX, breakNext = 0;
    float widthAtBreak = 0.f;
    bool overflowing = false;  // this word is left to overflow: the rect holds too few of its letters
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = cps[i];
        if (c == '\n') {
            m_lines.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0.f;
            breakEnd = SIZE_MAX;
            overflowing = false;
            continue;
        }
        const float adv = advanceAt(i);
        // The small slack absorbs rounding, so text fits a rect of exactly its measured width.
        // Requiring i > lineStart puts at least one character on a line, however narrow the rect.
        if (wrapWidth > 0.f && width + adv > wrapWidth + 0.01f && i > lineStart && !overflowing) {
            if (c == ' ') {  // the break falls on a space: it disappears
                m_lines.push_back({lineStart, i, width});
                lineStart = i + 1;
                width = 0.f;
                breakEnd = SIZE_MAX;
                continue;
            }
            if (breakEnd != SIZE_MAX) {  // move the last word (or the part after a hyphen) down
                m_lines.push_back({lineStart, breakEnd, widthAtBreak});
                lineStart = breakNext;
                width = 0.f;
                // Characters after the break were counted on the old line, so their width is
                // summed again. With "aa bb", every character 10 wide and a limit of 45, the last
                // b overflows: the first line ends with width 20 and the new one starts at 10
                // before that b is added.
                for (size_t k = lineStart; k < i; ++k) width += advanceAt(k);
            } else if (i - lineStart >= MIN_LETTERS_PER_PIECE) {  // one word wider than the rect
                m_lines.push_back({lineStart, i, width});
                lineStart = i;
                width = 0.f;
            } else {  // a rect too narrow for a piece of the word (a growing button): no letter per line
                overflowing = true;
            }
            breakEnd = SIZE_MAX;
        }
        if (c == ' ') {
            breakEnd = i;
            breakNext = i + 1;
            // Taken before the space is added, so a line broken here does not count it.
            widthAtBreak = width;
            overflowing = false;
        } else if (c == '-' && i + 1 < n && cps[i + 1] != ' ' && i > lineStart) {
            // The hyphen belongs to the ended line, so its advance is included in the width. One
            // at the start of a line offers no break.
            breakEnd = i + 1;
            breakNext = i + 1;
            widthAtBreak = width + adv;
        }
        width += adv;
    }
    // Added even when empty, so there is at least one line and Measure can subtract 1 from the
    // count.
    m_lines.push_back({lineStart, n, width});
}

Vector2 Font::Measure(std::string_view utf8, float pixelSize, float wrapWidth) {
    m_codepoints.clear();
    DecodeUtf8(utf8, m_codepoints);
    BreakLines(pixelSize, wrapWidth);
    const float scale = stbtt_ScaleForMappingEmToPixels(m_info.get(), static_cast<float>(PixelSizeOf(pixelSize)));
    float widest = 0.f;
    for (const Line& l : m_lines) widest = std::max(widest, l.width);
    // Only the steps between lines include the line gap: three lines with a line height of 20 and
    // ascent minus descent of 18 give 2 * 20 + 18 = 58.
    const float height = static_cast<float>(m_lines.size() - 1) * LineHeight(pixelSize) +
                         static_cast<float>(m_ascent - m_descent) * scale;
    return {widest, height};
}

void Font::Layout(std::string_view utf8, float pixelSize, const Rect& rect, TextAnchor anchor, std::vector<GlyphQuad>& out) {
    if (utf8.empty()) return;
    const int px = PixelSizeOf(pixelSize);
    const Vector2 size = Measure(utf8, pixelSize, rect.width);
    const float scale = stbtt_ScaleForMappingEmToPixels(m_info.get(), static_cast<float>(px));
    const float lineHeight = LineHeight(pixelSize);
    const int a = static_cast<int>(anchor);
    // The anchor value counts along rows of three: 5 gives column 2 and row 1, so right and
    // middle.
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    float top = rect.yMax();
    if (row == 1) top = rect.center().y + size.y * 0.5f;
    if (row == 2) top = rect.yMin() + size.y;
    const size_t n = m_codepoints.size();
    for (size_t li = 0; li < m_lines.size(); ++li) {
        const Line& line = m_lines[li];
        // Screen y points up, so later lines get smaller values. Rounding keeps the bitmaps on
        // whole pixels.
        const float baseline =
            std::round(top - static_cast<float>(m_ascent) * scale - static_cast<float>(li) * lineHeight);
        float pen = rect.xMin();
        if (column == 1) pen = rect.center().x - line.width * 0.5f;
        if (column == 2) pen = rect.xMax() - line.width;
        pen = std::round(pen);
        for (size_t i = line.begin; i < line.end; ++i) {
            const uint32_t c = m_codepoints[i];
            const Glyph& g = GetGlyph(c, px);
            if (g.placed) {
                GlyphQuad q;
                // yOff runs downwards from the baseline to the bitmap's top: with baseline 100,
                // yOff -9 and height 12, the quad's bottom is at 97, three pixels below the
                // baseline.
                q.screen = Rect(std::round(pen) + static_cast<float>(g.xOff), baseline - static_cast<float>(g.yOff + g.h),
                                static_cast<float>(g.w), static_cast<float>(g.h));
                // Kept in texels rather than 0..1, so quads stay correct if a later glyph makes
                // the atlas grow.
                q.u0 = static_cast<float>(g.x);
                q.v0 = static_cast<float>(g.y);
                q.u1 = static_cast<float>(g.x + g.w);
                q.v1 = static_cast<float>(g.y + g.h);
                out.push_back(q);
            }
            // The pen keeps its fraction and only the drawn position is rounded, so errors do not
            // add up along the line. The same kerning pairs were used in BreakLines, so the widths
            // agree.
            pen += Advance(c, i + 1 < n ? m_codepoints[i + 1] : 0, px);
        }
    }
}

}  // namespace Engine
