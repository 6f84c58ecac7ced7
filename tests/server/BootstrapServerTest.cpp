// The backend client's start-up step: the Server slot, the registration the player handler sends with the
// device's language and identity, the new player, and the pause flushing the queue.
#include <gtest/gtest.h>

#include "core/VendorID.h"
#include "core/access/ServerAccess.h"
#include "server/ServerStartUp.h"
#include "server/Player.h"
#include "server/PlayerHandler.h"
#include "server/Server.h"
#include "server/ServerEvents.h"
#include "server/ServerSettings.h"
#include "tests/core/StartUpFixture.h"

namespace {

// Drives one whole start-up over the fixture's scene and network and checks the backend client's
// share of it. A registration goes out once the first frames have passed, a hand-written answer
// turns it into a player, and a pause sends a queued request at once. The stages run in order on
// one scene, and each builds on the state the one before it left.
class BootstrapServerTest : public BonkTest::StartUpFixture {
protected:
    void SetUp() override {
        ZDServer::Server::ServerSettings::Reset();  // the default: the local nimbo-server
        StartUpFixture::SetUp();
    }
    void TearDown() override {
        // The subscriber writes into a local vector of the test body, which is gone by now, while
        // the event outlives the test.
        ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this);
        StartUpFixture::TearDown();
    }
    static std::string Registration(const std::string& id) {
        std::string inner = R"({"status": {"code": 201, "message": "Created"}, "resources": {"hits": {")" + id +
                            R"(": {"object_id": ")" + id + R"(", "object_type": "player", "country": "GB"}}, "order": [")" +
                            id + R"("], "creation_key": "ck"}, "time": 1700000000000})";
        // The inner document goes in as a string value, so the answer is JSON that holds more JSON
        // as escaped text under "response".
        return *JSON::JsonEncode(ZDCore::Utils::JsonValue(ZDCore::Utils::JsonTable{{"response", inner}}));
    }
};

}  // namespace

TEST_F(BootstrapServerTest, StartUpRegistersTheInstallAndPublishesTheNewPlayer) {
    std::vector<std::string> newPlayers;
    ZDServer::Events::ServerEvents::NewPlayer.Subscribe(
        this, [&](const std::shared_ptr<ZDServer::Player::Player>& p) { newPlayers.push_back(p ? p->objectID : "?"); });
    MainScene scene = BuildMainScene();
    ZDCore::Umbrella::ServerAccess* access = ZDCore::Umbrella::Instance().Server();
    ASSERT_NE(access, nullptr);
    ASSERT_NE(scene.bootstrap->FindStep<ZDServer::ServerStartUp>(ZDServer::ServerStartUp::NAME)->GetServer(), nullptr);
    EXPECT_FALSE(access->GetHasAuthPlayer());
    EXPECT_TRUE(access->GetIsLiveEnvironment());

    Frames(35);  // past the first tick
    ASSERT_EQ(m_network->Pending().size(), 1u);
    const auto& spec = m_network->Pending()[0]->Spec();
    EXPECT_EQ(spec.url, "http://127.0.0.1:8787/users");
    ZDCore::Utils::JsonValue body = JSON::JsonDecode(spec.body);
    EXPECT_EQ(body["locale"].GetString(), "en_GB");
    EXPECT_EQ(body["vendor_id"].GetString(), ZDCore::VendorID::get());

    m_network->RespondNext(201, Registration("new-1"));
    // The answer takes effect in later frames and not inside RespondNext. The loop gives up after
    // 200 rounds, so a lost event fails the check below instead of hanging the run.
    for (int i = 0; i < 200 && newPlayers.empty(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(newPlayers, (std::vector<std::string>{"new-1"}));
    EXPECT_TRUE(access->GetHasAuthPlayer());
    EXPECT_EQ(access->GetPlayerID(), "new-1");
    ASSERT_NE(scene.bootstrap->FindStep<ZDServer::ServerStartUp>(ZDServer::ServerStartUp::NAME)->GetPlayerHandler()->GetPlayer(), nullptr);

    // Pausing flushes the queue at once: a queued request goes out without waiting for the tick.
    Frames(31);
    // Taken after the frames above, so whatever they sent is already counted and the difference of
    // one is the request queued next.
    const size_t before = m_network->Started().size();
    access->AddRequest(ZDServer::Requests::Request::Make("GET", "games-settings", {}), "", nullptr, nullptr, nullptr, 0, -1);
    scene.bootstrap->OnApplicationPause(true);
    EXPECT_EQ(m_network->Started().size(), before + 1);
}
