// The consent flow of the real game binary against the real nimbo-server: in a consent country the popup
// opens at start-up before the first drop, the bot answers it and the server stores the player's consent
// record; outside the region no popup opens and only the device consent is recorded.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/JsonSerializer.h"
#include "tests/backend/NimboTestClient.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"

namespace {

using ZDCore::Utils::JsonValue;

class ConsentAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(nimbo.DataDir());
        ASSERT_TRUE(nimbo.Start({}, {}, /*withSettingsFlag*/ false)) << nimbo.LastLog();
    }
    BonkTest::GameRun Play(const std::string& country) {
        return BonkTest::RunGame({"--headless", "--seed", "3", "--autoplay", "2", "--country", country, "--data-dir",
                                  dir.Path() + "/game-" + country, "--server-url", nimbo.BaseUrl()});
    }
    int64_t ConsentRecords() {
        JsonValue stats = NimboTest::NimboTestClient::Parse(
            NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "GET", "admin/stats").body);
        return stats.IsTable() ? stats.AsTable().GetInt64("consent_records", -1) : -1;
    }

    NimboTest::TempDir dir;
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
};

TEST_F(ConsentAgainstServer, InAConsentCountryThePopupIsAnsweredBeforeTheFirstDropAndRecorded) {
    const BonkTest::GameRun run = Play("DE");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t answered = run.out.find("consent: popup answered (agreed)");
    ASSERT_NE(answered, std::string::npos) << run.out;
    EXPECT_LT(answered, run.out.find("drop 1:"));
    EXPECT_EQ(ConsentRecords(), 1);
}

TEST_F(ConsentAgainstServer, OutsideTheRegionNoPopupOpens) {
    const BonkTest::GameRun run = Play("US");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("consent:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("drop 2:"), std::string::npos);
}

}  // namespace
