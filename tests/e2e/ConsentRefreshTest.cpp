// The game's main scene, as the binary builds it, against a real nimbo-server over libcurl with the wall
// clock faked: a player in a consent country agrees in the popup, an operator revokes that consent on the
// server, and the running game applies the revocation after its next settings refresh (ten minutes later),
// without a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/Zandor.h"
#include "core/access/GDPRAccess.h"
#include "engine/Clock.h"
#include "engine/web/CurlTransport.h"
#include "gdpr/GDPRManager.h"
#include "gdpr/PopUpGDPR.h"
#include "platform/DeviceLocation.h"
#include "server/ServerSettings.h"
#include "tests/backend/NimboTestClient.h"
#include "tests/backend/ServerProcess.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

class ConsentRefresh : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        std::filesystem::create_directories(nimbo.DataDir());
        ASSERT_TRUE(nimbo.Start({}, {}, /*withSettingsFlag*/ false)) << nimbo.LastLog();
        ZDServer::Server::ServerSettings::Reset();
        ZDServer::Server::ServerSettings::SetServerUrl(nimbo.BaseUrl());
        Engine::WebRequests::SetTransport(std::make_shared<Engine::CurlTransport>());
        Platform::DeviceLocation::SetCountryOverride("DE");
    }
    void TearDown() override {
        m_app.reset();
        ZDServer::Server::ServerSettings::Reset();
        GameplayFixture::TearDown();
    }
    /// Frames of 1/60 s, each after a short real wait (the network runs in real time), until `done`; false
    /// after about 10 s.
    bool RealFramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frames(1);
        }
        return done();
    }
    std::string Exported(const std::string& playerId) {
        return NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "GET", "admin/players/" + playerId).body;
    }
    static int StoredAnswer() { return Zandor::GetInt("agreed_", -1, "1.0"); }
    static constexpr int64_t START_MS = KitFixture::START_MS;

    NimboTest::TempDir dir;
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
};

TEST_F(ConsentRefresh, AnOperatorsRevocationReachesTheRunningGameAtItsNextSettingsRefresh) {
    LoadMainScene();
    ZDGDPR::UI::PopUpGDPR* popup = nullptr;
    ASSERT_TRUE(RealFramesUntil([&] { return (popup = Engine::FindObjectOfType<ZDGDPR::UI::PopUpGDPR>()) != nullptr; }));
    std::string playerId;
    ASSERT_TRUE(RealFramesUntil([&] { return !(playerId = Engine::Preferences::GetString("authPlayerId", "")).empty(); }));
    popup->OnTickPressed();
    popup->OnAgreePressed(true);
    ASSERT_EQ(StoredAnswer(), 1);
    ASSERT_TRUE(RealFramesUntil([&] {
        return Exported(playerId).find(R"("consent_id":"1.0", "status":"consented")") != std::string::npos;
    })) << Exported(playerId);

    const std::string revoke = R"({"player_id": ")" + playerId +
                               R"(", "consent_list": [{"consent_id": "1.0", "status": "admin_revoked", "device_time": )" +
                               std::to_string(START_MS + 60000) + "}]}";
    ASSERT_EQ(NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "POST", "admin/consent", revoke).status, 200);
    // Before the refresh is due the game keeps the answer it has.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
    }
    EXPECT_EQ(StoredAnswer(), 1);

    Engine::Clock::SetFakeMs(START_MS + 11 * 60 * 1000);  // the settings are now older than ten minutes
    ASSERT_TRUE(RealFramesUntil([] { return StoredAnswer() == 0; })) << "the revocation never arrived";
    EXPECT_EQ(Zandor::GetLong("time_agreed_", -1, "1.0"), 0);
    EXPECT_FALSE(ZDCore::Umbrella::Instance().GDPR()->GetGDPRManager()->HasGivenConsent());
    // The game did not answer over the operator.
    EXPECT_NE(Exported(playerId).find(R"("consent_id":"1.0", "status":"admin_revoked")"), std::string::npos);
}

}  // namespace
}  // namespace BonkTest
