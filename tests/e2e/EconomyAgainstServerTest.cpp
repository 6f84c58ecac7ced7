// The market and the backend client against a real nimbo-server: the gift at registration, a purchase,
// spends made while the server is down and a client killed before it could upload them, the upload at the
// next start, a replayed upload, and a version update that keeps the bank and the inventory.
#include <gtest/gtest.h>

#include <csignal>

#include "core/Umbrella.h"
#include "core/access/MarketAccess.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "market/MarketManager.h"
#include "server/Economy.h"
#include "server/PartialOnlineData.h"
#include "server/PlayersRequest.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerSettings.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/ClientTestSupport.h"
#include "tests/e2e/GameProcess.h"
#include "backend/Storage/Database.h"

using ZDCore::Utils::JsonTable;
using ZDServer::Server::ResponsePtr;

namespace {

class EconomyAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = NimboTest::StorageUnavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(NimboTest::WriteFile(nimbo.SettingsPath(), R"({"gameID": "quibblet"})"));
        ASSERT_TRUE(nimbo.Start()) << nimbo.LastLog();
        Engine::Application::SetPersistentDataPath(clientDir.Path());
        Engine::Application::SetInternetReachable(true);
        Engine::Preferences::ResetForTests(clientDir.Path());
        ZDServer::Server::ServerSettings::Reset();
        ZDServer::Server::ServerSettings::SetServerUrl(nimbo.BaseUrl());
        Engine::WebRequests::SetTransport(transport);
        ZDCore::Umbrella::Instance().Clear();
        app = std::make_unique<Engine::App>();
    }
    void TearDown() override {
        Kill();
        app.reset();
        Engine::WebRequests::SetTransport(nullptr);
        ZDServer::Server::ServerSettings::Reset();
    }

    bool RunUntil(const std::function<bool()>& done) { return BonkTest::RunFramesUntil(*app, done); }

    /// The backend client and the market as start-up wires them.
    void StartClient(bool withMarket = true) {

        client = std::make_unique<ZDServer::Server::Server>();
        client->Initialise(nullptr);
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(client.get(), nullptr);
        if (withMarket) StartMarket();
    }
    void StartMarket() {
        market = std::make_unique<ZDMarket::MarketManager>();
        ZDCore::Umbrella::Instance().InitialiseMarketUmbrella(market.get());
        market->Initialise();
    }
    /// The process dies: nothing is written on the way out, and what was not flushed is lost.
    void Kill() {
        market.reset();
        client.reset();
        ZDCore::Umbrella::Instance().Clear();
        Engine::Preferences::ResetForTests(clientDir.Path());
    }
    int Coins() { return ZDCore::Umbrella::Instance().Market()->GetBalanceForCurrency("coin"); }
    ZDMarket::MutationHistoryManager& History() { return *market->GetMutationHistoryManager(); }
    /// Asks the server for the bank over the network and answers its coin balance (-1 on failure).
    int ServerCoins() {
        ZDServer::Requests::BaseOptions options;
        int coins = -1;
        bool done = false;
        ZDServer::Requests::Economy::GetBank(
            options, [&](const JsonTable&) { done = true; },
            [&](const ResponsePtr& answer) {
                auto bank = answer->GetHitFromIndex<ZDServer::Server::Bank>(0);
                if (bank && bank->balances) coins = bank->balances->count("coin") ? bank->balances->at("coin") : 0;
                done = true;
            },
            nullptr);
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return coins;
    }

    NimboTest::TempDir serverDir;
    NimboTest::TempDir clientDir;
    NimboTest::ServerProcess nimbo{serverDir.Path()};
    std::shared_ptr<BonkTest::CountingTransport> transport = std::make_shared<BonkTest::CountingTransport>();
    std::unique_ptr<Engine::App> app;
    std::unique_ptr<ZDServer::Server::Server> client;
    std::unique_ptr<ZDMarket::MarketManager> market;
};

}  // namespace

TEST_F(EconomyAgainstServer, OfflineSpendsOfAKilledClientReachTheServerAndAVersionUpdateKeepsThem) {
    StartClient(false);
    bool registered = false;
    ZDServer::Requests::PlayersRequest::CreateUser(
        *client, "en_GB", [&](const JsonTable&) { registered = true; }, [&](const ResponsePtr&) { registered = true; },
        nullptr, std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return registered; }));
    ASSERT_FALSE(client->GetAuthDetails().authPlayerId.empty()) << nimbo.LastLog();

    // The market of the registered player: the gift arrives, and so does the catalogue.
    StartMarket();
    ASSERT_TRUE(RunUntil([&] { return Coins() == 100 && market->GetProductManager()->HasProducts(); }))
        << "coins " << Coins() << "\n" << nimbo.LastLog();
    ZDMarket::ProductManager::PurchaseResult result{};
    market->BuyProduct(market->GetProductWithCode("helmet"), [&](const auto&, auto r) { result = r; });
    ASSERT_EQ(result, ZDMarket::ProductManager::PurchaseResult::SUCCESS);
    EXPECT_EQ(Coins(), 50);
    ASSERT_TRUE(RunUntil([&] { return History().GetLastMutationIndexSent() == 2; })) << "the purchase is uploaded";

    // Three spends while the server is down; the client is then killed before any upload got through.
    // (The server is killed: a graceful stop would wait for the client's idle keep-alive connection.)
    const int port = nimbo.Port();
    ASSERT_EQ(nimbo.Stop(SIGKILL), 128 + SIGKILL);
    for (int amount : {-10, -20, -5}) ZDCore::Umbrella::Instance().Market()->DoCurrencyTransaction("coin", amount, "offline");
    EXPECT_EQ(Coins(), 15);
    RunUntil([&] { return transport->started.load() > 0 && client->NetworkLoss(); });
    Kill();

    // Next start with the server up: the forced upload brings the server's bank to the client's balance.
    ASSERT_TRUE(nimbo.Start({"--port", std::to_string(port)})) << nimbo.LastLog();
    StartClient();
    EXPECT_EQ(Coins(), 15) << "the pending spends count before any answer";
    ASSERT_TRUE(RunUntil([&] { return History().GetLastMutationIndexSent() == 5; })) << nimbo.LastLog();
    EXPECT_EQ(ServerCoins(), 15);
    EXPECT_EQ(Coins(), 15);

    // The same upload sent again changes nothing.
    ZDServer::Requests::PartialOnlineData::PartialOnlineDataOptions replay;
    replay.mutations = {{3, true, "transaction", -10, "offline", "coin"},
                        {4, true, "transaction", -20, "offline", "coin"},
                        {5, true, "transaction", -5, "offline", "coin"}};
    replay.returnedObjectTypes = std::vector<std::string>{"bank"};
    int replayIndex = -1;
    ZDServer::Requests::PartialOnlineData::SendPartialOnlineData(replay, [&](const JsonTable&) { replayIndex = -2; },
                                                                 [&](const ResponsePtr& answer) {
        auto history = answer->GetHit<ZDServer::Server::MutationHistoryData>(answer->GetObjectId());
        replayIndex = history ? history->currentMutationIndex : -3;
    });
    ASSERT_TRUE(RunUntil([&] { return replayIndex != -1; }));
    EXPECT_EQ(replayIndex, 5);
    EXPECT_EQ(ServerCoins(), 15);

    // A version update with the server unreachable: the renewed cache keeps the bank and the inventory.
    ASSERT_TRUE(RunUntil([&] { return market->GetInventoryItemManager()->HasInventory(); }));
    client->WriteOutCache(false);
    Kill();
    ASSERT_EQ(nimbo.Stop(SIGKILL), 128 + SIGKILL);
    Engine::Preferences::SetString("authGameEditionVersion", "0.0.1-old");
    ASSERT_TRUE(Engine::Preferences::Save());
    StartClient();
    EXPECT_TRUE(client->IsNewVersion());
    ASSERT_TRUE(RunUntil([&] { return Coins() == 15; })) << "coins " << Coins();
    auto helmet = market->GetProductWithCode("helmet");
    EXPECT_TRUE(RunUntil([&] { return market->GetInventoryItemManager()->HasInventory(); }));
    EXPECT_EQ(market->GetInventoryItemManager()->GetConfirmedQuantity("helmet"), 1);
}

// The game binary: its start-up registers the install and the market's fetches open the player's economy on
// the server with the gift.
TEST_F(EconomyAgainstServer, TheGameOpensItsPlayersEconomyWithTheGift) {
    std::string error;
    auto database = Nimbo::Database::Open(nimbo.database, error);
    ASSERT_TRUE(database) << error;
    std::string playerId;
    int64_t accountCount = 0;
    // A start on a slow machine (a sanitizer build) may end before the fetches were answered; the next
    // start, given longer, opens the economy then, as a player's next launch would.
    for (int waitMs : {2000, 8000}) {
        const BonkTest::GameRun run = BonkTest::RunGame(
            {"--headless", "--server-url", nimbo.BaseUrl(), "--data-dir", clientDir.Path()}, waitMs, SIGTERM);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Engine::Preferences::ResetForTests(clientDir.Path());
        playerId = Engine::Preferences::GetString("authPlayerId");
        if (playerId.empty()) continue;
        auto db = database->Read();
        ASSERT_TRUE(db);
        Nimbo::Statement accounts(*db, "SELECT COUNT(*) FROM economy_accounts WHERE player_id = ?1");
        accounts.Bind(1, playerId);
        ASSERT_TRUE(accounts.Step());
        accountCount = accounts.Int(0);
        if (accountCount == 3) break;
    }
    ASSERT_FALSE(playerId.empty()) << nimbo.LastLog();
    EXPECT_EQ(accountCount, 3) << "bank, inventory and mutation history";
    auto db = database->Read();
    ASSERT_TRUE(db);
    Nimbo::Statement coins(*db, "SELECT amount FROM economy_balances WHERE player_id = ?1 AND code = 'coin'");
    coins.Bind(1, playerId);
    ASSERT_TRUE(coins.Step());
    EXPECT_EQ(coins.Int(0), 100);
}
