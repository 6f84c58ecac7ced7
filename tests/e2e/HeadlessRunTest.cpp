// The bonkaroo binary itself: a headless run of N frames exits 0, bad command lines exit 2 with one
// line on stderr, and SIGTERM ends an open-ended run through the quit order with exit 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/GameProcess.h"
#include "tests/engine/TempFolder.h"

namespace {

using BonkTest::GameRun;
using BonkTest::RunGame;

}  // namespace

TEST(HeadlessRunTest, FixedFrameRunExitsZeroAfterRunningEveryStartUpStepInOrder) {
    BonkTest::TempFolder data("bonk-e2e");
    const GameRun r =
        RunGame({"--headless", "--log", "--frames", "600", "--seed", "7", "--data-dir", data.Path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Every service's own step, linked into the shipped program and run in the documented order.
    std::size_t at = 0;
    for (const char* step : {"SaveDataManager", "UseStatsManager", "AppDelegateLoudspeaker", "DeviceSettingsManager",
                             "LocalPushNotification", "CoreUI", "NetworkSettingsManager", "CoreUmbrella", "Server",
                             "Localisation", "GameSettings", "Analytics", "SceneExecutionOrder"}) {
        const std::size_t found = r.err.find(std::string("start-up: ") + step + "\n", at);
        ASSERT_NE(found, std::string::npos) << step << " missing or out of order in:\n" << r.err.substr(0, 4000);
        at = found;
    }
    EXPECT_EQ(r.err.find("start-up: step"), std::string::npos) << "a step failed:\n" << r.err.substr(0, 4000);
}

TEST(HeadlessRunTest, BadCommandLinesExitTwoWithOneLineNamingTheFlag) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--bogus"}, {"--frames", "abc"}}) {
        const GameRun r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find(args.back()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(HeadlessRunTest, HelpAndVersionExitZero) {
    const GameRun help = RunGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--frames"), std::string::npos);
    const GameRun version = RunGame({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("1.1.5.1182"), std::string::npos) << version.out;
}

TEST(HeadlessRunTest, SigtermEndsAnOpenEndedRunCleanly) {
    BonkTest::TempFolder data("bonk-e2e");
    // The signal comes once the game has started its frames (before that the default action would end it).
    const GameRun r = RunGame({"--headless", "--log", "--data-dir", data.Path().string()}, 300, SIGTERM, {},
                              "start-up: ");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("bonkaroo ended after"), std::string::npos) << r.err;
}

// The window and GL stack is the renderer module's, the video libraries the video module's, libcurl and the
// TLS and name libraries it brings the web module's: a headless run that plays no video and sends no request
// loads none of them, a window run loads the renderer's (SDL and libepoxy with it) when its window opens, a
// run that talks to a server loads the web module when its first request goes out. OpenAL Soft (the audio
// module) waits for a sound device or a listener of the loopback device, which a headless run never has.
// libcrypto is the crypto module's (libbonk_crypto.so), for a stored secret, which a new install has none of.
// The dynamic loader's own report says what was loaded.
TEST(HeadlessRunTest, WindowVideoAndWebLibrariesLoadOnlyWhenTheRunUsesThem) {
    const auto loaded = BonkTest::LibraryInitialised;
    BonkTest::TempFolder data("bonk-e2e");
    const GameRun headless = RunGame({"--headless", "--frames", "2", "--offline", "--data-dir", data.Path().string()}, -1,
                                     SIGTERM, {"LD_DEBUG=files"});
    EXPECT_EQ(headless.exitCode, 0) << headless.err.substr(0, 2000);
    for (const char* library : {"libbonk_gl.so", "libSDL2", "libepoxy", "libX11", "libbonk_video.so", "libavcodec",
                                "libbonk_curl.so", "libcurl", "libssl", "libgnutls", "libkrb5", "libbonk_openal.so",
                                "libopenal", "libasound", "libbonk_crypto.so", "libcrypto"})
        EXPECT_FALSE(loaded(headless.err, library)) << library << " loaded by a headless run";
    // Nothing listens on the discard port: the requests fail, but they do go out through the web module.
    BonkTest::TempFolder online("bonk-e2e");
    const GameRun talking = RunGame({"--headless", "--frames", "120", "--server-url", "http://127.0.0.1:9", "--data-dir",
                                     online.Path().string()}, -1, SIGTERM, {"LD_DEBUG=files"});
    EXPECT_EQ(talking.exitCode, 0) << talking.err.substr(0, 2000);
    for (const char* library : {"libbonk_curl.so", "libcurl"})
        EXPECT_TRUE(loaded(talking.err, library)) << library << " not loaded by a run that sends requests";
    const GameRun window = RunGame({"--window", "--frames", "2", "--offline", "--data-dir", data.Path().string()}, -1,
                                   SIGTERM, {"LD_DEBUG=files", "SDL_VIDEODRIVER=offscreen",
                                             // the GL driver's own allocations, unfreed at exit
                                             "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(window.exitCode, 0) << window.err.substr(0, 2000);
    for (const char* library : {"libbonk_gl.so", "libSDL2", "libepoxy"})
        EXPECT_TRUE(loaded(window.err, library)) << library << " not loaded by a window run";
    for (const char* library : {"libbonk_video.so", "libavcodec"})
        EXPECT_FALSE(loaded(window.err, library)) << library << " loaded with no video to play";
    EXPECT_EQ(window.err.find("running on the null renderer"), std::string::npos) << "the GL renderer did not start";
}
