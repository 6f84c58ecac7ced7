// Analytics from the real game binary to the real nimbo-server: events made offline wait in page files and
// reach the server exactly once, also when the game is killed (SIGKILL) at random instants while it
// registers and uploads; an upload that was cut off by a kill goes out once after the restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <tuple>

#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "tests/backend/NimboTestClient.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;
using Key = std::tuple<std::string, int64_t, int64_t>;  // event type, device time, order

Key KeyOf(const JsonTable& event) {
    return {event.GetString("event_type"), event.GetInt64("device_time_ms"), event.GetInt64("order")};
}

// Every event waiting in the page files of `dataDir`.
std::vector<Key> PageEvents(const std::string& dataDir) {
    std::vector<Key> keys;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.path().filename().string().rfind("cached_analytics_", 0) != 0) continue;
        JsonValue page = ZDCore::Utils::JsonSerializer::JsonDecode(ZDCore::Utils::DurableFile::Read(entry.path()).value_or(""));
        EXPECT_TRUE(page.IsList()) << entry.path();
        if (!page.IsList()) continue;
        for (const auto& e : page.AsList())
            if (e.IsTable()) keys.push_back(KeyOf(e.AsTable()));
    }
    return keys;
}

bool AnyPageFile(const std::string& dataDir) {
    for (const auto& entry : fs::directory_iterator(dataDir))
        if (entry.path().filename().string().rfind("cached_analytics_", 0) == 0) return true;
    return false;
}

// Stored event → how many times the server holds it, and the events by type.
struct Stored {
    std::map<Key, int> count;
    std::map<std::string, int> byType;
};

Stored StoredEvents(const NimboTest::ServerProcess& nimbo) {
    Stored stored;
    JsonValue answer = NimboTest::NimboTestClient::Parse(
        NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "GET", "admin/analytics_events").body);
    const JsonList* events = answer.IsTable() ? answer.AsTable().GetList("events") : nullptr;
    EXPECT_TRUE(events) << "the admin listing did not answer";
    if (!events) return stored;
    for (const auto& e : *events) {
        ++stored.count[KeyOf(e.AsTable())];
        ++stored.byType[e.AsTable().GetString("event_type")];
    }
    return stored;
}

class AnalyticsAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data);
        fs::create_directories(nimbo.DataDir());
        ASSERT_TRUE(nimbo.Start({}, {}, /*withSettingsFlag*/ false)) << nimbo.LastLog();  // the shipped settings
    }
    std::vector<std::string> Args(std::vector<std::string> extra, bool online = true) const {
        std::vector<std::string> args = {"--headless", "--seed", "5", "--data-dir", data, "--server-url",
                                         online ? nimbo.BaseUrl() : std::string("http://127.0.0.1:9/")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    NimboTest::TempDir dir;
    std::string data = dir.Path() + "/game";
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
};

TEST_F(AnalyticsAgainstServer, OfflineEventsArriveExactlyOnceThroughRandomKillsDuringTheUploads) {
    // Ten drops with the server unreachable: the player has no id, the events wait in page files.
    ASSERT_EQ(BonkTest::RunGame(Args({"--autoplay", "10"}, false)).exitCode, 0);
    const std::vector<Key> offline = PageEvents(data);
    ASSERT_FALSE(offline.empty());
    int offlineDrops = 0;
    for (const auto& key : offline) offlineDrops += std::get<0>(key) == "bonkaroo_game_over_stats";
    EXPECT_EQ(offlineDrops, 10);

    // Twenty runs with the server up, each killed at a random instant of its start-up, registration and
    // page uploads (the queue ticks every 0.5 s, so uploads fall in the first second or two).
    std::mt19937 rng(11);
    const int runs = std::getenv("BONKAROO_KILL_RUNS") ? std::atoi(std::getenv("BONKAROO_KILL_RUNS")) : 20;
    int killed = 0;
    for (int i = 0; i < runs; ++i)
        killed += BonkTest::RunGame(Args({}), std::uniform_int_distribution<int>(50, 1100)(rng), SIGKILL).exitCode == 128 + SIGKILL;
    EXPECT_EQ(killed, runs);
    // Then two more drops, and a short run that delivers what the last one queued at its end.
    ASSERT_EQ(BonkTest::RunGame(Args({"--autoplay", "2"})).exitCode, 0);
    ASSERT_EQ(BonkTest::RunGame(Args({"--frames", "12000"})).exitCode, 0);

    const Stored stored = StoredEvents(nimbo);
    for (const auto& key : offline) EXPECT_EQ(stored.count.count(key) ? stored.count.at(key) : 0, 1) << std::get<0>(key) << " @" << std::get<1>(key);
    for (const auto& [key, n] : stored.count) EXPECT_EQ(n, 1) << std::get<0>(key) << " @" << std::get<1>(key) << " stored twice";
    EXPECT_EQ(stored.byType.count("bonkaroo_game_over_stats") ? stored.byType.at("bonkaroo_game_over_stats") : 0, 12)
        << "ten offline drops and two online ones";
    EXPECT_FALSE(AnyPageFile(data));
    RecordProperty("kills", killed);
}

// An upload marked to retry from disk, in flight when the game is killed: once the server stored it and
// held the answer back, once the server refused it (maintenance). Either way it is stored exactly once.
TEST_F(AnalyticsAgainstServer, AnUploadCutOffByAKillIsSentOnceAfterTheRestart) {
    const char* faults[] = {R"({"endpoint": "analytics_events", "delay_ms": 4000})",
                            R"({"endpoint": "analytics_events", "status": 503})"};
    int expectedDrops = 0;
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        // Two drops; the game quits with their events queued for upload (and saved with the cache).
        ASSERT_EQ(BonkTest::RunGame(Args({"--autoplay", "2"})).exitCode, 0);
        expectedDrops += 2;
        ASSERT_EQ(NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "POST", "admin/faults", fault).status, 200);
        // The next start sends the saved upload within its first tick; it is killed before any answer.
        EXPECT_EQ(BonkTest::RunGame(Args({}), 1500, SIGKILL).exitCode, 128 + SIGKILL);
        ASSERT_EQ(NimboTest::NimboTestClient::Admin(nimbo.BaseUrl(), "DELETE", "admin/faults").status, 200);
        ASSERT_EQ(BonkTest::RunGame(Args({"--frames", "12000"})).exitCode, 0);
        const Stored stored = StoredEvents(nimbo);
        for (const auto& [key, n] : stored.count) EXPECT_EQ(n, 1) << std::get<0>(key) << " stored twice";
        EXPECT_EQ(stored.byType.count("bonkaroo_game_over_stats") ? stored.byType.at("bonkaroo_game_over_stats") : 0,
                  expectedDrops);
    }
}

}  // namespace
