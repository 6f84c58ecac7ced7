// A settings document in place of the shipped one (`bonkaroo --settings FILE`): a document the game cannot
// play with is refused with a line naming the problem, and the binary plays with an accepted one.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "game/SettingsDocument.h"
#include "tests/e2e/GameProcess.h"
#include "tests/engine/TempFolder.h"

namespace {

std::string ShippedText() {
    std::ifstream in(std::string(BONK_SOURCE_DIR) + "/assets/Configs/GameSettings.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The shipped document with the first occurrence of `from` replaced by `to`.
std::string Edited(const std::string& from, const std::string& to) {
    std::string text = ShippedText();
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(SettingsDocumentTest, ADocumentTheGameCannotPlayWithIsRefusedNamingWhatIsWrong) {
    struct Case {
        std::string text;
        const char* mustMention;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"gameID\": \"quibblet\",", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {Edited("\"gameID\": \"quibblet\"", "\"gameID\": \"other\""), "gameID"},
        {Edited("\"smashables\": [", "\"smashablez\": ["), "smashableSettings.smashables is missing"},
        {Edited("\"health\": 40", "\"health\": 0"), "smashableSettings.smashables[0].health must be a whole number >= 1"},
        {Edited("\"health\": 60", "\"health\": \"lots\""), "smashableSettings.smashables[1].health"},
        {Edited("\"loopLastX\": 4", "\"loopLastX\": 0"), "smashableSettings.loopLastX"},
        {Edited("\"droppables\": [", "\"droppables\": [], \"old\": ["), "droppableSettings.droppables must be a list"},
    };
    for (const Case& c : cases) {
        const SettingsDocument::Result result = SettingsDocument::FromText(c.text, "doc.json");
        EXPECT_FALSE(result.ok()) << c.mustMention;
        EXPECT_NE(result.error.find("doc.json: "), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.mustMention), std::string::npos) << result.error;
    }
    const SettingsDocument::Result shipped = SettingsDocument::FromText(ShippedText(), "shipped");
    ASSERT_TRUE(shipped.ok()) << shipped.error;
    EXPECT_TRUE(shipped.error.empty());
}

TEST(SettingsDocumentTest, TheBinaryPlaysWithTheGivenDocumentAndExitsTwoOnABadOne) {
    BonkTest::TempFolder dir;
    const std::string good = (dir.Path() / "tough.json").string();
    const std::string bad = (dir.Path() / "bad.json").string();
    std::ofstream(good) << Edited("\"health\": 40", "\"health\": 777");
    std::ofstream(bad) << Edited("\"loopLastX\": 4", "\"loopLastX\": -1");
    const std::string log = (dir.Path() / "drops.jsonl").string();

    const BonkTest::GameRun played = BonkTest::RunGame({"--headless", "--autoplay", "1", "--seed", "3", "--data-dir",
                                                        (dir.Path() / "data").string(), "--settings", good, "--drop-log", log});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_TRUE(std::regex_search(played.out, std::regex("drop 1: object=crate .* health=\\d+/777 "))) << played.out;
    std::ifstream lines(log);
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    EXPECT_TRUE(std::regex_search(first, std::regex(R"(^\{"drop":1,"object":"crate","index":0,.*"maxHealth":777,)"))) << first;

    const BonkTest::GameRun refused = BonkTest::RunGame({"--headless", "--autoplay", "1", "--settings", bad});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("smashableSettings.loopLastX must be a whole number >= 1"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
}

// A reward provider the game does not know serves no video: a video offer (after a drop, or the finisher,
// here offered from the first drop on) opens the "no connection" information popup instead, and the player
// (the bot) closes it, collects or drops without the finisher, so the drops go on.
TEST(SettingsDocumentTest, AnUnknownRewardProviderStillLetsEveryDropFinish) {
    BonkTest::TempFolder dir;
    const std::string doc = (dir.Path() / "no-videos.json").string();
    std::string text = Edited("\"reward\": \"IronSource\"", "\"reward\": \"Nobody\"");
    const std::string finisher = "\"finisherAppearsAfterPlayerHasSmashed\": 2";
    ASSERT_NE(text.find(finisher), std::string::npos);
    text.replace(text.find(finisher), finisher.size(), "\"finisherAppearsAfterPlayerHasSmashed\": -1000000000");
    std::ofstream(doc) << text;
    const BonkTest::GameRun played = BonkTest::RunGame({"--headless", "--autoplay", "3", "--offline", "--data-dir",
                                                        (dir.Path() / "data").string(), "--settings", doc});
    ASSERT_EQ(played.exitCode, 0) << played.err << played.out;
    EXPECT_NE(played.out.find("drop 3: "), std::string::npos) << played.out;
}
