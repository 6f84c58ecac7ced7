// The ad network's JSON script (`bonkaroo --ads FILE`): every key reaches the network's script, missing
// keys keep the defaults, and a misspelt key, a wrong type or a rate outside [0, 1] is refused with its name.
#include <gtest/gtest.h>

#include <fstream>

#include "game/AdNetworkScriptFile.h"
#include "game/CommandLine.h"
#include "tests/engine/TempFolder.h"

namespace {

using Platform::AdNetworkScript;

// Feeds JSON text to AdNetworkScriptFile::Parse and checks the AdNetworkScript and the error
// string that come back. The first test compares one parsed document field by field, using a
// default-constructed script as the reference for what the document leaves out. The second runs a
// table of broken documents, then goes through a real file with Load and through CommandLine with
// the --ads option.
TEST(AdNetworkScriptFileTest, EveryKeyReachesTheScriptAndMissingOnesKeepTheDefaults) {
    AdNetworkScript script;
    std::string error;
    ASSERT_TRUE(AdNetworkScriptFile::Parse(R"({
        "seed": 9,
        "interstitial": {"fillRate": 0.25, "latencyMs": [100, 400], "loadErrorCode": 512, "loadErrorText": "busy",
                         "showFailRate": 0.5, "showErrorCode": 520, "showErrorText": "offline", "durationMs": 1500,
                         "neverEnds": true},
        "rewarded": {"latencyMs": 700},
        "rewardTiming": "after_close", "rewardDelayMs": 2500,
        "cappedPlacements": ["reward_upgrade", "collect"]})", script, error)) << error;
    EXPECT_EQ(script.seed, 9u);
    EXPECT_FLOAT_EQ(script.interstitial.fillRate, 0.25f);
    EXPECT_EQ(script.interstitial.latencyMinMs, 100);
    EXPECT_EQ(script.interstitial.latencyMaxMs, 400);
    EXPECT_EQ(script.interstitial.loadErrorCode, 512);
    EXPECT_EQ(script.interstitial.loadErrorText, "busy");
    EXPECT_FLOAT_EQ(script.interstitial.showFailRate, 0.5f);
    EXPECT_EQ(script.interstitial.showErrorCode, 520);
    EXPECT_EQ(script.interstitial.showErrorText, "offline");
    EXPECT_EQ(script.interstitial.durationMs, 1500);
    EXPECT_TRUE(script.interstitial.neverEnds);
    // A single number sets both ends of the range, so 700 becomes 700 to 700, while the pair [100,
    // 400] above sets them separately.
    EXPECT_EQ(script.rewarded.latencyMinMs, 700);
    EXPECT_EQ(script.rewarded.latencyMaxMs, 700);
    // The rewarded block is given but has no fillRate, and the banner block is absent altogether;
    // both must end up with the default.
    EXPECT_EQ(script.rewarded.fillRate, AdNetworkScript{}.rewarded.fillRate);
    EXPECT_EQ(script.banner.fillRate, AdNetworkScript{}.banner.fillRate);
    EXPECT_EQ(script.rewardTiming, Platform::RewardTiming::AfterClose);
    EXPECT_EQ(script.rewardDelayMs, 2500);
    EXPECT_EQ(script.cappedPlacements, (std::vector<std::string>{"reward_upgrade", "collect"}));
}

TEST(AdNetworkScriptFileTest, BadScriptsAreRefusedNamingTheProblemAndTheFile) {
    struct Case {
        const char* text;
        const char* mustMention;
    };
    // A key inside a block must be reported with the block's name in front. The key fillrate fails
    // on letter case alone, latencyMs takes one number or a pair but not three, and the number 1
    // is not accepted as a flag for neverEnds.
    const Case cases[] = {
        {"[1, 2]", "JSON object"},
        {"{\"interstitial\": {\"fillrate\": 1}}", "interstitial.fillrate"},
        {"{\"rewarded\": {\"fillRate\": 1.5}}", "rewarded.fillRate"},
        {"{\"banner\": {\"latencyMs\": [1, 2, 3]}}", "banner.latencyMs"},
        {"{\"rewardTiming\": \"sometimes\"}", "rewardTiming"},
        {"{\"cappedPlacements\": \"collect\"}", "cappedPlacements"},
        {"{\"rewarded\": {\"neverEnds\": 1}}", "rewarded.neverEnds"},
        {"{\"seeds\": 1}", "seeds"},
    };
    for (const Case& c : cases) {
        AdNetworkScript script;
        std::string error;
        EXPECT_FALSE(AdNetworkScriptFile::Parse(c.text, script, error)) << c.text;
        EXPECT_NE(error.find(c.mustMention), std::string::npos) << error;
    }
    BonkTest::TempFolder dir;
    const std::string path = (dir.Path() / "ads.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(path) << "{\"oops\": true}";
    AdNetworkScript script;
    std::string error;
    EXPECT_FALSE(AdNetworkScriptFile::Load(path, script, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(AdNetworkScriptFile::Load(path + ".missing", script, error));
    // The error string is reused from the Load above. The suffix belongs to the second path, so
    // finding it shows that this call wrote its own message.
    EXPECT_NE(error.find(".missing"), std::string::npos) << error;
    EXPECT_EQ(CommandLine::Parse(std::vector<std::string>{"--ads", path}).options.adsScript, path);
    // An option with nothing after the equals sign is an error, not a run without a script.
    EXPECT_FALSE(CommandLine::Parse(std::vector<std::string>{"--ads="}).ok());
}

}  // namespace
