// The simulated ad network's overlays drawn by the game's OpenGL renderer without a display (SDL's offscreen
// driver), written as PNG by the real binary while the bot plays and checked coarsely: the banner strip along
// the bottom edge, a rewarded video with its part-filled progress bar, an interstitial card with its
// countdown and close button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/Screenshot.h"
#include "tests/engine/TempFolder.h"

namespace {

using BonkTest::Picture;

/// Runs the bot with the offscreen GL driver and `adsScript` for `frames` frames; `env` is put in front of
/// the command (e.g. another assets folder). Answers the last frame.
Picture Shoot(const BonkTest::TempFolder& dir, const std::string& adsScript, int frames, const std::string& env = "") {
    const std::string script = dir.Path().string() + "/ads.json";
    std::ofstream(script) << adsScript;
    return BonkTest::ShootGame(dir, "--seed 1 --window --autoplay 5 --frames " + std::to_string(frames) + " --ads '" + script + "'",
                               env);
}

bool Dark(int r, int g, int b) { return r < 40 && g < 40 && b < 50; }
bool NearWhite(int r, int g, int b) { return r > 235 && g > 235 && b > 225; }
bool Orange(int r, int g, int b) { return r > 220 && g > 80 && g < 130 && b < 70; }
bool VideoBlue(int r, int g, int b) { return b > 180 && r < 80 && g > 110 && g < 170; }
bool BarGreen(int r, int g, int b) { return g > 190 && r < 110 && b < 120; }
bool BarGrey(int r, int g, int b) { return r > 50 && r < 80 && g > 50 && g < 80 && b > 65 && b < 100; }
bool GreyedOut(int r, int g, int b) {
    return r > 60 && r < 200 && g > 60 && g < 200 && b > 60 && b < 210 && std::abs(r - b) < 35 && std::abs(r - g) < 20;
}
bool CloseGrey(int r, int g, int b) { return r > 200 && r < 230 && g > 200 && g < 230 && b > 205 && b < 235; }

TEST(AdsScreenshot, TheBannerRunsAlongTheBottomEdge) {
    BonkTest::TempFolder dir;
    // The first banner load goes out 5 s after the game asks for one; frame 330 is 5.5 s in.
    const Picture shot = Shoot(dir, R"({"banner": {"fillRate": 1, "latencyMs": 100}})", 330);
    ASSERT_TRUE(shot.rgb) << "no screenshot written";
    EXPECT_GT(shot.Share(0.2, 0.93, 1, 0.995, NearWhite), 0.7) << "the strip";
    EXPECT_GT(shot.Share(0, 0.93, 0.15, 0.995, Orange), 0.8) << "its accent";
    EXPECT_LT(shot.Share(0.2, 0.8, 1, 0.9, NearWhite), 0.3) << "only the edge";
}

TEST(AdsScreenshot, ARewardedVideoCoversTheGameWithItsProgressBar) {
    BonkTest::TempFolder dir;
    // A long video: the bot asks for one on its first visits, so frame 500 falls inside it.
    const Picture shot = Shoot(dir, R"({"rewarded": {"fillRate": 1, "latencyMs": 100, "durationMs": 20000}})", 500);
    ASSERT_TRUE(shot.rgb) << "no screenshot written";
    EXPECT_GT(shot.Share(0.1, 0.27, 0.9, 0.6, VideoBlue), 0.8) << "the video";
    EXPECT_GT(shot.Share(0, 0.02, 1, 0.2, Dark), 0.6) << "the dimmed game";
    // Part-way through: green on the left of the bar, grey on the right.
    EXPECT_GT(shot.Share(0.09, 0.665, 0.11, 0.68, BarGreen), 0.8) << "progress";
    EXPECT_GT(shot.Share(0.8, 0.665, 0.9, 0.68, BarGrey), 0.8) << "still to play";
    EXPECT_GT(shot.Share(0.8, 0.04, 0.96, 0.1, CloseGrey), 0.5) << "the skip button";
}

TEST(AdsScreenshot, AnInterstitialCardShowsItsCountdownAfterTheFirstDrop) {
    BonkTest::TempFolder dir;
    // The shipped settings with the start delays removed, so the first drop's interstitial may show.
    const std::filesystem::path assets = dir.Path() / "assets";
    std::filesystem::copy(std::string(BONK_SOURCE_DIR) + "/assets", assets, std::filesystem::copy_options::recursive);
    std::stringstream text;
    text << std::ifstream(assets / "Configs" / "GameSettings.json").rdbuf();
    std::string settings = text.str();
    for (const std::string key : {"\"firstTimeInterstitialStartDelay\": 150000", "\"interstitialStartDelay\": 75000"}) {
        for (std::size_t at; (at = settings.find(key)) != std::string::npos;)
            settings.replace(at, key.size(), key.substr(0, key.find(':') + 1) + " 0");
    }
    std::ofstream(assets / "Configs" / "GameSettings.json") << settings;
    const Picture shot = Shoot(dir,
                               R"({"interstitial": {"fillRate": 1, "latencyMs": 100, "durationMs": 60000},
                                   "rewarded": {"fillRate": 0}})",
                               560, "BONKAROO_ASSETS='" + assets.string() + "'");
    ASSERT_TRUE(shot.rgb) << "no screenshot written";
    EXPECT_GT(shot.Share(0.15, 0.25, 0.85, 0.3, Orange) + shot.Share(0.15, 0.7, 0.85, 0.74, Orange), 0.8) << "the card";
    EXPECT_GT(shot.Share(0, 0, 0.05, 1, Dark), 0.6) << "the dimmed game beside it";
    EXPECT_GT(shot.Share(0.8, 0.04, 0.96, 0.1, GreyedOut), 0.5) << "the close button, greyed out during the countdown";
    EXPECT_GT(shot.Share(0.3, 0.76, 0.7, 0.8, NearWhite), 0.01) << "the countdown text";
}

}  // namespace
