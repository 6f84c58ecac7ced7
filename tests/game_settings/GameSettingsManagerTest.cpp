// The settings manager against the backend client on the in-process transport: when it asks, what it takes
// from each kind of answer, failures, a queue that cannot send, new players, the shipped record.
#include <gtest/gtest.h>

#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "game_settings/GameSettingsEvents.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsManager.h"
#include "server/Player.h"
#include "server/ServerEvents.h"
#include "tests/game_settings/SettingsQueue.h"
#include "tests/server/ServerFixture.h"

using namespace ZDGameSettings;

namespace {

class GameSettingsManagerTest : public BonkTest::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ZDCore::Umbrella::Instance().Clear();
        GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { ++events; });
    }
    void TearDown() override {
        GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
        manager.reset();
        ZDCore::Umbrella::Instance().Clear();
        ServerFixture::TearDown();
    }
    /// A registered client in the Server slot and an initialised manager.
    void Start(GameSettingsManager::IDelegate* shipped = nullptr, bool registered = true) {
        if (registered) StoreRegisteredPlayer();
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(&MakeServer(), nullptr);
        manager = std::make_unique<GameSettingsManager>();
        manager->Initialise(shipped);
    }
    /// The settings answer as the backend sends it: the document as the helper object "settings".
    static std::string SettingsAnswer(const std::string& document) {
        return Envelope(200, R"({"hits": {}, "order": [], "helper_objects": {"settings": )" + document + "}}");
    }
    /// Sends the queued request and answers it with `body`; true when the manager saw the outcome.
    bool Answer(const std::string& body, long status = 200) {
        Tick();
        if (transport->Pending().empty()) return false;
        EXPECT_NE(transport->Pending()[0]->Spec().url.find("/games-settings"), std::string::npos);
        transport->RespondNext(status, body);
        return Settle([&] { return !manager->IsRequestSent(); });
    }
    /// The cache timeout of the queued settings request (-1 when none is queued).
    int64_t QueuedCacheTimeout() { return BonkTest::QueuedSettingsCacheTimeout(*server); }

    std::unique_ptr<GameSettingsManager> manager;
    int events = 0;
};

const char* DOC_A = R"({"gameID": "quibblet", "abGroup": "A", "updated_on": 100, "gameplaySettings": {"dayNightTime": 5000}})";

}  // namespace

TEST_F(GameSettingsManagerTest, FirstReadAsksWithoutCacheAndTakesTheAnswer) {
    Start();
    EXPECT_FALSE(manager->IsRequestSent()) << "nothing is sent at start-up";
    auto first = manager->GetGameSettings();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->abGroup, "default");
    EXPECT_TRUE(manager->IsRequestSent());
    EXPECT_EQ(QueuedCacheTimeout(), 0);
    manager->GetGameSettings();  // outstanding: no second request
    ASSERT_TRUE(Answer(SettingsAnswer(DOC_A)));
    EXPECT_TRUE(manager->HasSettings());
    EXPECT_EQ(manager->GetLastGameSettingsRequestTime(), START_MS);
    EXPECT_EQ(manager->GetGameSettings()->abGroup, "A");
    EXPECT_EQ(manager->GetGameSettings()->gameplaySettings->dayNightTime, 5000);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(transport->Started().size(), 1u);
    // Through the locator and the facade.
    ZDCore::Umbrella::Instance().InitialiseGameSettingsUmbrella(manager.get());
    EXPECT_EQ(Zandor::GetGameSettings(), manager->GetGameSettings());
}

TEST_F(GameSettingsManagerTest, FailureKeepsTheRecordAndTheNextReadAsksAgain) {
    Start();
    manager->GetGameSettings();
    ASSERT_TRUE(Answer(SettingsAnswer(DOC_A)));
    auto held = manager->GetGameSettings();
    Engine::Clock::AdvanceFakeMs(GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1);
    manager->GetGameSettings();
    EXPECT_EQ(QueuedCacheTimeout(), GameSettingsManager::GAME_SETTINGS_REQUEST_CACHE_TIME);
    struct Case {
        const char* name;
        long status;
        std::string body;
    };
    const Case failures[] = {
        {"not JSON", 200, "this is not JSON"},
        {"server error", 200, Envelope(500, "{}")},
        {"HTTP error", 404, "{}"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        manager->GetGameSettings();
        ASSERT_TRUE(manager->IsRequestSent());
        const std::size_t before = transport->Started().size();
        ASSERT_TRUE(Answer(c.body, c.status));
        EXPECT_EQ(transport->Started().size(), before + 1);
        EXPECT_EQ(manager->GetGameSettings(), held);
        EXPECT_TRUE(manager->IsRequestSent()) << "the time stamp did not move: the very next read asks again";
    }
    EXPECT_EQ(events, 1);
}

TEST_F(GameSettingsManagerTest, AnswersWithoutThisGamesDocumentChangeNothing) {
    Start();
    manager->GetGameSettings();
    ASSERT_TRUE(Answer(SettingsAnswer(DOC_A)));
    auto held = manager->GetGameSettings();
    struct Case {
        const char* name;
        std::string body;
        int events;  // after the case
    };
    const Case cases[] = {
        {"no settings at all", Envelope(200, R"({"hits": {}, "order": []})"), 1},
        {"settings not an object", SettingsAnswer(R"("oops")"), 1},
        // The store keeps this game's document, and the answer reads the store's copy: a refresh that
        // confirms the held record.
        {"another game, later", SettingsAnswer(R"({"gameID": "other", "abGroup": "X", "updated_on": 900})"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Clock::AdvanceFakeMs(GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1);
        manager->GetGameSettings();
        ASSERT_TRUE(Answer(c.body));
        EXPECT_EQ(manager->GetGameSettings(), held);
        EXPECT_EQ(manager->GetGameSettings()->abGroup, "A");
        EXPECT_FALSE(manager->IsRequestSent()) << "still a success: the next refresh waits ten minutes";
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(GameSettingsManagerTest, AnotherGamesDocumentNeverReplacesTheShippedOne) {
    GameSettingsInterface shipped(GameSettingsScriptable::FromJson(R"({"gameID": "quibblet", "abGroup": "shipped"})"));
    Start(&shipped);
    manager->GetGameSettings();
    ASSERT_TRUE(Answer(SettingsAnswer(R"({"gameID": "other", "abGroup": "X", "updated_on": 900})")));
    EXPECT_EQ(manager->GetGameSettings()->abGroup, "shipped");
    EXPECT_EQ(events, 0);
}

TEST_F(GameSettingsManagerTest, ShippedRecordOrDefaults) {
    GameSettingsInterface none;  // no asset assigned
    Start(&none);
    EXPECT_EQ(manager->GetGameSettings()->abGroup, "default");
    EXPECT_FALSE(manager->GetGameSettings()->gameplaySettings);
    GameSettingsInterface garbage(GameSettingsScriptable::FromJson("{not json"));
    EXPECT_FALSE(garbage.GetGameSettingsScriptable());
    GameSettingsInterface shippedAsset(GameSettingsScriptable::Load());
    manager = std::make_unique<GameSettingsManager>();
    manager->Initialise(&shippedAsset);
    auto record = manager->GetGameSettings();
    EXPECT_EQ(record, shippedAsset.GetGameSettings());
    ASSERT_TRUE(record->gameplaySettings);
    // A network document is parsed on its own: keys it lacks take the defaults, not the shipped values.
    ASSERT_TRUE(Answer(SettingsAnswer(R"({"gameID": "quibblet", "abGroup": "lean", "updated_on": 7})")));
    EXPECT_EQ(manager->GetGameSettings()->abGroup, "lean");
    EXPECT_FALSE(manager->GetGameSettings()->gameplaySettings);
    EXPECT_FALSE(manager->GetGameSettings()->smashableSettings);
}

TEST_F(GameSettingsManagerTest, UnsendableRequestWaitsForANewPlayer) {
    Start(nullptr, /*registered*/ false);
    manager->GetGameSettings();
    EXPECT_TRUE(manager->IsRequestSent());
    Tick();
    Idle();
    EXPECT_TRUE(transport->Started().empty()) << "no player: the queue cannot send it";
    Engine::Clock::AdvanceFakeMs(GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY * 3);
    manager->GetGameSettings();
    EXPECT_EQ(QueuedCacheTimeout(), -1) << "still outstanding: no second request";

    // Registration stores the identity, then the new-player event makes the manager ask at once.
    StoreRegisteredPlayer();
    server->GetAuthDetails().authPlayerId = "p1";
    server->GetAuthDetails().authCreationKey = "secret";
    ZDServer::Events::ServerEvents::NewPlayer.Raise(std::make_shared<ZDServer::Player::Player>());
    EXPECT_EQ(QueuedCacheTimeout(), 0);
    ASSERT_TRUE(Answer(SettingsAnswer(DOC_A)));
    EXPECT_EQ(manager->GetGameSettings()->abGroup, "A");
}
