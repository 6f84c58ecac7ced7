// The settings manager against a real nimbo-server (free loopback port, temporary database) with the wall
// clock faked: when it asks and with which cache timeout, stored then network answers, a document without the
// game's part, a new player, and the shipped document served as it is.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/Umbrella.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "game_settings/GameSettingsEvents.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsManager.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/Server.h"
#include "server/ServerEvents.h"
#include "server/ServerSettings.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/ClientTestSupport.h"
#include "tests/game_settings/SettingsQueue.h"

using namespace ZDGameSettings;
using ZDServer::Server::ResponsePtr;
using ZDServer::Server::Server;
using ZDCore::Utils::JsonTable;

namespace {

// The differing abGroup values tell a test which document a record came from. The chest value 4
// shows that the nested game part was parsed too.
constexpr const char* DOC_A =
    R"({"gameID": "quibblet", "abGroup": "A", "gameplaySettings": {"chestSettings": {"chestEveryXLevels": 4}}})";
constexpr const char* DOC_B = R"({"gameID": "quibblet", "abGroup": "B", "ratingsSettings": {"androidEnabled": true}})";

// Two clocks run side by side: the manager's cache decisions follow the faked Engine::Clock, while
// frames, the server process and the waiting helpers run in real time. A test can therefore jump
// ten minutes at once and still wait for real network answers.
class SettingsAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = NimboTest::StorageUnavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(NimboTest::WriteFile(nimbo.SettingsPath(), DOC_A));
        ASSERT_TRUE(nimbo.Start()) << nimbo.LastLog();
        // The fake clock starts at the real time because the server process keeps its own clock.
        // It then stands still until a test advances it.
        Engine::Clock::SetFakeMs(RealNowMs());
        Engine::Application::SetPersistentDataPath(clientDir.Path());
        Engine::Preferences::ResetForTests(clientDir.Path());
        ZDServer::Server::ServerSettings::Reset();
        ZDServer::Server::ServerSettings::SetServerUrl(nimbo.BaseUrl());
        Engine::WebRequests::SetTransport(transport);
        // The umbrella is shared by the whole process, so whatever an earlier test left registered
        // is dropped before this client is put in.
        ZDCore::Umbrella::Instance().Clear();
        app = std::make_unique<Engine::App>();
        client = std::make_unique<Server>();
        client->Initialise(nullptr);
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(client.get(), nullptr);
        // Registration comes before the subscription, so nothing raised while the player is
        // created can count in `events`.
        Register();
        GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { ++events; });
    }
    // GoogleTest calls this even when SetUp skipped or failed half way, so the pointers may still
    // be null here. The manager goes first and the app last, the reverse of how they were built.
    // The handler is removed because it captures `this`, which ends with the test.
    void TearDown() override {
        GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
        manager.reset();
        ZDCore::Umbrella::Instance().Clear();
        client.reset();
        app.reset();
        Engine::WebRequests::SetTransport(nullptr);
        ZDServer::Server::ServerSettings::Reset();
        Engine::Clock::ClearFake();
    }

    static int64_t RealNowMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    /// Frames (real time, ~1 ms each) until `done` holds; false after 10 s.
    bool RunUntil(const std::function<bool()>& done) { return BonkTest::RunFramesUntil(*app, done); }
    /// Frames for `ms` of real time (longer than a queue tick), for "nothing is sent" checks.
    void RunFor(int ms) {
        // Uses the steady clock, since the faked engine clock would never reach the deadline. `ms`
        // has to stay below RunUntil's 10 s limit, because the result is not checked.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    }
    // Both callbacks end the wait, so a refusal is noticed at once instead of after 10 s. The
    // stored player id then tells success from refusal.
    void Register() {
        bool done = false;
        ZDServer::Requests::PlayersRequest::CreateUser(
            *client, "en_GB", [&](const ZDCore::Utils::JsonTable&) { done = true; },
            [&](const ResponsePtr&) { done = true; }, nullptr, std::nullopt);
        ASSERT_TRUE(RunUntil([&] { return done; }));
        ASSERT_FALSE(client->GetAuthDetails().authPlayerId.empty()) << nimbo.LastLog();
    }
    /// A new manager started from `shipped` (may be null).
    GameSettingsManager& StartManager(GameSettingsManager::IDelegate* shipped = nullptr) {
        // The new manager is constructed before the assignment destroys the old one, and
        // initialised after that. A reference returned by an earlier StartManager call is dangling
        // from here on.
        manager = std::make_unique<GameSettingsManager>();
        manager->Initialise(shipped);
        return *manager;
    }
    /// The cache timeout of the queued settings request (-1 when none is queued).
    int64_t QueuedCacheTimeout() { return BonkTest::QueuedSettingsCacheTimeout(*client); }
    // Returns true at once when no request is under way, so a test must have caused the request
    // before it waits here.
    bool Settled() { return RunUntil([&] { return !manager->IsRequestSent(); }); }
    /// Replaces the served document and makes the server publish it now.
    void Serve(const std::string& document) {
        // The reload call blocks and goes straight through libcurl, past Engine::WebRequests, so
        // it needs no frames and the counting transport does not see it.
        ASSERT_TRUE(NimboTest::WriteFile(nimbo.SettingsPath(), document));
        CURL* curl = curl_easy_init();
        ASSERT_TRUE(curl);
        const std::string url = nimbo.BaseUrl() + "admin/reload";
        const std::string token = std::string("X-Admin-Token: ") + NimboTest::ServerProcess::ADMIN_TOKEN;
        curl_slist* headers = curl_slist_append(nullptr, token.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Setting a body, even an empty one, makes libcurl send a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        // Without a write function libcurl would print the answer to stdout. Returning the full
        // size reports it as consumed; any other number would abort the transfer. The `+` turns
        // the lambda into the plain function pointer that a variadic call needs.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // The header list must live until the transfer is over. It is freed before the assertions,
        // which return early on failure.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        // An HTTP error status still gives CURLE_OK, so the status is checked separately.
        ASSERT_EQ(result, CURLE_OK);
        ASSERT_EQ(status, 200) << nimbo.LastLog();
    }

    NimboTest::TempDir serverDir;
    NimboTest::TempDir clientDir;
    // Declared after serverDir because it is built from that path, and so it is also destroyed
    // before the folder.
    NimboTest::ServerProcess nimbo{serverDir.Path()};
    std::shared_ptr<BonkTest::CountingTransport> transport = std::make_shared<BonkTest::CountingTransport>("/games-settings");
    std::unique_ptr<Engine::App> app;
    std::unique_ptr<Server> client;
    std::unique_ptr<GameSettingsManager> manager;
    int events = 0;
};

}  // namespace

TEST_F(SettingsAgainstServer, FirstReadThenRefreshOnlyAfterTenMinutes) {
    GameSettingsManager& m = StartManager();
    EXPECT_EQ(m.GetGameSettings()->abGroup, "default");
    // With no answer held yet the request accepts no cached age; the later refresh uses
    // GAME_SETTINGS_REQUEST_CACHE_TIME instead.
    EXPECT_EQ(QueuedCacheTimeout(), 0);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(transport->matching, 1);
    EXPECT_EQ(m.GetGameSettings()->abGroup, "A");
    EXPECT_EQ(m.GetGameSettings()->gameplaySettings->chestSettings->chestEveryXLevels, 4);
    EXPECT_EQ(events, 1);

    // One millisecond short of ten minutes (600 000 ms). The 2 ms added further down make 600 001,
    // just past the limit.
    Engine::Clock::AdvanceFakeMs(599999);
    m.GetGameSettings();
    EXPECT_FALSE(m.IsRequestSent());
    EXPECT_EQ(QueuedCacheTimeout(), -1);
    RunFor(700);
    EXPECT_EQ(transport->matching, 1) << "599 999 ms after the answer nothing is sent";

    Engine::Clock::AdvanceFakeMs(2);
    m.GetGameSettings();
    EXPECT_TRUE(m.IsRequestSent());
    EXPECT_EQ(QueuedCacheTimeout(), GameSettingsManager::GAME_SETTINGS_REQUEST_CACHE_TIME);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(transport->matching, 2);
    EXPECT_EQ(events, 2);
}

TEST_F(SettingsAgainstServer, StoredThenNetworkAnswerReplaceTwiceAndRaiseOnce) {
    StartManager();
    manager->GetGameSettings();
    ASSERT_TRUE(Settled());
    ASSERT_EQ(manager->GetGameSettings()->abGroup, "A");

    // As at the next start: a manager with the shipped record, the record store holding A, the server B.
    Serve(DOC_B);
    GameSettingsInterface shipped(GameSettingsScriptable::Load());
    ASSERT_TRUE(shipped.GetGameSettings() && shipped.GetGameSettings()->gameplaySettings);
    GameSettingsManager& m = StartManager(&shipped);
    // The answer with A already raised the event once, so counting starts afresh for the second
    // manager.
    events = 0;
    EXPECT_EQ(m.GetGameSettings()->abGroup, "A") << "the stored answer replaced the shipped record at once";
    EXPECT_TRUE(m.HasSettings());
    EXPECT_TRUE(m.IsRequestSent()) << "and the request still goes to the network";
    EXPECT_EQ(events, 0);
    ASSERT_TRUE(Settled());
    auto record = m.GetGameSettings();
    EXPECT_EQ(record->abGroup, "B");
    EXPECT_EQ(events, 1);
    // B has no game part: the record is B alone, not B over the shipped values.
    EXPECT_FALSE(record->gameplaySettings);
    EXPECT_FALSE(record->smashableSettings);
    EXPECT_TRUE(record->ratingsSettings->androidEnabled);
}

TEST_F(SettingsAgainstServer, NewPlayerForgetsTheStateAndAsksAtOnce) {
    GameSettingsManager& m = StartManager();
    m.GetGameSettings();
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(m.HasSettings());

    Serve(DOC_B);
    // Raised by hand, without registering again, so only the manager's reaction to the event is
    // tested.
    ZDServer::Events::ServerEvents::NewPlayer.Raise(std::make_shared<ZDServer::Player::Player>());
    EXPECT_EQ(m.GetLastGameSettingsRequestTime(), 0);
    EXPECT_TRUE(m.IsRequestSent());
    EXPECT_EQ(QueuedCacheTimeout(), 0) << "asked again as if nothing were held";
    EXPECT_EQ(m.GetGameSettings()->abGroup, "A") << "meanwhile the stored answer (stale at timeout 0) is taken";
    ASSERT_TRUE(Settled());
    EXPECT_EQ(transport->matching, 2);
    EXPECT_EQ(m.GetGameSettings()->abGroup, "B");
    // An exact comparison works because the fake clock has not moved since SetUp.
    EXPECT_EQ(m.GetLastGameSettingsRequestTime(), Engine::Clock::NowMs());
}

TEST_F(SettingsAgainstServer, ShippedDocumentIsServedAndReadAsShipped) {
    auto shipped = Engine::Resources::LoadText(GameSettingsScriptable::SHIPPED_RESOURCE);
    ASSERT_TRUE(shipped);
    Serve(*shipped);
    GameSettingsManager& m = StartManager();
    m.GetGameSettings();
    ASSERT_TRUE(Settled());
    auto served = m.GetGameSettings();
    // Parsed from the same text that was served, so both records pass through the same types
    // before they are compared.
    auto local = GameSettingsScriptable::FromJson(*shipped)->gameSettings;
    ASSERT_TRUE(served->smashableSettings && served->gameplaySettings);
    EXPECT_EQ(served->objectID, "settings");
    EXPECT_GT(served->updatedOn, 0);
    // The same document, apart from the identity and time keys the backend adds.
    JsonTable a = served->GenerateHashTable(), b = local->GenerateHashTable();
    for (const char* key : {"object_id", "object_type", "deleted_on", "created_on", "updated_on"}) {
        a.Remove(key);
        b.Remove(key);
    }
    // Compares whole tables, so a value lost or changed on the way through the server fails here.
    // A key that the record types do not read would be absent on both sides and go unnoticed.
    EXPECT_EQ(a, b);
}
