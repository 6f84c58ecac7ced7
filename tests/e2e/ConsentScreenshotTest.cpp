// The consent popup drawn by the game's OpenGL renderer without a display (SDL's offscreen driver), as the
// real binary opens it at start-up in a consent country, checked coarsely: the title, the paragraphs and
// links each on their own rows, the tick box, the accept and no-thanks buttons and the footer; and after
// the tick and accept taps, the revoke view with its close button in place of the accept group.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/Screenshot.h"
#include "tests/engine/TempFolder.h"

namespace {

using BonkTest::Picture;

/// The first frames of a game in Germany, no backend (the popup does not wait for one), then `taps`.
Picture ShootConsent(const BonkTest::TempFolder& dir, const std::string& taps = "") {
    return BonkTest::ShootGame(dir, "--window --country DE --seed 1 --frames 90 --server-url http://127.0.0.1:9/" +
                                        (taps.empty() ? std::string() : " --tap " + taps));
}

bool TextWhite(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool Gold(int r, int g, int b) { return r > 200 && g > 160 && b < 120; }
bool DimGreen(int r, int g, int b) { return g > 70 && g < 120 && r < 70 && b < 90; }  // OK while not yet ticked
bool Green(int r, int g, int b) { return g > 140 && r < 90 && b < 110; }
bool Orange(int r, int g, int b) { return r > 220 && g > 110 && g < 170 && b < 60; }
bool ButtonGrey(int r, int g, int b) { return r > 115 && r < 165 && g > 115 && g < 165 && b > 120 && b < 175; }

struct Region {
    const char* what;
    double x0, y0, x1, y1;  // fractions of the picture, y from the top
    bool (*test)(int, int, int);
    double atLeast;  // share of the region's pixels passing `test`
};

void ExpectRegions(const Picture& shot, std::initializer_list<Region> regions) {
    for (const Region& r : regions) {
        const double share = shot.Share(r.x0, r.y0, r.x1, r.y1, r.test);
        EXPECT_GE(share, r.atLeast) << r.what;
    }
}

TEST(ConsentScreenshot, ThePopupShowsItsTextsOnSeparateRowsAndItsButtons) {
    BonkTest::TempFolder dir;
    const Picture shot = ShootConsent(dir);
    ASSERT_TRUE(shot.rgb) << "no screenshot written";
    ExpectRegions(shot, {
                            {"the title", 0.3, 0.14, 0.7, 0.185, Gold, 0.08},
                            {"the first paragraph", 0.1, 0.22, 0.9, 0.275, TextWhite, 0.05},
                            {"the privacy link's button", 0.22, 0.30, 0.78, 0.34, ButtonGrey, 0.6},
                            {"the second paragraph", 0.1, 0.36, 0.9, 0.41, TextWhite, 0.05},
                            {"the terms link, on its own row below it", 0.33, 0.434, 0.67, 0.452, TextWhite, 0.05},
                            {"the tick box", 0.115, 0.52, 0.19, 0.56, ButtonGrey, 0.8},
                            {"the accept button, not yet usable", 0.22, 0.60, 0.78, 0.67, DimGreen, 0.6},
                            {"the no-thanks button", 0.3, 0.758, 0.7, 0.805, Orange, 0.6},
                            {"the footer", 0.15, 0.825, 0.85, 0.86, TextWhite, 0.03},
                        });
    // Rows do not run into each other: the line between the second paragraph and the terms link is empty.
    EXPECT_LT(shot.Share(0.1, 0.414, 0.9, 0.428, TextWhite), 0.005);
}

TEST(ConsentScreenshot, AfterAgreeingTheRevokeViewReplacesTheAcceptGroup) {
    BonkTest::TempFolder dir;
    const Picture shot = ShootConsent(dir, "GdprTick,GdprAccept");
    ASSERT_TRUE(shot.rgb) << "no screenshot written";
    ExpectRegions(shot, {
                            {"the title", 0.3, 0.14, 0.7, 0.185, Gold, 0.08},
                            {"the revoke text in the body", 0.1, 0.22, 0.9, 0.275, TextWhite, 0.03},
                        });
    EXPECT_LT(shot.Share(0.22, 0.60, 0.78, 0.67, DimGreen), 0.05) << "the accept group is gone";
    EXPECT_LT(shot.Share(0.3, 0.758, 0.7, 0.805, Orange), 0.05) << "no-thanks is gone";
    EXPECT_LT(shot.Share(0.33, 0.434, 0.67, 0.452, TextWhite), 0.01) << "the extra link is removed";
    EXPECT_LT(shot.Share(0.22, 0.30, 0.78, 0.34, ButtonGrey), 0.05) << "so is the first link, with its button";
    // The revoke group's close button, low in the panel.
    double best = 0.0;
    for (double y = 0.55; y < 0.85; y += 0.01) best = std::max(best, shot.Share(0.35, y, 0.65, y + 0.04, Green));
    EXPECT_GT(best, 0.7) << "the close button";
}

}  // namespace
