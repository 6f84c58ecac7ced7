// The bonkaroo command line: every flag, both value spellings, and the errors that exit with code 2.
#include <gtest/gtest.h>

#include "game/CommandLine.h"

namespace {
// Feeds argument lists to the parser, without starting the game, and checks what comes back: the
// options of an accepted list, the error text of a refused one, and the help text against the
// parser's own flag list.
CommandLine::Result Parse(std::vector<std::string> args) { return CommandLine::Parse(args); }
}  // namespace

TEST(CommandLineTest, AcceptedFlagsFillTheOptions) {
    const auto r = Parse({"--headless", "--frames", "600", "--seed=42", "--data-dir", "/tmp/x", "--log"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_TRUE(r.options.log);
    EXPECT_FALSE(r.options.help);

    const auto defaults = Parse({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_FALSE(defaults.options.headless);
    // An absent number stays unset, which keeps it apart from the explicit 0 that --frames=0 gives
    // below.
    EXPECT_FALSE(defaults.options.frames.has_value());
    EXPECT_FALSE(defaults.options.seed.has_value());

    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
    // The largest unsigned 32-bit value, 2^32 - 1; one more, 4294967296, is refused in the next
    // test.
    EXPECT_EQ(Parse({"--seed", "4294967295"}).options.seed, 4294967295u);
    EXPECT_EQ(Parse({"--frames=0"}).options.frames, 0);
}

TEST(CommandLineTest, BadArgumentsAnswerAnErrorNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* mustMention;
    };
    // Each row pairs the arguments with text the error must contain: the bad word itself, or the
    // flag whose value is bad or absent. 99999999999 is all digits and fails on its size.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--frames=12", "-x"}, "-x"},
        {{"frames"}, "frames"},
        {{"--frames", "abc"}, "abc"},
        {{"--frames", "-5"}, "--frames"},
        {{"--frames", "12x"}, "12x"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", ""}, "--seed"},
        {{"--data-dir="}, "--data-dir"},
        {{"--headless=yes"}, "--headless"},
    };
    for (const Case& c : cases) {
        const auto r = CommandLine::Parse(c.args);
        EXPECT_FALSE(r.ok()) << c.mustMention;
        EXPECT_NE(r.error.find(c.mustMention), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("--help"), std::string::npos) << r.error;
    }
}

TEST(CommandLineTest, HelpListsEveryFlag) {
    const std::string help = CommandLine::HelpText();
    // The list comes from the parser, so a flag added there without a help entry fails here.
    for (const auto& flag : CommandLine::Flags()) EXPECT_NE(help.find(flag.name), std::string::npos) << flag.name;
}
