// The consent flow of the real game binary against the real nimbo-server: in a consent country the popup
// opens at start-up before the first drop, the bot answers it, the server stores the player's consent
// record and the simulated ad network is given that consent before its first load; outside the region no
// popup opens, only the device consent is recorded and the adverts load at once. An operator's revocation
// reaches the player at the next start's settings refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "core/JsonSerializer.h"
#include "engine/Preferences.h"
#include "tests/backend/NimboTestClient.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/SaveEdit.h"

namespace {

using ZDCore::Utils::JsonValue;

/// The simulated ad network's log lines of a run (after "[AdNetwork] message: "), in order.
std::vector<std::string> NetworkLines(const std::string& err) {
    static const std::string TAG = "[AdNetwork] message: ";
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find(TAG); at != std::string::npos) lines.push_back(line.substr(at + TAG.size()));
    return lines;
}

/// Index of the first line starting with `prefix`, or -1.
int First(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

/// The time of a "load <unit> at <s> s, ..." line.
double LoadTime(const std::string& line) { return std::stod(line.substr(line.find(" at ") + 4)); }

class ConsentAgainstServer : public ::testing::Test {
protected:
    /// The version of the consent text the game ships (the popup consent's id).
    static constexpr const char* TEXT_VERSION = "1.0";

    void SetUp() override {
        std::filesystem::create_directories(nimbo.DataDir());
        ASSERT_TRUE(nimbo.Start({}, {}, /*withSettingsFlag*/ false)) << nimbo.LastLog();
    }
    std::string DataDir(const std::string& country) { return dir.Path() + "/game-" + country; }
    BonkTest::GameRun Play(const std::string& country) {
        return BonkTest::RunGame({"--headless", "--log", "--seed", "3", "--autoplay", "2", "--country", country,
                                  "--data-dir", DataDir(country), "--server-url", nimbo.BaseUrl()});
    }
    int64_t ConsentRecords() {
        JsonValue stats = NimboTest::NimboTestClient::Parse(
            NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "GET", "admin/stats").body);
        return stats.IsTable() ? stats.AsTable().GetInt64("consent_records", -1) : -1;
    }
    /// What the server holds about the player (its data-protection export), as JSON text.
    std::string Exported(const std::string& playerId) {
        return NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "GET", "admin/players/" + playerId).body;
    }
    std::string PlayerId(const std::string& country) {
        Engine::Preferences::ResetForTests(DataDir(country));
        return Engine::Preferences::GetString("authPlayerId", "");
    }

    NimboTest::TempDir dir;
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
};

TEST_F(ConsentAgainstServer, InAConsentCountryThePopupIsAnsweredFirstAndTheAdNetworkLoadsOnlyWithThatConsent) {
    const BonkTest::GameRun run = Play("DE");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t answered = run.out.find("consent: popup answered (agreed)");
    ASSERT_NE(answered, std::string::npos) << run.out;
    EXPECT_LT(answered, run.out.find("drop 1:"));
    EXPECT_EQ(ConsentRecords(), 1);

    // The network was told "yes" (the bot agreed, the device allows tracking) before it loaded anything,
    // and every load carries it; the consent pushed before the answer ("no") started no load.
    const std::vector<std::string> lines = NetworkLines(run.err);
    const int firstLoad = First(lines, "load ");
    const int consentYes = First(lines, "consent set: yes");
    ASSERT_GE(firstLoad, 0) << run.err;
    ASSERT_GE(consentYes, 0) << run.err;
    EXPECT_LT(consentYes, firstLoad);
    for (const std::string& line : lines) {
        if (line.rfind("load ", 0) == 0) {
            EXPECT_NE(line.find("consent yes"), std::string::npos) << line;
        }
    }
}

TEST_F(ConsentAgainstServer, OutsideTheRegionNoPopupOpensAndTheAdvertsLoadWithoutWaiting) {
    const BonkTest::GameRun run = Play("US");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("consent:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("drop 2:"), std::string::npos);
    // Not held for the consent push, which comes 2 s after start-up.
    const std::vector<std::string> lines = NetworkLines(run.err);
    const int firstLoad = First(lines, "load ");
    ASSERT_GE(firstLoad, 0) << run.err;
    EXPECT_LT(LoadTime(lines[firstLoad]), 1.0) << lines[firstLoad];
}

TEST_F(ConsentAgainstServer, AnOperatorsRevocationReachesThePlayerAtTheNextStartsSettingsRefresh) {
    ASSERT_EQ(Play("DE").exitCode, 0);
    const std::string playerId = PlayerId("DE");
    ASSERT_FALSE(playerId.empty());
    // The operator acts after the player's answer reached the server (the upload may still be on its way
    // when the first run ends), stamped with the time of the act.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Exported(playerId).find(R"("consent_id":"1.0", "status":"consented")") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The bot's clock follows the simulation, ahead of the wall clock by however much faster than real time
    // the run played: the act comes after the answer's own time stamp.
    int64_t answeredAt = 0;
    BonkTest::EditSave(DataDir("DE"), [&](ZDCore::SaveDataManager& store) {
        answeredAt = store.GetLong("time_agreed_", TEXT_VERSION, 0);
    });
    const int64_t now = std::max<int64_t>(answeredAt + 1000, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 std::chrono::system_clock::now().time_since_epoch())
                                                                 .count());
    const std::string revoke = std::string(R"({"player_id": ")") + playerId + R"(", "consent_list": [{"consent_id": ")" +
                               TEXT_VERSION + R"(", "status": "admin_revoked", "device_time": )" + std::to_string(now) +
                               "}]}";
    ASSERT_EQ(NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "POST", "admin/consent", revoke).status, 200);

    const BonkTest::GameRun again = Play("DE");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out.find("consent: popup answered"), std::string::npos) << "the popup does not return";
    const std::vector<std::string> lines = NetworkLines(again.err);
    int lastConsent = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("consent set: ", 0) == 0) lastConsent = static_cast<int>(i);
    ASSERT_GE(lastConsent, 0) << again.err;
    EXPECT_EQ(lines[lastConsent], "consent set: no");
    // The answer stored by the first run is known at start: the network had it before its first load.
    ASSERT_GE(First(lines, "load "), 0) << again.err;
    EXPECT_LT(First(lines, "consent set: "), First(lines, "load "));

    // On the device: answered and refused, time 0.
    BonkTest::EditSave(DataDir("DE"), [](ZDCore::SaveDataManager& store) {
        EXPECT_EQ(store.GetInt("agreed_", TEXT_VERSION, -1), 0);
        EXPECT_EQ(store.GetLong("time_agreed_", TEXT_VERSION, -1), 0);
    });
    // On the server the operator's status stands: the player's device did not answer over it.
    const std::string text = Exported(playerId);
    EXPECT_NE(text.find(R"("consent_id":"1.0", "status":"admin_revoked")"), std::string::npos) << text;
}

}  // namespace
