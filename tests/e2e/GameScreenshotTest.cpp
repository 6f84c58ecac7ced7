// The game drawn by OpenGL without a display (SDL's offscreen driver): the start screen and a frame in the
// middle of a drop are written as PNG by the real binary and checked coarsely — real pixels, sky above,
// floor below, the crane's yellow column, the orange start button with its white label, the falling figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "core/SystemBuckets.h"
#include "tests/e2e/SaveEdit.h"
#include "tests/e2e/Screenshot.h"
#include "tests/engine/TempFolder.h"

namespace {

const std::string kBinary = std::string(BONK_BINARY_DIR) + "/bonkaroo";
using BonkTest::Picture;

/// Runs the game offline with SDL's offscreen GL driver and loads the screenshot it wrote.
Picture Shoot(const BonkTest::TempFolder& dir, const std::string& args) { return BonkTest::ShootGame(dir, "--offline --country US " + args); }

bool Sky(int r, int /*g*/, int b) { return b > 180 && b > r + 40; }
bool Sand(int r, int g, int b) { return r > 170 && g > 140 && b < 170 && r > b + 30; }
bool Yellow(int r, int g, int b) { return r > 200 && g > 170 && b < 90; }
bool Orange(int r, int g, int b) { return r > 210 && g > 110 && g < 180 && b < 70; }
bool White(int r, int g, int b) { return r > 235 && g > 235 && b > 235; }
bool Red(int r, int g, int b) { return r > 170 && g < 70 && b < 70; }
bool Gold(int r, int g, int b) { return r > 200 && g > 160 && b < 90; }
bool SwitchGreen(int r, int g, int b) { return g > 150 && r < 90 && b < 110; }
bool SwitchGrey(int r, int g, int b) { return r > 120 && r < 170 && g > 120 && g < 170 && b > 125 && b < 175; }

TEST(GameScreenshot, StartScreenShowsSkyFloorCraneAndTheLabelledStartButton) {
    BonkTest::TempFolder dir;
    const Picture start = Shoot(dir, "--window --frames 400");
    ASSERT_TRUE(start.rgb) << "no screenshot written";
    EXPECT_EQ(start.width, 720);
    EXPECT_EQ(start.height, 1280);
    EXPECT_GT(start.Share(0, 0.1, 1, 0.3, Sky), 0.4) << "sky above";
    EXPECT_GT(start.Share(0.3, 0.75, 1, 1, Sand), 0.2) << "floor below";
    EXPECT_GT(start.Share(0, 0.3, 0.4, 1, Yellow), 0.05) << "the crane's column";
    // The start button: an orange block near the bottom with its white label inside.
    EXPECT_GT(start.Share(0.15, 0.82, 0.85, 0.96, Orange), 0.3) << "start button";
    EXPECT_GT(start.Share(0.25, 0.85, 0.75, 0.93, White), 0.02) << "start button label";
}

TEST(GameScreenshot, NoLineCrossesTheWaitingFiguresHips) {
    // Frame 400: the start view at the crane top, the figure standing on the arm against the sky. A dark
    // line (the arm's old floating rail) ran across the sky through the figure's hips.
    BonkTest::TempFolder dir;
    const Picture start = Shoot(dir, "--seed 1 --window --frames 400");
    ASSERT_TRUE(start.rgb) << "no screenshot written";
    const auto dark = [](int r, int g, int b) { return r < 100 && g < 100 && b < 110; };
    const auto figure = [](int r, int g, int b) { return Red(r, g, b); };
    EXPECT_GT(start.Share(0.46, 0.36, 0.54, 0.5, figure), 0.3) << "the figure stands where the check looks";
    EXPECT_GT(start.Share(0.26, 0.41, 0.44, 0.45, Sky), 0.9) << "sky beside its hips";
    EXPECT_LT(start.Share(0.26, 0.41, 0.44, 0.45, dark), 0.002) << "a line through the hips";
}

/// Mean of r + g − 2b over the pixels [x0,x1)×[y0,y1) (pixels of the 720 × 1280 shot): high on the game's
/// golds and yellows, low on sky, grass and walls.
double Yellowness(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += p.At(x, y)[0] + p.At(x, y)[1] - 2.0 * p.At(x, y)[2];
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST(GameScreenshot, HintsTheTutorialHandAndTheFinisherAreDrawnIconsNotSquares) {
    // The 720 × 1280 shot is the layout's own units: the finisher button is the 190 square centred at
    // (600, 630), the tutorial hand the 100 square at (470, 720), the upgrade cards' hints 60 squares
    // centred 800 from the top above each card (power at x 360, offline at 592).
    // Two objects smashed: the finisher shows, with its tutorial hand.
    BonkTest::TempFolder tutorial;
    BonkTest::EditSave(tutorial.Path().string() + "/data", [](ZDCore::SaveDataManager& store) {
        store.SetInt(ZDCore::BucketUseStats::TOTAL_NUMBER_OF_PLAYS, "", 2);
    });
    const Picture a = Shoot(tutorial, "--seed 1 --window --frames 400");
    ASSERT_TRUE(a.rgb) << "no screenshot written";
    const auto px = [&a](int x0, int y0, int x1, int y1, bool (*test)(int, int, int)) {
        return a.Share(x0 / 720.0, y0 / 1280.0, x1 / 720.0, y1 / 1280.0, test);
    };
    const auto star = [](int r, int g, int b) { return r > 230 && g > 200 && b > 60 && b < 170; };
    EXPECT_LT(px(507, 537, 527, 557, Orange), 0.05) << "the finisher button's square corner";
    EXPECT_GT(px(512, 620, 530, 640, Orange), 0.6) << "the round face's edge";
    EXPECT_GT(px(585, 590, 615, 615, star), 0.6) << "the impact star on the face";
    const auto yellow = [](int r, int g, int b) { return r + g - 2 * b > 150; };
    const double hand = px(420, 670, 520, 770, yellow);
    EXPECT_GT(hand, 0.1) << "the hand is drawn";
    EXPECT_LT(hand, 0.6) << "a gold square, not a hand";

    // Money for every first upgrade: each card shows its hint.
    BonkTest::TempFolder rich;
    BonkTest::EditSave(rich.Path().string() + "/data", [](ZDCore::SaveDataManager& store) { store.SetLong("simple_bank_money", "", 500); });
    const Picture b = Shoot(rich, "--seed 1 --window --frames 400");
    ASSERT_TRUE(b.rgb) << "no screenshot written";
    for (int x : {360, 592}) {
        const double shaft = Yellowness(b, x - 5, 775, x + 5, 800);
        for (int side : {-1, 1}) {
            const int corner = x + side * 25;
            const double inside = Yellowness(b, corner - 4, 771, corner + 4, 779);
            const double outside = Yellowness(b, corner - 4, 755, corner + 4, 763);
            EXPECT_GT(shaft - inside, 60.0) << "the arrow's shaft at x " << x << " stands out from the rect's corner";
            EXPECT_NEAR(inside, outside, 25.0) << "the hint's corner at x " << corner << " shows the scene behind it";
        }
    }
}

TEST(GameScreenshot, MidDropFrameShowsTheFallingFigureOverTheObject) {
    BonkTest::TempFolder dir;
    // The bot taps "drop"; frame 250 is just after the character reaches the object.
    const Picture drop = Shoot(dir, "--autoplay 1 --frames 250");
    ASSERT_TRUE(drop.rgb) << "no screenshot written";
    EXPECT_GT(drop.Share(0.3, 0.17, 1, 0.3, Sky), 0.4) << "sky above";
    EXPECT_GT(drop.Share(0, 0.7, 1, 1, Sand), 0.5) << "floor below";
    // Red figure parts below the health bar (the bar is in the top sixth).
    EXPECT_GT(drop.Share(0.2, 0.2, 0.9, 0.7, Red), 0.003) << "the character";
}

TEST(GameScreenshot, TheHitsDamageNumberAppearsOverTheObjectAndFades) {
    // With seed 1 the figure strikes the crate between frames 242 and 248 (the number's life and fading are
    // checked frame by frame in ImpactFeelTest).
    BonkTest::TempFolder before, after;
    const Picture a = Shoot(before, "--seed 1 --autoplay 1 --frames 240");
    const Picture b = Shoot(after, "--seed 1 --autoplay 1 --frames 256");
    ASSERT_TRUE(a.rgb && b.rgb) << "no screenshot written";
    // The number's yellow, in the middle of the view around the object (clear of the crane on the left).
    const auto number = [](const Picture& p) { return p.Share(0.35, 0.2, 0.85, 0.55, Yellow); };
    EXPECT_LT(number(a), 0.002) << "no number before the hit";
    EXPECT_GT(number(b), 0.004) << "the number after the hit";
}

TEST(GameScreenshot, TheSunsLightDoesNotFlipBetweenTwoConsecutiveFrames) {
    // The shipped day starts with the sun tilted past 90°, where a flip would show on every frame.
    BonkTest::TempFolder first, second;
    const Picture a = Shoot(first, "--window --frames 10");
    const Picture b = Shoot(second, "--window --frames 11");
    ASSERT_TRUE(a.rgb && b.rgb) << "no screenshot written";
    const double darker = std::min(a.Brightness(), b.Brightness()), brighter = std::max(a.Brightness(), b.Brightness());
    EXPECT_LE((brighter - darker) / brighter, 0.01) << a.Brightness() << " vs " << b.Brightness();
}

TEST(GameScreenshot, SettingsPopUpShowsTheSoundSwitchAsTheLastRunLeftIt) {
    BonkTest::TempFolder dir;
    // A headless run opens the settings, switches sound off and quits (the quit order saves) ...
    const std::string toggle = "ASAN_OPTIONS=detect_leaks=0 '" + kBinary + "' --headless --offline --country US --data-dir '" +
                               dir.Path().string() + "/data' --tap SettingsButton,SoundSwitch,SettingsClose --frames 300 >/dev/null 2>&1";
    ASSERT_EQ(std::system(toggle.c_str()), 0);
    // ... and the next run's popup, drawn by OpenGL, shows the title, the switch off (grey) and the link buttons.
    const Picture off = Shoot(dir, "--window --tap SettingsButton --frames 260");
    ASSERT_TRUE(off.rgb) << "no screenshot written";
    EXPECT_GT(off.Share(0.35, 0.23, 0.65, 0.28, Gold), 0.1) << "the gold title";
    EXPECT_GT(off.Share(0.68, 0.33, 0.85, 0.37, SwitchGrey), 0.3) << "the sound switch, off after the restart";
    EXPECT_LT(off.Share(0.68, 0.33, 0.85, 0.37, SwitchGreen), 0.02);
    EXPECT_GT(off.Share(0.22, 0.51, 0.78, 0.58, [](int r, int g, int b) { return r > 120 && b > 180 && g < 100; }), 0.4)
        << "the contact button";
}

}  // namespace
