#pragma once
// The suites' fixture: a temporary folder with a settings document, and a nimbo-server started on a free
// loopback port for each test, stopped with SIGTERM afterwards (which must end it with status 0).
#include <gtest/gtest.h>

#include "tests/backend/NimboTestClient.h"
#include "tests/backend/ServerProcess.h"

namespace NimboTest {

/// The settings document the fixture's server serves.
inline const char* const TEST_SETTINGS =
    R"({"gameID": "quibblet", "abGroup": "test-group", "gameplaySettings": {"dayNightTime": 90000},)"
    R"( "droppableSettings": {"maxDropVelocity": 50.5, "droppables": [{"droppableClientID": "dummy", "order": 1}]}})";

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = StorageUnavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_TRUE(WriteFile(server.SettingsPath(), TEST_SETTINGS));
        PrepareFiles();
        ASSERT_TRUE(server.Start(ExtraArgs())) << server.LastLog();
    }
    void TearDown() override {
        if (server.Running()) {
            EXPECT_EQ(server.Stop(), 0) << server.LastLog();
        }
    }
    /// Writes a suite's own files into the data folder before the server starts.
    virtual void PrepareFiles() {}
    /// Flags a suite adds to every start.
    virtual std::vector<std::string> ExtraArgs() const { return {}; }

    NimboTestClient NewClient() const { return NimboTestClient(server.BaseUrl()); }
    /// A registered client (fails the test when registration fails).
    NimboTestClient Registered() const {
        NimboTestClient client = NewClient();
        EXPECT_TRUE(client.Register());
        return client;
    }
    /// GET /admin/stats.
    JsonValue Stats() const {
        return NimboTestClient::Parse(NimboTestClient::Admin(server.BaseUrl(), "GET", "admin/stats").body);
    }
    /// POST /admin/faults with the given JSON; true when the server armed it.
    bool ArmFault(const std::string& json) const {
        return NimboTestClient::Admin(server.BaseUrl(), "POST", "admin/faults", json).status == 200;
    }

    TempDir dir;
    ServerProcess server{dir.Path()};
};

/// args of a GET "users" for the client's own record.
inline JsonTable SelfArgs(const std::string& playerId) {
    return JsonTable{{"limit", JsonValue(1000)}, {"sort_by", JsonValue("new")},
                     {"player_ids", JsonValue(JsonList{JsonValue(playerId)})}};
}

/// The "settings" helper object of a GET "games-settings" (empty when the answer has none).
inline JsonTable SettingsOf(const NimboTestClient& client) {
    Call call;
    call.endpoint = "games-settings";
    const Answer answer = client.Do(call);
    const JsonTable* helpers = answer.resources.GetTable("helper_objects");
    const JsonTable* settings = helpers ? helpers->GetTable("settings") : nullptr;
    return settings ? *settings : JsonTable{};
}

/// PUT "users"/id with these args.
inline Call UpdateCall(const std::string& playerId, JsonTable args) {
    Call call;
    call.method = "PUT";
    call.endpoint = "users";
    call.object = playerId;
    call.args = std::move(args);
    return call;
}

/// PUT "gdpr"/"consent" with one consent; `time` also becomes the request data's time.
inline Call ConsentCall(const std::string& consentId, const std::string& status, int64_t time) {
    Call call;
    call.method = "PUT";
    call.endpoint = "gdpr";
    call.action = "consent";
    call.time = time;
    call.args = JsonTable{{"consent_list", JsonValue(JsonList{JsonValue(JsonTable{
                                               {"consent_id", JsonValue(consentId)},
                                               {"status", JsonValue(status)},
                                               {"device_time", JsonValue(time)}})})}};
    return call;
}

/// POST "analytics_events" with `events` events; `time` is the request data's time.
inline Call AnalyticsUpload(int events, int64_t time) {
    JsonList list;
    for (int i = 0; i < events; ++i) {
        list.emplace_back(JsonTable{{"cumulative_session_time", JsonValue(int64_t{42})},
                                    {"event_type", JsonValue("level_complete")},
                                    {"parameters", JsonValue(JsonTable{{"level", JsonValue(i)}})},
                                    {"device_time_ms", JsonValue(time + i)},
                                    {"order", JsonValue(i)}});
    }
    Call call;
    call.method = "POST";
    call.endpoint = "analytics_events";
    call.time = time;
    call.args = JsonTable{{"limit", JsonValue(1000)}, {"events", JsonValue(std::move(list))}};
    return call;
}

/// The first hit of an answer (by "order"), or an empty table.
inline JsonTable FirstHit(const Answer& answer) {
    const JsonList* order = answer.resources.GetList("order");
    const JsonTable* hits = answer.resources.GetTable("hits");
    if (!order || order->empty() || !hits) return {};
    const JsonTable* hit = hits->GetTable((*order)[0].GetString());
    return hit ? *hit : JsonTable{};
}

}  // namespace NimboTest
