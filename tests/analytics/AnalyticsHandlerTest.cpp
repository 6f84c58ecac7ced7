// Analytics: the fan-out's cleaning and records, the provider lists, the backend provider's batches and
// mandatory list, and the page files (written, sent once there is a player id, bad pages removed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analytics/AnalyticsHandler.h"
#include "analytics/NimboProvider.h"
#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "core/Umbrella.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsEvents.h"
#include "game_settings/GameSettingsManager.h"
#include "platform/AnalyticsSdkLog.h"
#include "tests/server/ServerFixture.h"

using namespace ZDAnalytics::Analytics;
using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;
namespace fs = std::filesystem;

namespace {

// Runs the analytics handler against a simulated backend client and inspects three places an event
// can end up: the provider's cache in memory, the page files on disk and the client's upload
// queue. Tests that need uploads call WithBackend first; the others use the handler or a provider
// alone.
class AnalyticsHandlerTest : public BonkTest::ServerFixture {
protected:
    // The Umbrella holds a plain pointer to the server client, so it is cleared before the base
    // fixture takes the client down.
    void TearDown() override {
        ZDCore::Umbrella::Instance().Clear();
        BonkTest::ServerFixture::TearDown();
    }
    // A registered backend client in the Umbrella, so batches have somewhere to go.
    void WithBackend() {
        // The player is stored before the client is built, so the client starts out as a
        // registered one.
        StoreRegisteredPlayer();
        MakeServer();
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(server.get(), nullptr);
    }
    // The events of every queued analytics upload, in queue order.
    std::vector<JsonList> QueuedBatches() {
        // The event lists are copied out, so a result stays valid when the queue changes later.
        // Empty items, other endpoints and requests without events are passed over.
        std::vector<JsonList> batches;
        for (const auto& [key, item] : server->GetRequestQueue())
            if (item && item->request.endpoint == "analytics_events" && item->request.requestData.args)
                if (const JsonList* events = item->request.requestData.args->GetList("events")) batches.push_back(*events);
        return batches;
    }
    // The reference is good only until the handler is initialised again, which builds fresh
    // providers.
    static NimboProvider& Nimbo(AnalyticsHandler& handler) { return *handler.GetNimboProvider(); }
};

// Follows three events through the handler to the first and the last provider, to show that both
// receive the same cleaned values.
TEST_F(AnalyticsHandlerTest, EventsAreCleanedNumberedAndReachTheProvidersInOrder) {
    AnalyticsHandler handler;
    handler.Initialize("");
    ASSERT_EQ(handler.GetProviders().size(), 4u);
    EXPECT_EQ(handler.GetProviders()[0]->GetName(), "Nimbo");
    EXPECT_EQ(handler.GetProviders()[3]->GetName(), "Facebook");
    // The slash, the hyphen and the space each become an underscore, so "a/b-c d" is recorded as
    // "a_b_c_d"; the number passes through unchanged.
    handler.SendEvent("first", {AnalyticsHandler::Param("path", JsonValue("a/b-c d")), AnalyticsHandler::Param("n", JsonValue(5))});
    // An event sent without parameters is recorded with null, while one sent with an empty list
    // gets an empty table. The two must stay distinct in the records.
    handler.SendEvent("bare");
    handler.SendEvent("empty", std::vector<AnalyticsHandler::Param>{});
    const JsonList& cache = Nimbo(handler).GetEventCache();
    ASSERT_EQ(cache.size(), 3u);
    const JsonTable& first = cache[0].AsTable();
    EXPECT_EQ(first.GetString("event_type"), "first");
    EXPECT_EQ(first.GetTable("parameters")->GetString("path"), "a_b_c_d");
    EXPECT_EQ(first.GetTable("parameters")->GetInt32("n"), 5);
    EXPECT_EQ(first.GetInt32("order"), 0);
    EXPECT_EQ(first.GetInt64("device_time_ms"), START_MS);
    EXPECT_EQ(cache[1].AsTable().GetInt32("order"), 1);
    EXPECT_TRUE(cache[1].AsTable().Find("parameters")->IsNull());
    ASSERT_TRUE(cache[2].AsTable().GetTable("parameters"));
    EXPECT_TRUE(cache[2].AsTable().GetTable("parameters")->empty());
    // The social SDK got the same cleaned values.
    const std::string social = ZDCore::Utils::DurableFile::Read(Platform::AnalyticsSdkLog::PathOf("social")).value_or("");
    EXPECT_NE(social.find(R"("name":"first","valueToSum":null,"parameters":{"path":"a_b_c_d","n":5})"), std::string::npos) << social;
    EXPECT_NE(social.find(R"("name":"bare","valueToSum":null,"parameters":null)"), std::string::npos) << social;

    AnalyticsHandler::EnableEvents(false);
    handler.SendEvent("dropped");
    // The switch is shared by all handlers, so it is turned on again here; left off, it would
    // silence the tests that follow.
    AnalyticsHandler::EnableEvents(true);
    EXPECT_EQ(Nimbo(handler).GetEventCache().size(), 3u);
}

// Without a list nothing is held back. An allow list admits only its own names, and a name on both
// lists is denied, as "b" is in the fourth case.
TEST_F(AnalyticsHandlerTest, AllowAndDenyListsGateEachProvider) {
    NimboProvider p;
    struct Case {
        std::optional<std::vector<std::string>> allow, deny;
        bool a, b;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},
        {std::vector<std::string>{"a"}, std::nullopt, true, false},
        {std::nullopt, std::vector<std::string>{"a"}, false, true},
        {std::vector<std::string>{"a", "b"}, std::vector<std::string>{"b"}, true, false},
        {std::vector<std::string>{"A"}, std::nullopt, false, false},  // exact, case-sensitive
    };
    for (const Case& c : cases) {
        // Both lists are set on every turn, an absent one included, so nothing from the previous
        // case remains in force.
        p.SetWhiteList(c.allow);
        p.SetBlackList(c.deny);
        EXPECT_EQ(p.CanSendEvent("a"), c.a);
        EXPECT_EQ(p.CanSendEvent("b"), c.b);
    }
    p.ClearLists();
    EXPECT_TRUE(p.CanSendEvent("b"));
}

// Settings whose "analyticsSampling" the handler reads at Initialize.
struct SamplingSettings : ZDGameSettings::GameSettingsManager::IDelegate {
    // Wraps the decoded text under its key and passes it through the record's own parsing, so the
    // tests use the same route as real settings.
    explicit SamplingSettings(std::string_view sampling) {
        record = std::make_shared<ZDGameSettings::GameSettings>();
        JsonTable table;
        table.Set("analyticsSampling", JSON::JsonDecode(sampling));
        record->ParseResponse(table, true);
    }
    std::shared_ptr<ZDGameSettings::GameSettings> GetGameSettings() override { return record; }
    std::shared_ptr<ZDGameSettings::GameSettings> record;
};

// Checks which provider each settings entry reaches, then switches recording off to see how the
// mandatory list and the sampling lists combine.
TEST_F(AnalyticsHandlerTest, SamplingListsFromTheSettingsGateTheNamedProvidersAndTheLaterEntryWins) {
    SamplingSettings settings(R"({"nimboMandatoryEvents": ["session_length"], "samplingLists": [
        {"isWhiteList": true, "providers": ["Nimbo"], "events": ["only_this"]},
        {"isWhiteList": false, "providers": ["Facebook"], "events": ["first_deny"]},
        {"isWhiteList": false, "providers": ["Facebook"], "events": ["second_deny"]},
        {"isWhiteList": true, "providers": ["GA"], "events": []}]})");
    ZDGameSettings::GameSettingsManager manager;
    manager.Initialise(&settings);
    // Must precede the handler's Initialize, which looks up the sampling lists through the
    // Umbrella. The settings and the manager are declared before the handler, so they outlive it.
    ZDCore::Umbrella::Instance().InitialiseGameSettingsUmbrella(&manager);
    AnalyticsHandler handler;
    handler.Initialize("");
    const auto& providers = handler.GetProviders();
    // These references belong to the first Initialize. The second one below replaces the
    // providers, so later checks ask the handler again.
    Provider& nimbo = *providers[0];
    Provider& ga = *providers[2];
    Provider& facebook = *providers[3];
    EXPECT_TRUE(nimbo.CanSendEvent("only_this"));
    EXPECT_FALSE(nimbo.CanSendEvent("uiscreen"));
    EXPECT_TRUE(facebook.CanSendEvent("first_deny")) << "the later deny list replaced the earlier one";
    EXPECT_FALSE(facebook.CanSendEvent("second_deny"));
    EXPECT_TRUE(facebook.CanSendEvent("uiscreen"));
    EXPECT_TRUE(ga.CanSendEvent("anything")) << "an entry with no events is skipped";

    // Recording off: the backend provider keeps only the mandatory events (and only those its lists let in).
    Engine::Preferences::SetInt(AnalyticsHandler::PREF_RECORDANALYTICS, 0);
    handler.Initialize("");
    // Each event fails one of the two tests: "only_this" is on the allow list but not mandatory,
    // "session_length" is mandatory but not on the allow list. Neither is kept.
    handler.SendEvent("only_this");
    handler.SendEvent("session_length");
    EXPECT_TRUE(handler.GetNimboProvider()->GetEventCache().empty());
    // With the lists gone the mandatory event gets through, while "uiscreen" is still dropped
    // because recording is off.
    handler.GetNimboProvider()->ClearLists();
    handler.SendEvent("session_length");
    handler.SendEvent("uiscreen");
    ASSERT_EQ(handler.GetNimboProvider()->GetEventCache().size(), 1u);
    EXPECT_EQ(handler.GetNimboProvider()->GetEventCache()[0].AsTable().GetString("event_type"), "session_length");
}

// The same rule on a provider by itself, without settings or a handler.
TEST_F(AnalyticsHandlerTest, WithRecordingOffOnlyMandatoryEventsAreRecorded) {
    NimboProvider p;
    p.SetLogEvents(false);
    p.SetMandatoryList(std::vector<std::string>{"session_length"});
    p.LogEvent("uiscreen", std::nullopt);
    p.LogEvent("session_length", std::nullopt);
    ASSERT_EQ(p.GetEventCache().size(), 1u);
    EXPECT_EQ(p.GetEventCache()[0].AsTable().GetString("event_type"), "session_length");
}

// Follows events from memory to page files and on to the upload queue, with the player id arriving
// only after two pages have been written.
TEST_F(AnalyticsHandlerTest, WithoutAPlayerIdTheThirtiethEventWritesAPageThatIsSentOnceThereIsOne) {
    WithBackend();
    // Cleared after the backend is ready, so uploads have somewhere to go and the missing id is
    // the only thing that holds them back.
    Engine::Preferences::SetString("authPlayerId", "");  // the handler below has no id yet
    AnalyticsHandler handler;
    handler.Initialize("");
    for (int i = 0; i < 30; ++i) handler.SendEvent("e" + std::to_string(i));
    EXPECT_TRUE(Nimbo(handler).GetEventCache().empty());
    EXPECT_TRUE(fs::exists(AnalyticLocalStorage::PagePath(0)));
    EXPECT_EQ(Engine::Preferences::GetInt(AnalyticLocalStorage::PREFS_KEY, 0), 1);
    handler.SendEvent("late");
    // Flushing writes a page even when it is not full: this one holds a single event.
    handler.FlushSession();
    EXPECT_TRUE(fs::exists(AnalyticLocalStorage::PagePath(1)));

    // A settings update while there is still no id sends nothing and keeps the pages.
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_TRUE(QueuedBatches().empty());
    EXPECT_TRUE(fs::exists(AnalyticLocalStorage::PagePath(0)));

    // The id arrives: both pages go out as two batches, the files and the count go.
    handler.SetUserId("p1");
    const auto batches = QueuedBatches();
    // One batch per page, oldest first: the full page of 30 and then the flushed page of 1.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].size(), 30u);
    EXPECT_EQ(batches[1].size(), 1u);
    EXPECT_FALSE(fs::exists(AnalyticLocalStorage::PagePath(0)));
    EXPECT_FALSE(fs::exists(AnalyticLocalStorage::PagePath(1)));
    // The fallback of -1 tells a stored zero apart from a key that was removed.
    EXPECT_EQ(Engine::Preferences::GetInt(AnalyticLocalStorage::PREFS_KEY, -1), 0);
    // The uploads are on disk already (retried from the cache file after a crash).
    EXPECT_TRUE(fs::exists(m_dir + "/nimbo_cache.dat.gz1"));

    // With an id, 30 events are one batch straight away.
    for (int i = 0; i < 30; ++i) handler.SendEvent("n" + std::to_string(i));
    // The two page batches are still queued, so the new one is third, at index 2.
    ASSERT_EQ(QueuedBatches().size(), 3u);
    EXPECT_EQ(QueuedBatches()[2].size(), 30u);
}

// One bad page must not hold up the pages after it or be tried again at every start.
TEST_F(AnalyticsHandlerTest, APageThatIsNotAJsonArrayIsRemovedUnsentAndMissingPagesAreSkipped) {
    WithBackend();
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(AnalyticLocalStorage::PagePath(0)) << R"({"not": "a list"})";
    std::ofstream(AnalyticLocalStorage::PagePath(2)) << R"([{"event_type": "kept", "device_time_ms": 5}])";
    // A count of 3 stands for pages 0 to 2, and page 1 was never written: the list holds a broken
    // page, a gap and a good page.
    Engine::Preferences::SetInt(AnalyticLocalStorage::PREFS_KEY, 3);
    AnalyticLocalStorage storage;
    storage.Init([] { return std::string("p1"); });
    storage.GotUserID();
    const auto batches = QueuedBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0][0].AsTable().GetString("event_type"), "kept");
    EXPECT_FALSE(fs::exists(AnalyticLocalStorage::PagePath(0)));
    EXPECT_FALSE(fs::exists(AnalyticLocalStorage::PagePath(2)));
    EXPECT_EQ(storage.GetNumPages(), 0);
}

// Guards against a storage that stays subscribed after its provider has been replaced, which would
// leave a callback into a destroyed object.
TEST_F(AnalyticsHandlerTest, AReplacedStorageStopsListeningToSettingsUpdates) {
    auto& updated = ZDGameSettings::GameSettingsEvents::GameSettingsUpdated;
    // Compared with the count at the start, so listeners from elsewhere do not disturb the check.
    const std::size_t before = updated.SubscriberCount();
    {
        AnalyticsHandler handler;
        handler.Initialize("");
        handler.Initialize("");  // fresh providers: the old provider's storage is gone
        EXPECT_EQ(updated.SubscriberCount(), before + 2) << "the handler and the one live storage";
    }
    // The handler went out of scope at the closing brace, so its own subscription and its
    // storage's must both be gone.
    EXPECT_EQ(updated.SubscriberCount(), before);
    updated.Raise();  // nobody dangling is called
}

}  // namespace
