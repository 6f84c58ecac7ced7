// The market's start-up step in the main scene as the game builds it: the Market slot, the analytics
// cross-link, and the fetches a new player's registration sets off.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/access/MarketAccess.h"
#include "market/MarketManager.h"
#include "market/MarketStartUp.h"
#include "server/ServerSettings.h"
#include "tests/core/StartUpFixture.h"

namespace {

class MarketStartUpTest : public BonkTest::StartUpFixture {
protected:
    // ServerSettings is reset before the base set-up runs, because its state is static and would
    // otherwise carry over from an earlier test into whatever the base builds.
    void SetUp() override {
        ZDServer::Server::ServerSettings::Reset();
        StartUpFixture::SetUp();
    }
    // The inner answer is finished JSON text and goes in as a string under "response", so the
    // encoder escapes it and the receiver has to decode twice. The id is pasted in unescaped, so
    // it must hold no quotes or backslashes.
    static std::string Registration(const std::string& id) {
        std::string inner = R"({"status": {"code": 201, "message": "Created"}, "resources": {"hits": {")" + id +
                            R"(": {"object_id": ")" + id + R"(", "object_type": "player"}}, "order": [")" + id +
                            R"("], "creation_key": "ck"}, "time": 1700000000000})";
        return *JSON::JsonEncode(ZDCore::Utils::JsonValue(ZDCore::Utils::JsonTable{{"response", inner}}));
    }
    // Counts the started requests whose URL path ends with the endpoint, once anything from '?' on
    // is cut off. Matching the end keeps "/inventory" from counting "/inventory-items", and the
    // size check keeps the subtraction from wrapping on a shorter URL.
    int Sent(const std::string& endpoint) const {
        const auto& started = m_network->Started();
        return static_cast<int>(std::count_if(started.begin(), started.end(), [&](const auto& r) {
            const std::string url = r->Spec().url.substr(0, r->Spec().url.find('?'));
            return url.size() >= endpoint.size() && url.compare(url.size() - endpoint.size(), endpoint.size(), endpoint) == 0;
        }));
    }
};

}  // namespace

TEST_F(MarketStartUpTest, TheMainSceneStartsTheMarketAndANewPlayerFetchesItsEconomy) {
    MainScene scene = BuildMainScene();
    auto* step = scene.bootstrap->FindStep<ZDMarket::MarketStartUp>(ZDMarket::MarketStartUp::NAME);
    ASSERT_NE(step, nullptr);
    ZDMarket::MarketManager* manager = step->GetMarketManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ZDCore::Umbrella::Instance().Market(), nullptr);
    EXPECT_EQ(ZDCore::Umbrella::Instance().Market()->GetMarketManager(), manager);
    EXPECT_NE(manager->GetProductManager()->GetAnalyticsHandler(), nullptr) << "the analytics cross-link";
    EXPECT_EQ(ZDCore::Umbrella::Instance().Market()->GetBalanceForCurrency("coin"), 0);

    // Nothing goes out before the install is registered; the registration's new player fetches it all.
    Frames(35);
    // This has to hold before going on: RespondNext names no request, so with a second one waiting
    // the registration answer could reach the wrong one.
    ASSERT_EQ(m_network->Pending().size(), 1u) << "only the registration";
    m_network->RespondNext(201, Registration("new-1"));
    // Frames alone may pass too quickly for work done off this thread, so each is followed by 1 ms
    // of real time, for at most 400 rounds. Running out is not a failure here; the counts below
    // report it.
    for (int i = 0; i < 400 && Sent("/bank") == 0; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const char* endpoint : {"/bank", "/currencies", "/inventory-items", "/inventory", "/products"})
        EXPECT_GE(Sent(endpoint), 1) << endpoint;
}
