// The whole game played by the autoplay bot through the real binary: the same seed gives the same drops, and
// the drop lines show the loop's rules (the first drop introduces the object, a hit that leaves it standing
// brings back a start screen without a clapper board, a destroying hit advances the progression before the
// reward popup opens). With a scripted ad network the bot sees interstitials and reward videos the same way
// every run, and no script (no fill, rewards after the close, shows that never end) stalls the loop or pays a
// reward twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/CommandLine.h"
#include "tests/engine/TempFolder.h"

extern char** environ;

namespace {

const std::string kBinary = std::string(BONK_BINARY_DIR) + "/bonkaroo";

/// A started bonkaroo whose stdout goes to a file in its own data folder.
struct BotRun {
    BonkTest::TempFolder folder{"bonk-autoplay"};
    pid_t pid = -1;
    std::string OutputPath() const { return (folder.Path() / "stdout.txt").string(); }

    /// Writes `script` as the ad network's script file; answers its path (for --ads).
    std::string AdsScript(const std::string& script) const {
        const std::string path = (folder.Path() / "ads.json").string();
        std::ofstream(path) << script;
        return path;
    }

    bool Start(int drops, int seed, const std::vector<std::string>& extra = {}) {
        const std::string dataDir = (folder.Path() / "data").string();
        std::vector<std::string> args = {kBinary, "--headless", "--autoplay", std::to_string(drops), "--seed",
                                         std::to_string(seed), "--data-dir", dataDir};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, OutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid, kBinary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }
    /// Waits for the exit; answers the exit code (-1 when it did not exit normally).
    int Wait() {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> Lines() const {
        std::ifstream in(OutputPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

/// The lines that must repeat run to run (those starting with "wall" depend on the machine).
std::vector<std::string> Repeatable(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("wall", 0) != 0) out.push_back(l);
    return out;
}

struct Drop {
    int number = 0;
    std::string object, intro;
    bool destroyed = false;
    int indexAtHit = 0, indexAtPopup = 0;
};

/// The whole output as one text.
std::string Text(const std::vector<std::string>& lines) {
    std::ostringstream s;
    for (const auto& l : lines) s << l << "\n";
    return s.str();
}

/// The summary's advert counts.
struct AdCounts {
    int interstitialsSeen = -1, rewardVideosSeen = -1;
    int networkInterstitials = -1, networkRewardVideos = -1, networkRewards = -1;
};

AdCounts Ads(const std::string& all) {
    AdCounts c;
    std::smatch m;
    if (std::regex_search(all, m, std::regex(R"(\n  interstitials seen  (\d+)\n)"))) c.interstitialsSeen = std::stoi(m[1]);
    if (std::regex_search(all, m, std::regex(R"(\n  reward videos seen  (\d+)\n)"))) c.rewardVideosSeen = std::stoi(m[1]);
    if (std::regex_search(all, m, std::regex(R"(\n  ad network          (\d+) interstitials, (\d+) reward videos, (\d+) rewards)"))) {
        c.networkInterstitials = std::stoi(m[1]);
        c.networkRewardVideos = std::stoi(m[2]);
        c.networkRewards = std::stoi(m[3]);
    }
    return c;
}

std::vector<Drop> Drops(const std::vector<std::string>& lines) {
    static const std::regex pattern(
        R"(^drop (\d+): object=(\S+) intro=(\S+) damage=\d+ health=\d+/\d+ destroyed=(yes|no) index=(\d+)->(\d+) earned=\S+ money=\S+ levels=H\d+/P\d+/O\d+$)");
    std::vector<Drop> drops;
    for (const auto& l : lines) {
        std::smatch m;
        if (!std::regex_match(l, m, pattern)) continue;
        drops.push_back({std::stoi(m[1]), m[2], m[3], m[4] == "yes", std::stoi(m[5]), std::stoi(m[6])});
    }
    return drops;
}

TEST(AutoplayTest, ThirtyDropsRepeatWithTheSameSeedAndFollowTheLoopsRules) {
    BotRun first, second;
    ASSERT_TRUE(first.Start(30, 1));
    ASSERT_TRUE(second.Start(30, 1));
    ASSERT_EQ(first.Wait(), 0);
    ASSERT_EQ(second.Wait(), 0);
    const auto lines = first.Lines();
    EXPECT_EQ(Repeatable(lines), Repeatable(second.Lines()));

    const std::vector<Drop> drops = Drops(lines);
    ASSERT_EQ(drops.size(), 30u) << "every drop prints one line";
    EXPECT_EQ(drops.front().intro, "board");
    int destroyed = 0, standing = 0;
    for (size_t i = 0; i < drops.size(); ++i) {
        const Drop& d = drops[i];
        SCOPED_TRACE("drop " + std::to_string(d.number));
        EXPECT_EQ(d.number, static_cast<int>(i) + 1);
        if (i > 0) {
            // A start screen after a standing object shows no board; after a destroyed one it introduces the next.
            if (drops[i - 1].destroyed) {
                EXPECT_NE(d.intro, "none");
            } else {
                EXPECT_EQ(d.intro, "none");
                EXPECT_EQ(d.object, drops[i - 1].object);
            }
        }
        if (d.destroyed) {
            ++destroyed;
            // The chest is marked played instead; every other object moves the stored index on.
            EXPECT_EQ(d.indexAtPopup, d.indexAtHit + (d.object == "chest" ? 0 : 1));
            if (d.object == "chest") {
                EXPECT_EQ(d.intro, "gold");
            }
        } else {
            ++standing;
            EXPECT_EQ(d.indexAtPopup, d.indexAtHit);
        }
    }
    EXPECT_GT(destroyed, 0);
    EXPECT_GT(standing, 0);

    const std::string all = Text(lines);
    EXPECT_NE(all.find("\n  drops               30\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n  objects destroyed   " + std::to_string(destroyed) + "\n"), std::string::npos);
    // The default network fills most requests: the bot watches reward videos; each is paid once.
    const AdCounts ads = Ads(all);
    EXPECT_GT(ads.rewardVideosSeen, 0) << all;
    EXPECT_LE(ads.rewardVideosSeen, ads.networkRewards);
    EXPECT_EQ(ads.interstitialsSeen, ads.networkInterstitials);
    EXPECT_NE(all.find("\nwall time "), std::string::npos);
}

// Without a connection the rating prompt's store button opens an information popup instead of the store;
// the bot must get past both (it once pressed the button forever and the run stalled at the prompt).
TEST(AutoplayTest, OfflineRunGetsPastTheRatingPrompt) {
    BotRun run;
    ASSERT_TRUE(run.Start(16, 1, {"--offline"}));
    ASSERT_EQ(run.Wait(), 0);
    const auto lines = run.Lines();
    EXPECT_EQ(Drops(lines).size(), 16u);
    for (const auto& l : lines) EXPECT_EQ(l.find("did not finish"), std::string::npos) << l;
}

// Interstitials fill at once; reward videos load slowly, so some reward popups offer none and the bot
// collects, which opens interstitial opportunities once the pacing allows them.
const char* const FILL_SCRIPT = R"({"seed": 3, "interstitial": {"fillRate": 1.0, "latencyMs": [100, 500]},
                                    "rewarded": {"fillRate": 1.0, "latencyMs": [30000, 50000]}})";

TEST(AutoplayTest, AScriptedNetworkShowsInterstitialsAndRewardVideosTheSameEachRunAndNoFillNeverStalls) {
    BotRun first, second, noFill;
    ASSERT_TRUE(first.Start(40, 1, {"--ads", first.AdsScript(FILL_SCRIPT)}));
    ASSERT_TRUE(second.Start(40, 1, {"--ads", second.AdsScript(FILL_SCRIPT)}));
    ASSERT_TRUE(noFill.Start(40, 1, {"--ads", noFill.AdsScript(R"({"interstitial": {"fillRate": 0}, "rewarded": {"fillRate": 0}, "banner": {"fillRate": 0}})")}));
    ASSERT_EQ(first.Wait(), 0);
    ASSERT_EQ(second.Wait(), 0);
    ASSERT_EQ(noFill.Wait(), 0);
    EXPECT_EQ(Repeatable(first.Lines()), Repeatable(second.Lines()));

    const std::string filled = Text(first.Lines());
    const AdCounts ads = Ads(filled);
    EXPECT_EQ(Drops(first.Lines()).size(), 40u);
    EXPECT_GE(ads.interstitialsSeen, 1) << filled;
    EXPECT_GE(ads.rewardVideosSeen, 1) << filled;
    EXPECT_EQ(ads.interstitialsSeen, ads.networkInterstitials);
    EXPECT_LE(ads.rewardVideosSeen, ads.networkRewards);

    const std::string empty = Text(noFill.Lines());
    const AdCounts none = Ads(empty);
    EXPECT_EQ(Drops(noFill.Lines()).size(), 40u) << empty;
    EXPECT_EQ(none.interstitialsSeen, 0);
    EXPECT_EQ(none.rewardVideosSeen, 0);
    EXPECT_EQ(none.networkInterstitials + none.networkRewardVideos, 0);
}

TEST(AutoplayTest, RewardsAfterTheCloseAndShowsThatNeverEndNeitherStallNorPayTwice) {
    BotRun afterClose, neverEnds;
    ASSERT_TRUE(afterClose.Start(12, 2, {"--ads", afterClose.AdsScript(R"({"rewardTiming": "after_close", "rewardDelayMs": 1500})")}));
    // Twenty drops pass the first boot's interstitial start delay; slow video loads leave room for collects.
    ASSERT_TRUE(neverEnds.Start(20, 2, {"--ads", neverEnds.AdsScript(R"({"interstitial": {"fillRate": 1, "neverEnds": true},
                                          "rewarded": {"fillRate": 1, "neverEnds": true, "latencyMs": [30000, 50000]}})")}));
    ASSERT_EQ(afterClose.Wait(), 0);
    ASSERT_EQ(neverEnds.Wait(), 0);
    for (BotRun* run : {&afterClose, &neverEnds}) {
        const std::string all = Text(run->Lines());
        const AdCounts ads = Ads(all);
        SCOPED_TRACE(all);
        EXPECT_EQ(Drops(run->Lines()).size(), run == &afterClose ? 12u : 20u);
        if (run == &neverEnds) {
            EXPECT_GE(ads.interstitialsSeen, 1);  // ended by the watchdog
        }
        // A reward within the skip wait still finishes the video; the watchdog ends a show whose close never came.
        EXPECT_GE(ads.rewardVideosSeen, 1);
        EXPECT_LE(ads.rewardVideosSeen, ads.networkRewards);
        EXPECT_LE(ads.rewardVideosSeen, ads.networkRewardVideos);
    }
}

TEST(AutoplayTest, TheFlagTakesAPositiveNumberOfDrops) {
    EXPECT_EQ(CommandLine::Parse(std::vector<std::string>{"--autoplay", "20"}).options.autoplay, 20);
    EXPECT_FALSE(CommandLine::Parse(std::vector<std::string>{"--autoplay", "0"}).ok());
    EXPECT_FALSE(CommandLine::Parse(std::vector<std::string>{"--autoplay", "x"}).ok());
    EXPECT_FALSE(CommandLine::Parse(std::vector<std::string>{"--autoplay"}).ok());
}

}  // namespace
