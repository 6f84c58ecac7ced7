// The UI pass without a GPU: the draw list turned into triangles (fills, batching, which canvases show),
// text layout with DejaVu Sans, the glyph atlas's growth and recovery, UTF-8 decoding, sprites and PNGs.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Font.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Sprites.h"
#include "engine/render/UiMesh.h"
#include "tests/engine/TempFolder.h"

namespace {
using namespace Engine;

// The rect spans 100 to 300 on both axes, so its centre is (200, 200) and its area 40000; the
// checks below have these numbers written in, so changing the rect means changing them too.
DrawItem Filled(FillMethod method, float amount, int origin = 0, bool clockwise = true) {
    DrawItem item;
    item.screenRect = Rect(100.f, 100.f, 200.f, 200.f);
    item.color = Color::White();
    item.imageType = ImageType::Filled;
    item.fillMethod = method;
    item.fillAmount = amount;
    item.fillOrigin = origin;
    item.fillClockwise = clockwise;
    return item;
}

/// Mean vertex position of the mesh, to tell which side of the rect a fill covers.
Vector2 Centroid(const UiMesh& mesh) {
    Vector2 sum;
    for (const UiVertex& v : mesh.vertices) sum += Vector2{v.x, v.y};
    // This averages vertices, without weighting by area, so it tells direction but not the exact
    // centre of the shape. A mesh with no vertices returns the bare sum, which avoids dividing by
    // zero.
    return mesh.vertices.empty() ? sum : sum / static_cast<float>(mesh.vertices.size());
}

// A missing font is recorded as a non-fatal failure and null is still returned, because the fatal
// ASSERT macros only work in functions returning void. Callers must therefore check the result and
// leave early.
std::shared_ptr<Font> DefaultFont() {
    std::shared_ptr<Font> font = Font::Named("");
    if (!font) ADD_FAILURE() << "DejaVu Sans missing at " << Font::DEFAULT_FONT_PATH << ": install fonts-dejavu-core";
    return font;
}

TEST(RenderUiTest, FilledImagesCoverTheirFractionOfTheRect) {
    struct Case {
        FillMethod method;
        float amount;
        int origin;
        bool clockwise;
        float coverage;  // fraction of the rect
        Vector2 side;    // which way the covered part's centroid lies from the rect centre (0 = either)
    } cases[] = {
        {FillMethod::Horizontal, 0.25f, 0, true, 0.25f, {-1, 0}},
        {FillMethod::Horizontal, 0.25f, 1, true, 0.25f, {1, 0}},
        {FillMethod::Vertical, 0.5f, 0, true, 0.5f, {0, -1}},
        {FillMethod::Vertical, 0.1f, 1, true, 0.1f, {0, 1}},
        {FillMethod::Radial360, 0.5f, 0, true, 0.5f, {-1, 0}},   // from the bottom, clockwise: the left half
        {FillMethod::Radial360, 0.5f, 0, false, 0.5f, {1, 0}},   // anticlockwise: the right half
        {FillMethod::Radial360, 0.125f, 0, true, 0.125f, {-1, -1}},
        {FillMethod::Radial360, 0.875f, 2, true, 0.875f, {0, 0}},
        // 108° clockwise from the right edge: 45° to the corner, then 63° along the bottom edge. The sweep
        // is by angle, so on a square it covers (1 + (1 + tan 18°)) / 8 of the area, not 0.3.
        {FillMethod::Radial360, 0.3f, 1, true, (2.f + std::tan(18.f * Mathf::Deg2Rad)) / 8.f, {0, -1}},
        {FillMethod::Radial180, 0.5f, 0, true, 0.5f, {-1, 0}},
        {FillMethod::Radial90, 0.5f, 0, true, 0.5f, {0, 0}},
        {FillMethod::Radial360, 0.f, 0, true, 0.f, {0, 0}},
        {FillMethod::Radial360, 1.f, 0, true, 1.f, {0, 0}},
        {FillMethod::Horizontal, 1.7f, 0, true, 1.f, {0, 0}},    // clamped
    };
    // One mesh serves all the cases, so Build has to replace what the previous call left behind;
    // leftover triangles would add to the covered area of the next case.
    UiMesh mesh;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " amount " << c.amount
                                        << " origin " << c.origin << (c.clockwise ? " cw" : " ccw"));
        mesh.Build({Filled(c.method, c.amount, c.origin, c.clockwise)}, nullptr);
        // The tolerance is tight enough to tell a sweep by angle from one by area: the 108° case
        // expects about 0.2906, which is 0.009 away from 0.3.
        EXPECT_NEAR(mesh.CoveredArea() / (200.f * 200.f), c.coverage, 1e-3f);
        const Vector2 offset = Centroid(mesh) - Vector2{200.f, 200.f};
        // Multiplying by the expected sign lets one comparison serve both directions. A quarter
        // fill from the left covers x 100 to 150, so its offset is about -75, and -75 * -1 passes
        // the 5 pixel margin. A side of 0 skips the axis.
        if (c.side.x != 0.f) {
            EXPECT_GT(offset.x * c.side.x, 5.f);
        }
        if (c.side.y != 0.f) {
            EXPECT_GT(offset.y * c.side.y, 5.f);
        }
        // Screen y grows upwards while v grows downwards, hence the flip: a vertex at y 100, the
        // bottom edge, needs v = 1. A partial fill must crop the picture and not squeeze it, so x
        // 150 gives u 0.25 whatever the amount. The rect is a little larger than the item to let
        // rounded edge vertices pass.
        for (const UiVertex& v : mesh.vertices) {
            ASSERT_TRUE(Rect(99.9f, 99.9f, 200.2f, 200.2f).Contains({v.x, v.y})) << v.x << ", " << v.y;
            ASSERT_NEAR(v.u, (v.x - 100.f) / 200.f, 1e-4f);
            ASSERT_NEAR(v.v, 1.f - (v.y - 100.f) / 200.f, 1e-4f);
        }
    }
    // Fill amount only matters for Filled images.
    DrawItem simple = Filled(FillMethod::Horizontal, 0.2f);
    // The amount stays at 0.2, which would cover only 8000 square pixels if Build applied it to a
    // Simple image.
    simple.imageType = ImageType::Simple;
    mesh.Build({simple}, nullptr);
    EXPECT_NEAR(mesh.CoveredArea(), 200.f * 200.f, 1e-2f);
}

TEST(RenderUiTest, ItemsBatchByTextureAndHiddenCanvasesStayOut) {
    auto font = DefaultFont();
    if (!font) return;
    DrawItem a = Filled(FillMethod::Horizontal, 1.f);
    DrawItem b = a;
    DrawItem label;
    label.kind = DrawItem::Kind::Text;
    label.screenRect = Rect(0.f, 0.f, 300.f, 100.f);
    label.color = Color::Black();
    label.text = "Tap!";
    label.fontSize = 30;
    DrawItem invisible = a;
    // With zero alpha the item must add no vertices. If it did, the first batch would hold 18
    // instead of 12.
    invisible.color.a = 0.f;
    const Camera* mainCam = reinterpret_cast<const Camera*>(0x10);  // only compared, never used
    const Camera* replayCam = reinterpret_cast<const Camera*>(0x20);
    DrawItem onMain = a;
    // The field takes a non-const pointer, hence the cast. Build may compare this address but must
    // not read through it, as no Camera lives there.
    onMain.camera = const_cast<Camera*>(mainCam);

    UiMesh mesh;
    mesh.Build({a, b, invisible, label, a, onMain}, mainCam);
    // Draw order limits the batching. The first two quads share a batch of 2 * 6 vertices, the
    // label needs the glyph texture and ends it, and the later plain quads start a third batch,
    // because merging them into the first would draw them beneath the text.
    ASSERT_EQ(mesh.batches.size(), 3u);
    EXPECT_EQ(mesh.batches[0].source, UiBatch::Source::White);
    EXPECT_EQ(mesh.batches[0].count, 12u);
    EXPECT_EQ(mesh.batches[1].source, UiBatch::Source::Glyphs);
    EXPECT_EQ(mesh.batches[1].count, 6u * 4u);  // four visible glyphs
    EXPECT_EQ(mesh.batches[2].count, 12u);      // the canvas drawn through the current camera shows

    mesh.Build({a, onMain}, replayCam);  // that camera is not on screen: its canvas is not either
    EXPECT_EQ(mesh.vertices.size(), 6u);
}

TEST(RenderUiTest, TextIsPlacedByItsAnchorAndWrappedInsideTheRect) {
    auto font = DefaultFont();
    if (!font) return;
    const Rect rect(50.f, 100.f, 400.f, 300.f);
    struct Case {
        TextAnchor anchor;
        Vector2 expectedCentre;  // of the glyphs' bounding box; NAN = don't care on that axis
        int side;                // column: -1 left edge, 0 centre, 1 right edge
    } cases[] = {
        {TextAnchor::MiddleCenter, {250.f, 250.f}, 0},
        {TextAnchor::UpperLeft, {NAN, NAN}, -1},
        {TextAnchor::LowerRight, {NAN, NAN}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        // Layout appends to the list it is given, so each case starts with an empty one.
        std::vector<GlyphQuad> quads;
        font->Layout("Bonk 42", 40.f, rect, c.anchor, quads);
        ASSERT_EQ(quads.size(), 6u);  // the space has no pixels
        // The union starts from the first glyph; starting from a default rect could pull the box
        // towards a point no glyph touches.
        Rect box = quads.front().screen;
        for (const GlyphQuad& q : quads) {
            box = Rect::MinMax(std::min(box.xMin(), q.screen.xMin()), std::min(box.yMin(), q.screen.yMin()),
                               std::max(box.xMax(), q.screen.xMax()), std::max(box.yMax(), q.screen.yMax()));
            // The u values are compared in texels, not as 0 to 1 fractions, so their difference
            // must equal the glyph's width on screen. Otherwise the text would be scaled and
            // blurred.
            EXPECT_FLOAT_EQ(q.u1 - q.u0, q.screen.width) << "one texel per pixel";
        }
        EXPECT_TRUE(rect.Contains(box.min()) && rect.Contains(box.max()));
        // A NAN in x skips both axes. The vertical tolerance is wider because the box holds only
        // the inked parts of the glyphs, and this text has no descenders to balance its capitals.
        if (!std::isnan(c.expectedCentre.x)) {
            EXPECT_NEAR(box.center().x, c.expectedCentre.x, 4.f);
            EXPECT_NEAR(box.center().y, c.expectedCentre.y, 8.f);
        }
        // With y growing upwards, the gap at the top is the rect's yMax minus the box's yMax. The
        // limits leave room for the blank space a font keeps around its glyphs.
        if (c.side < 0) {
            EXPECT_LT(box.xMin() - rect.xMin(), 6.f);
            EXPECT_LT(rect.yMax() - box.yMax(), 15.f);
        }
        if (c.side > 0) {
            EXPECT_LT(rect.xMax() - box.xMax(), 6.f);
            EXPECT_LT(box.yMin() - rect.yMin(), 15.f);
        }
    }

    // The height of one unwrapped line is the base for the checks that follow: each extra line
    // must add exactly one LineHeight, whether it comes from a newline or from wrapping.
    const float line = font->LineHeight(20.f);
    const Vector2 one = font->Measure("Smash the big object", 20.f);
    EXPECT_NEAR(font->Measure("Smash\nthe", 20.f).y - one.y, line, 0.01f);
    // At 60% of the full width the text cannot stay on one line, yet a single break between words
    // is enough.
    const Vector2 wrapped = font->Measure("Smash the big object", 20.f, one.x * 0.6f);
    EXPECT_LE(wrapped.x, one.x * 0.6f);
    EXPECT_NEAR(wrapped.y - one.y, line, 0.01f) << "two lines";
    const Vector2 word = font->Measure("Supercalifragilistic", 20.f, 60.f);
    EXPECT_LE(word.x, 60.f);
    EXPECT_GE(word.y, one.y + 2.f * line) << "a word wider than the rect breaks between letters";

    // A hyphenated word breaks after its hyphen before it breaks between letters.
    const Vector2 whole = font->Measure("Offline-Einnahmen", 20.f);
    // The limit is the width of the longer half plus 2 pixels of slack, so each half fits on a
    // line of its own but the whole word does not.
    const Vector2 second = font->Measure("Einnahmen", 20.f);
    const Vector2 hyphenated = font->Measure("Offline-Einnahmen", 20.f, second.x + 2.f);
    EXPECT_NEAR(hyphenated.y - one.y, line, 0.01f) << "two lines: \"Offline-\" and \"Einnahmen\"";
    EXPECT_LT(hyphenated.x, whole.x);
    // A rect narrower than a few letters (a button in its grow animation) never stacks one letter per line.
    for (float narrow : {1.f, 8.f, 20.f}) {
        const Vector2 squeezed = font->Measure("Offline", 20.f, narrow);
        EXPECT_NEAR(squeezed.y, one.y, 0.01f) << "one line at width " << narrow;
    }
}

TEST(RenderUiTest, GlyphAtlasGrowsThenEmptiesWhenFull) {
    std::string error;
    // The test loads a font of its own instead of using DefaultFont, since it depends on an atlas
    // that still has its starting size and it fills that atlas up on purpose.
    auto font = Font::Load(Font::DEFAULT_FONT_PATH, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->atlasSize(), 1024);
    std::vector<GlyphQuad> quads;
    const uint64_t first = font->atlasGeneration();
    // Every new font size needs its own glyph pictures, so raising the size step by step fills the
    // atlas. The bound of 1000 ends the loop if the atlas never grows, and the zero-sized rect is
    // fine because only the atlas matters here.
    int size = 60;
    while (font->atlasSize() == 1024 && size < 1000) font->Layout("W@", static_cast<float>(size++), Rect(0, 0, 0, 0), TextAnchor::UpperLeft, quads);
    EXPECT_EQ(font->atlasSize(), 2048);
    EXPECT_GT(font->atlasGeneration(), first);
    EXPECT_EQ(font->dirtyBegin(), 0) << "a grown atlas is uploaded whole";

    // Keep asking for new sizes until glyphs no longer fit: they are left out, then the atlas empties.
    size_t before = quads.size();
    bool droppedSome = false;
    // The size carries on from the growth loop, so each pass asks for glyphs not yet stored. Both
    // characters of the text are visible, so a call that adds fewer than 2 quads has left one out.
    for (; size < 1000 && !droppedSome; ++size) {
        before = quads.size();
        font->Layout("W@", static_cast<float>(size), Rect(0, 0, 0, 0), TextAnchor::UpperLeft, quads);
        droppedSome = quads.size() - before < 2;
    }
    ASSERT_TRUE(droppedSome);
    const uint64_t full = font->atlasGeneration();
    // A full atlas drops glyphs during layout and is emptied only here, between frames, so quads
    // laid out earlier in a frame keep valid atlas positions. The raised generation tells holders
    // of old positions that they are stale.
    font->BeginFrame();
    EXPECT_GT(font->atlasGeneration(), full);
    EXPECT_EQ(font->glyphCount(), 0);
    quads.clear();
    font->Layout("W@", 80.f, Rect(0, 0, 0, 0), TextAnchor::UpperLeft, quads);
    EXPECT_EQ(quads.size(), 2u);

    // A failed load returns null and names the path in the message. The second file exists but
    // does not hold a font, so it gets past opening and must be refused for its content.
    EXPECT_FALSE(Font::Load("/nonexistent/Font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/Font.ttf"), std::string::npos);
    EXPECT_FALSE(Font::Load(std::string(BONK_SOURCE_DIR) + "/CMakeLists.txt", &error)) << "not a font";
}

TEST(RenderUiTest, Utf8DecodesCharactersAndReplacesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},                    // é
        {"\xE2\x82\xAC", {0x20AC}},              // €
        {"\xF0\x9F\x98\x80", {0x1F600}},         // emoji
        {"\xFF" "a", {0xFFFD, 'a'}},             // invalid lead byte
        {"\xC3", {0xFFFD}},                      // truncated
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}}, // bad continuation
        {"\xC0\xAF", {0xFFFD}},                  // overlong '/'
        {"\xED\xA0\x80", {0xFFFD}},              // surrogate
    };
    // A sequence cut short by a wrong byte gives up only what came before that byte: E2 28 A1
    // yields a replacement, then '(' as itself, then a replacement for the stray A1. Sequences
    // with the right shape but a forbidden value, overlong or surrogate, yield one replacement for
    // all their bytes.
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        DecodeUtf8(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(RenderUiTest, SpritesResolveRegisteredImagesAndOnlySafeAssetNames) {
    // The registry is static and outlives a test, so it is cleared both here and at the end.
    Sprites::Clear();
    struct Case {
        const char* name;
        bool safe;
    } names[] = {{"Icons/Video", true}, {"button_round-2.v1", true}, {"../secret", false}, {"/etc/passwd", false},
                 {"a/../../b", false},  {"a//b", false},            {"name\\x", false},  {"", false}};
    // Slashes between folders and dots within a name are allowed. Names with a parent step, a
    // leading slash, an empty segment or a backslash are refused, as is an empty name.
    for (const Case& c : names) EXPECT_EQ(Sprites::IsSafeName(c.name), c.safe) << c.name;

    EXPECT_EQ(Sprites::Find("NoSuchSprite"), nullptr);
    Sprites::Register("Dot", PixelImage::Filled(4, 4, Color::White()));
    const uint64_t revision = Sprites::Revision("Dot");
    ASSERT_NE(Sprites::Find("Dot"), nullptr);
    EXPECT_EQ(Sprites::Find("Dot")->width, 4);
    Sprites::Register("Dot", PixelImage::Filled(8, 8, Color::White()));
    EXPECT_NE(Sprites::Revision("Dot"), revision) << "the GPU copy must be refreshed";

    // A picture drawn in code is drawn by the first look-up only; registering it again redraws it.
    int draws = 0;
    // The width depends on the draw count: 3 after the first draw, 4 after a second, so a needless
    // redraw would show in the size as well. The lambda refers to a local variable, so this
    // registration must be replaced or cleared before the test returns.
    Sprites::Register("Drawn", [&draws] {
        ++draws;
        return PixelImage::Filled(2 + draws, 2, Color::White());
    });
    const uint64_t drawnRevision = Sprites::Revision("Drawn");
    EXPECT_EQ(draws, 0);
    ASSERT_NE(Sprites::Find("Drawn"), nullptr);
    EXPECT_EQ(Sprites::Find("Drawn")->width, 3);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(Sprites::Revision("Drawn"), drawnRevision) << "drawing is not a change of the picture";
    Sprites::Register("Drawn", [] { return PixelImage::Filled(5, 5, Color::White()); });
    EXPECT_NE(Sprites::Revision("Drawn"), drawnRevision);
    EXPECT_EQ(Sprites::Find("Drawn")->width, 5);
    Sprites::Register("Drawn", PixelImage::Filled(6, 6, Color::White()));
    EXPECT_EQ(Sprites::Find("Drawn")->width, 6) << "a drawn image replaces a pending drawing";

    DrawItem item = Filled(FillMethod::Horizontal, 1.f);
    item.sprite = "Dot";
    UiMesh mesh;
    mesh.Build({item}, nullptr);
    ASSERT_EQ(mesh.batches.size(), 1u);
    EXPECT_EQ(mesh.batches[0].source, UiBatch::Source::Sprite);
    item.sprite = "NoSuchSprite";
    mesh.Build({item}, nullptr);
    EXPECT_EQ(mesh.batches[0].source, UiBatch::Source::White) << "unknown sprites draw as plain quads";
    Sprites::Clear();
}

TEST(RenderUiTest, PngRoundTripAndErrors) {
    BonkTest::TempFolder folder("bonk-png");
    PixelImage img = PixelImage::Filled(3, 2, Color{1.f, 0.f, 0.f, 1.f});
    // One byte that differs from the uniform fill makes the comparison of all pixels below notice
    // moved pixels as well as wrong colours.
    img.pixels[4] = 7;  // pixel (1, 0): green 7
    const std::string path = (folder.Path() / "a.png").string();
    std::string error;
    ASSERT_TRUE(img.SavePng(path, &error)) << error;
    PixelImage back;
    ASSERT_TRUE(PixelImage::Load(path, back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, img.pixels);
    // An image without pixels cannot be saved, and saving does not create a missing parent folder;
    // both return false.
    EXPECT_FALSE(PixelImage{}.SavePng(path, &error));
    EXPECT_FALSE(img.SavePng((folder.Path() / "no" / "dir.png").string(), &error));
    EXPECT_FALSE(PixelImage::Load((folder.Path() / "missing.png").string(), back, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
