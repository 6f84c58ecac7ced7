// Cross promotion in the real game binary against the real nimbo-server with the sample content: the bot's
// drops give a promotion interstitial whose video is downloaded into the data folder and decoded, and the
// per-location counters carry over to the next runs — the list position, the launch count, and the boot
// promotion it leads to. Also the promotion popup drawn by the game's OpenGL renderer without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/Crypto.h"
#include "core/SystemBuckets.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/SaveEdit.h"
#include "tests/e2e/Screenshot.h"
#include "tests/engine/SampleContent.h"

namespace {

namespace fs = std::filesystem;
using Bucket = ZDCore::BucketCrossPromotion;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The promotion popups the bot closed in a run's output: {name, analytics location, frames decoded}.
struct Shown {
    std::string name, location;
    int frames = 0;
};
std::vector<Shown> PromotionsShown(const std::string& out) {
    std::vector<Shown> shown;
    static const std::regex line(R"re(cross-promotion: interstitial "([^"]*)" \(([^)]*)\) closed, video frames decoded (\d+))re");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        shown.push_back({(*it)[1], (*it)[2], std::stoi((*it)[3])});
    return shown;
}

class CrossPromotionAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& sample = BonkTest::SampleContentDir();
        if (sample.empty()) GTEST_SKIP() << "no sample content (ffmpeg missing)";
        fs::create_directories(nimbo.ContentDir());
        fs::copy(sample, nimbo.ContentDir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(nimbo.Start({}, {}, /*withSettingsFlag*/ false)) << nimbo.LastLog();
        // Network interstitials fill and no rewarded video resets their pacing, so the drops meet
        // interstitial opportunities.
        std::ofstream(dir.Path() + "/ads.json") << R"({"rewarded": {"fillRate": 0}, "interstitial": {"fillRate": 1, "latencyMs": 100}})";
    }
    BonkTest::GameRun Play(int drops) {
        return BonkTest::RunGame({"--headless", "--seed", "3", "--autoplay", std::to_string(drops), "--country", "US",
                                  "--ads", dir.Path() + "/ads.json", "--data-dir", data, "--server-url", nimbo.BaseUrl()});
    }
    template <class Read>
    void ReadSave(Read read) {
        BonkTest::EditSave(data, read);
    }

    NimboTest::TempDir dir;
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
    const std::string data = dir.Path() + "/game";
};

TEST_F(CrossPromotionAgainstServer, DropsShowAPromotionWithItsCachedVideoAndTheCountsCarryOverToTheNextRuns) {
    const BonkTest::GameRun first = Play(30);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<Shown> shown = PromotionsShown(first.out);
    ASSERT_FALSE(shown.empty()) << first.out;
    EXPECT_EQ(shown[0].name, "Drop Deluxe") << "the interstitial location's first ad";
    EXPECT_GT(shown[0].frames, 0) << "its video was decoded";

    // The video is in the data folder under its URL's fingerprint, byte for byte as the server has it.
    const std::string url = nimbo.BaseUrl() + "content/promo_drop.mp4";
    const std::string cached = data + "/crossPromoCachedVideo" + ZDCore::Utils::Encryption::CalculateMD5Hash(url) + ".mp4";
    ASSERT_TRUE(fs::exists(cached));
    EXPECT_EQ(ReadFile(cached), ReadFile(nimbo.ContentDir() + "/media/promo_drop.mp4"));
    EXPECT_TRUE(fs::exists(data + "/crossPromoCachedList"));

    int index = -1;
    ReadSave([&](ZDCore::SaveDataManager& store) {
        index = store.GetInt(Bucket::LOC_INDEX, "Interstitial", -1);
        EXPECT_TRUE(store.GetBool(Bucket::BANNER_FIRST, "Interstitial", false));
        EXPECT_EQ(store.GetInt(Bucket::INTERSTITIAL_BOOT_COUNTER, "Boot", -1), -1) << "no list yet when the first run began";
    });
    EXPECT_EQ(index, static_cast<int>(shown.size() % 2)) << "two ads, one step per promotion";

    // The next run goes on where the list stood, and counts its launch at the boot location.
    const BonkTest::GameRun second = Play(20);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<Shown> next = PromotionsShown(second.out);
    ASSERT_FALSE(next.empty()) << second.out;
    EXPECT_EQ(next[0].name, index == 0 ? "Drop Deluxe" : "Smash Party");
    EXPECT_NE(next[0].location, "boot") << "the boot location wants one launch first";
    ReadSave([&](ZDCore::SaveDataManager& store) {
        EXPECT_EQ(store.GetInt(Bucket::INTERSTITIAL_BOOT_COUNTER, "Boot", -1), 1);
        EXPECT_GT(store.GetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP, "", 0), 0);
    });

    // The third launch opens the boot promotion before the first drop.
    const BonkTest::GameRun third = Play(1);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    const std::vector<Shown> boot = PromotionsShown(third.out);
    ASSERT_FALSE(boot.empty()) << third.out;
    EXPECT_EQ(boot[0].location, "boot");
    EXPECT_GT(boot[0].frames, 0);
    EXPECT_LT(third.out.find("cross-promotion: interstitial"), third.out.find("drop 1:"));
}

bool PureBlue(int r, int g, int b) { return b > 200 && r < 60 && g < 60; }
bool PureYellow(int r, int g, int b) { return r > 200 && g > 200 && b < 60; }
bool Dimmed(int r, int g, int b) { return r < 140 && g < 140 && b < 140; }
bool Coloured(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) > 60; }
// The still image's bars, lit or dimmed: each channel either off or on. Nothing of the scene is this pure
// (sand, sky, trees, fence and the popups' panels all keep every channel well above black).
bool BarColour(int r, int g, int b) { return std::min({r, g, b}) < 30 && std::max({r, g, b}) - std::min({r, g, b}) > 60; }

TEST_F(CrossPromotionAgainstServer, TheBootAmbientAndBannerPromotionsInTheOffscreenWindow) {
    // A list whose popup and ambient promotions have no still image: whatever shows in their frames is the
    // video. The banner shows the sample still image.
    std::ofstream(nimbo.ContentDir() + "/cross_promotion.json") << R"({"locations": [
      {"object_id": "loc-i", "name": "Interstitial", "mute": true, "show_ads": true,
       "custom_settings": {"delayBeforeClose": 2000, "loopList": true}},
      {"object_id": "loc-b", "name": "Boot", "mute": true, "show_ads": true,
       "custom_settings": {"bootsBeforeFirst": 0, "bootsBetween": 0}},
      {"object_id": "loc-a", "name": "Ambient", "mute": true, "show_ads": true, "custom_settings": {"loopList": true}},
      {"object_id": "loc-n", "name": "Banner", "mute": true, "show_ads": true, "custom_settings": {"loopList": true}}],
     "ads": [
      {"object_id": "ad-i", "location_id": "loc-i", "name": "Drop Deluxe", "video_url": "promo_drop.mp4",
       "loop_count": 0, "status": "active", "actioned_url": "https://store.example/d", "backup_image_url": "", "timer_ms": 3000},
      {"object_id": "ad-b", "location_id": "loc-b", "name": "Drop Deluxe", "video_url": "promo_drop.mp4",
       "loop_count": 0, "status": "active", "actioned_url": "https://store.example/d", "backup_image_url": "", "timer_ms": 3000},
      {"object_id": "ad-a", "location_id": "loc-a", "name": "Drop Deluxe", "video_url": "promo_drop.mp4",
       "loop_count": -1, "status": "active", "actioned_url": "https://store.example/d", "backup_image_url": "", "timer_ms": 3000},
      {"object_id": "ad-n", "location_id": "loc-n", "name": "Drop Deluxe", "video_url": "",
       "loop_count": 0, "status": "active", "actioned_url": "https://store.example/d", "backup_image_url": "promo_still.png",
       "timer_ms": 8000}]})";
    // The server reads its list when it starts.
    nimbo.Stop();
    ASSERT_TRUE(nimbo.Start({}, {}, false)) << nimbo.LastLog();
    // A first run registers the player, receives the list and downloads the video; the list then comes from
    // the backend client's cache at the next launch's first frame.
    // A run on a busy machine can end its one drop before the download has finished: it then goes on at the
    // next launch, so the run is repeated (a few times at most) until the video is in the cache.
    const std::string url = nimbo.BaseUrl() + "content/promo_drop.mp4";
    const std::string cached = data + "/crossPromoCachedVideo" + ZDCore::Utils::Encryption::CalculateMD5Hash(url) + ".mp4";
    for (int run = 0; run < 4 && !fs::exists(cached); ++run) ASSERT_EQ(Play(1).exitCode, 0);
    ASSERT_TRUE(fs::exists(cached)) << "the promotion's video was never downloaded";
    BonkTest::TempFolder shotDir, bannerDir;
    fs::copy(data, bannerDir.Path() / "data", fs::copy_options::recursive);
    fs::rename(data, shotDir.Path() / "data");
    const BonkTest::Picture shot = BonkTest::ShootGame(shotDir, "--seed 1 --window --autoplay 5 --frames 75 --country US --server-url " + nimbo.BaseUrl());
    ASSERT_TRUE(shot.rgb) << "no screenshot written";
    // The sample clip's colour bars inside the popup's 16:9 frame, the game dimmed below it.
    EXPECT_GT(shot.Share(0.40, 0.40, 0.48, 0.55, PureBlue), 0.8) << "the blue bar; the run said:\n"
                                                                  << ReadFile((shotDir.Path() / "run.log").string());
    EXPECT_GT(shot.Share(0.51, 0.40, 0.60, 0.55, PureYellow), 0.8) << "the yellow bar";
    EXPECT_GT(shot.Share(0.0, 0.75, 1.0, 0.95, Dimmed), 0.9) << "the game behind the popup";
    // The start screen's ambient promotion plays the same clip in its container at the top left.
    EXPECT_GT(shot.Share(0.03, 0.10, 0.25, 0.19, Coloured), 0.4) << "the ambient view";

    // Later the bot has closed the popup, and the first banner opportunity (5 s after the game asked for a
    // banner) went to the promotion: the still image's colour bars along the bottom edge.
    const BonkTest::Picture later = BonkTest::ShootGame(
        bannerDir, "--seed 1 --window --autoplay 5 --frames 420 --country US --server-url " + nimbo.BaseUrl());
    ASSERT_TRUE(later.rgb) << "no screenshot written";
    EXPECT_GT(later.Share(0.0, 0.915, 1.0, 0.955, Coloured), 0.5) << "the promotion banner";
    // What the bot is doing by then depends on how fast the server answered (a popup may dim the game, or
    // the sand may show): above the edge, none of the banner's bars.
    EXPECT_LT(later.Share(0.0, 0.80, 1.0, 0.88, BarColour), 0.05) << "only along the edge";
    EXPECT_GT(later.Share(0.0, 0.915, 1.0, 0.955, BarColour), 0.3) << "the banner's own bars";
}

}  // namespace
