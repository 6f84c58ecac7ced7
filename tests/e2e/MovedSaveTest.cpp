// The shipped game against a real nimbo-server with its data folder moved to another machine (the device id
// injected through BONKAROO_DEVICE_ID): the sealed creation key cannot be opened there, so the game says so
// once, registers again as a new player and keeps that player on the next starts.
#include <gtest/gtest.h>

#include <string>

#include "engine/Preferences.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"
#include "tests/engine/TempFolder.h"

namespace {

struct Start {
    BonkTest::GameRun run;
    std::string playerId;  // as stored after the run
};

class MovedSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NimboTest::WriteFile(nimbo.SettingsPath(), R"({"gameID": "quibblet", "abGroup": "e2e"})"));
        ASSERT_TRUE(nimbo.Start()) << nimbo.LastLog();
    }
    /// One start of the game on machine `device`, ended by SIGTERM once it had time to register. A start that
    /// ends before its registration was answered (a slow, loaded machine: no player yet, or still `stalePlayer`)
    /// is followed by a longer one, as a player would simply start again; the runs' logs are kept together.
    Start StartOn(const std::string& device, const std::string& stalePlayer = "") {
        Start s;
        for (int waitMs : {1500, 5000}) {
            BonkTest::GameRun run = BonkTest::RunGame({"--headless", "--log", "--server-url", nimbo.BaseUrl(), "--data-dir", dir},
                                                      waitMs, SIGTERM, {"BONKAROO_DEVICE_ID=" + device});
            s.run.exitCode = run.exitCode;
            s.run.out += run.out;
            s.run.err += run.err;
            Engine::Preferences::ResetForTests(dir);
            s.playerId = Engine::Preferences::GetString("authPlayerId");
            if ((!s.playerId.empty() && s.playerId != stalePlayer) || run.exitCode != 0) break;
        }
        return s;
    }

    NimboTest::TempDir serverDir;
    NimboTest::ServerProcess nimbo{serverDir.Path()};
    BonkTest::TempFolder data{"bonk-e2e-moved"};
    std::string dir = data.Path().string();
};

TEST_F(MovedSaveTest, TheMovedInstallRegistersAgainOnceAndKeepsItsNewPlayer) {
    const Start first = StartOn("machine-a");
    ASSERT_EQ(first.run.exitCode, 0) << first.run.err.substr(first.run.err.size() > 3000 ? first.run.err.size() - 3000 : 0);
    ASSERT_FALSE(first.playerId.empty()) << "the first start did not register:\n" << first.run.err.substr(first.run.err.size() > 3000 ? first.run.err.size() - 3000 : 0);

    const Start moved = StartOn("machine-b", first.playerId);
    EXPECT_NE(moved.run.err.find("cannot be opened on this device"), std::string::npos) << moved.run.err.substr(0, 3000);
    ASSERT_FALSE(moved.playerId.empty());
    EXPECT_NE(moved.playerId, first.playerId) << "a new player on the new machine";

    const Start again = StartOn("machine-b");
    EXPECT_EQ(again.run.err.find("cannot be opened on this device"), std::string::npos) << "registered once only";
    EXPECT_EQ(again.playerId, moved.playerId);
    EXPECT_EQ(again.run.err.find("401"), std::string::npos) << again.run.err.substr(0, 3000);
}

// A registered player's start does not open its stored key (which loads the crypto module and libcrypto)
// before it signs a request: a start that sends none loads neither, and the next start online signs with it.
TEST_F(MovedSaveTest, ARegisteredStartOpensItsKeyOnlyToSign) {
    const Start first = StartOn("machine-a");
    ASSERT_FALSE(first.playerId.empty()) << "the first start did not register:\n" << first.run.err.substr(0, 3000);

    const BonkTest::GameRun offline = BonkTest::RunGame({"--headless", "--frames", "2", "--offline", "--data-dir", dir}, -1,
                                                        SIGTERM, {"BONKAROO_DEVICE_ID=machine-a", "LD_DEBUG=files"});
    EXPECT_EQ(offline.exitCode, 0) << offline.err.substr(0, 2000);
    for (const char* library : {"libbonk_crypto.so", "libcrypto"})
        EXPECT_FALSE(BonkTest::LibraryInitialised(offline.err, library)) << library << " loaded by a start that signs nothing";
    Engine::Preferences::ResetForTests(dir);
    EXPECT_EQ(Engine::Preferences::GetString("authPlayerId"), first.playerId);

    // The server takes more requests signed by that player, and refuses none.
    const auto signedRequests = [&] {
        const std::string log = nimbo.LastLog(), mark = " 200 ";
        int count = 0;
        for (size_t at = log.find("player=" + first.playerId); at != std::string::npos;
             at = log.find("player=" + first.playerId, at + 1))
            count += log.rfind(mark, at) != std::string::npos && log.rfind('\n', at) < log.rfind(mark, at);
        return count;
    };
    const int before = signedRequests();
    const Start online = StartOn("machine-a");
    EXPECT_EQ(online.playerId, first.playerId);
    for (int i = 0; i < 40 && signedRequests() <= before; ++i) usleep(50 * 1000);  // the log is written after the answer
    EXPECT_GT(signedRequests(), before) << nimbo.LastLog();
    EXPECT_EQ(nimbo.LastLog().find(" 401 "), std::string::npos) << nimbo.LastLog();
}

}  // namespace
