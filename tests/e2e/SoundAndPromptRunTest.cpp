// The real binary played by the bot with --log: one line per clip played and per haptic pulse asked for,
// the drop's whistle on its channel every drop, and the rating prompt shown exactly once after the shipped
// settings' number of plays — the bot rates it, the store link opens, and the run goes on to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/engine/TempFolder.h"

namespace {

const std::string kBinary = std::string(BONK_BINARY_DIR) + "/bonkaroo";

int Count(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(SoundAndPromptRun, TheBotHearsEveryDropAndAnswersTheRatingPromptOnce) {
    BonkTest::TempFolder dir;
    const std::string command = "'" + kBinary + "' --headless --autoplay 16 --seed 5 --log --data-dir '" +
                                dir.Path().string() + "/data' 2>&1; echo exit=$?";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    const int drops = Count(out, "\ndrop \\d+: ");
    EXPECT_EQ(drops, 16);
    EXPECT_EQ(Count(out, "audio: Whistle on channel 3\n"), drops) << "the whistle of every drop";
    EXPECT_GE(Count(out, "audio: (Generic|Wood|Metal|Water|Stone|Glass)(Hit\\d|Smashed) on channel 2\n"), drops)
        << "a hit sound for every drop";
    EXPECT_GE(Count(out, "audio: Fanfare on channel 2\n"), 1);
    EXPECT_GE(Count(out, "audio: Music(Main|Menu) on channel 1\n"), 2);
    EXPECT_GE(Count(out, "haptics: HEAVY skipped \\(not supported\\)\n"), drops) << "each impact's pulse, logged";
    EXPECT_EQ(Count(out, "rating: the prompt is shown"), 1) << "once per install";
    EXPECT_EQ(Count(out, "would open URL: https://play.google.com/store/apps/details\\?id=com.veriruriridur.bonkaroo"), 1)
        << "the bot rated five stars and went to the store";
}

}  // namespace
