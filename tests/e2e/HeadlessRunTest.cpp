// The bonkaroo binary itself: a headless run of N frames exits 0, bad command lines exit 2 with one
// line on stderr, and SIGTERM ends an open-ended run through the quit order with exit 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/TempFolder.h"

namespace {

const std::string kBinary = std::string(BONK_BINARY_DIR) + "/bonkaroo";

struct GameRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs the game with `args`; when `termAfterMs` ≥ 0 sends SIGTERM after that long. Kills it after 30 s.
GameRun RunGame(const std::vector<std::string>& args, int termAfterMs = -1) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kBinary.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    GameRun run;
    const auto start = std::chrono::steady_clock::now();
    bool termSent = false;
    std::vector<pollfd> fds{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (termAfterMs >= 0 && !termSent && elapsed >= termAfterMs) {
            kill(pid, SIGTERM);
            termSent = true;
        }
        if (elapsed > 30000) kill(pid, SIGKILL);
        if (poll(fds.data(), fds.size(), 50) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? run.out : run.err).append(buf, size_t(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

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
                             "Localisation", "GameSettings", "SceneExecutionOrder"}) {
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
    const GameRun r = RunGame({"--headless", "--log", "--data-dir", data.Path().string()}, 300);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("bonkaroo ended after"), std::string::npos) << r.err;
}
