// The real game binary against the real nimbo-server: an HTTP 426 brings up the force-upgrade popup (drawn
// in the offscreen window, and headless), and the client A/B groups — the same for the same seed — reach
// the player record, also when they were drawn by a registration that failed.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "backend/Storage/Database.h"
#include "backend/Storage/PlayerStore.h"
#include "core/DurableFile.h"
#include "engine/Preferences.h"
#include "tests/backend/NimboTestClient.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"

namespace {

namespace fs = std::filesystem;

class ForceUpgradeAndGroups : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(nimbo.DataDir());
        ASSERT_TRUE(nimbo.Start({}, {}, /*withSettingsFlag*/ false)) << nimbo.LastLog();
    }
    // Runs the game (through the shell, for the environment and the log) and answers its exit status.
    int Run(const std::string& dataDir, const std::string& args, bool online = true, const std::string& env = {}) {
        const std::string command = env + " '" + BonkTest::kBinary + "' --data-dir '" + dataDir + "' --server-url " +
                                    (online ? nimbo.BaseUrl() : std::string("http://127.0.0.1:9/")) + " " + args +
                                    " >'" + dataDir + ".log' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log(const std::string& dataDir) { return ZDCore::Utils::DurableFile::Read(dataDir + ".log").value_or(""); }
    // The "client_ab_groups" the server stored for the player of `dataDir`.
    std::string StoredGroups(const std::string& dataDir) {
        Engine::Preferences::ResetForTests(dataDir);
        const std::string id = Engine::Preferences::GetString("authPlayerId", "");
        EXPECT_FALSE(id.empty()) << "the game in " << dataDir << " did not register";
        std::string error;
        auto db = Nimbo::Database::Open(nimbo.DataDir() + "/nimbo.db", error);
        EXPECT_TRUE(db) << error;
        if (!db) return {};
        auto row = Nimbo::PlayerStore(*db).Find(id);
        return row ? row->clientAbGroupsJson : std::string();
    }

    NimboTest::TempDir dir;
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
};

TEST_F(ForceUpgradeAndGroups, HttpStatus426ShowsTheForceUpgradePopupInTheWindowAndHeadless) {
    ASSERT_EQ(NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "POST", "admin/faults",
                                                R"({"endpoint": "*", "status": 426, "count": 100})").status, 200);
    // Headless: the popup comes alive (its analytics event waits in a page, the player having no id).
    const std::string headless = dir.Path() + "/headless";
    ASSERT_EQ(Run(headless, "--headless --frames 12000 --log"), 0) << Log(headless);
    EXPECT_NE(Log(headless).find("HTTP 426"), std::string::npos) << Log(headless);
    EXPECT_NE(ZDCore::Utils::DurableFile::Read(headless + "/cached_analytics_0").value_or("").find("\"forced_upgrade_popup\""),
              std::string::npos);

    // Drawn: a white panel across the middle of the screen with the green store button in it.
    const std::string window = dir.Path() + "/window";
    const std::string png = dir.Path() + "/popup.png";
    ASSERT_EQ(Run(window, "--window --frames 200 --screenshot '" + png + "'", true,
                  "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy"), 0)
        << Log(window);
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb(stbi_load(png.c_str(), &w, &h, &channels, 3), stbi_image_free);
    ASSERT_TRUE(rgb) << "no screenshot";
    auto share = [&](double x0, double y0, double x1, double y1, auto test) {
        int hits = 0, all = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x, ++all) {
                const unsigned char* p = rgb.get() + 3 * (y * w + x);
                hits += test(p[0], p[1], p[2]);
            }
        return all ? double(hits) / all : 0.0;
    };
    EXPECT_GT(share(0.1, 0.35, 0.9, 0.45, [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; }), 0.6)
        << "the popup's panel";
    EXPECT_GT(share(0.35, 0.59, 0.65, 0.64, [](int r, int g, int b) { return g > 130 && g > r + 50 && g > b + 30; }), 0.5)
        << "the store button";
}

TEST_F(ForceUpgradeAndGroups, TheSameSeedGivesTheSameGroupsAndAFailedRegistrationSendsThemLater) {
    const std::string a = dir.Path() + "/a", b = dir.Path() + "/b", c = dir.Path() + "/c";
    ASSERT_EQ(Run(a, "--headless --frames 12000 --seed 21"), 0) << Log(a);
    ASSERT_EQ(Run(b, "--headless --frames 12000 --seed 21"), 0) << Log(b);
    const std::string groups = StoredGroups(a);
    EXPECT_NE(groups.find("crane_speed_test"), std::string::npos) << groups;
    EXPECT_NE(groups.find("reward_popup_test"), std::string::npos) << groups;
    EXPECT_EQ(StoredGroups(b), groups);

    // Drawn with seed 21 while the server was unreachable, sent by a later start with another seed.
    ASSERT_EQ(Run(c, "--headless --frames 300 --seed 21", /*online*/ false), 0) << Log(c);
    ASSERT_EQ(Run(c, "--headless --frames 12000 --seed 99"), 0) << Log(c);
    EXPECT_EQ(StoredGroups(c), groups);
}

}  // namespace
