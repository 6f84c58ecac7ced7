// Client A/B group draws and definitions, and the consent, analytics and cross-promotion requests.
#include <gtest/gtest.h>

#include "core/JsonSerializer.h"
#include "engine/Random.h"
#include "server/ClientABTestSystem.h"
#include "server/CrossPromotionServer.h"
#include "server/GDPRServer.h"
#include "server/Server.h"
#include "server/ServerAnalytics.h"

using namespace ZDServer;
using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

namespace {

// Checks rules that need no running client: how a group is drawn by weight, how A/B definitions
// are read from JSON, and what the ready-made consent, analytics and cross-promotion requests
// contain. The draws come from the engine's shared random generator, so a check either seeds it
// first or has a result that no draw can change. The request tests only inspect the built objects
// and send nothing.
TEST(ClientABTestSystemTest, GroupsAreDrawnByWeightAndNamedByTheirPosition) {
    Engine::Random::Seed(3);
    // With weights 1 and 3 the first group owns a quarter of the total of 4.
    ClientAB::ClientABTest test{true, "t", {{"one", 1.f}, {"three", 3.f}}};
    int firsts = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string letter;
        const std::optional<std::string> id = ClientAB::ClientABTestSystem::SelectGroupForTest(test, letter);
        ASSERT_TRUE(id);
        // The letter follows the group's position in the list, whatever its id is.
        ASSERT_EQ(letter, *id == "one" ? "A" : "B");
        firsts += *id == "one";
    }
    // For 4000 draws at 0.25 the standard deviation is about 0.007, so a margin of 0.03 is over
    // four of them and still catches an even split.
    EXPECT_NEAR(firsts / 4000.0, 0.25, 0.03);

    struct Case {
        ClientAB::ClientABTest test;
        std::optional<std::string> id;
        std::string letter;
    };
    // None of these depends on the draw. In "tail" the groups around "b" weigh nothing, so the
    // second place and its letter "B" are certain. With no groups there is no id, yet the letter
    // is still written.
    const Case cases[] = {
        {{true, "zeros", {{"a", 0.f}, {"b", 0.f}}}, "a", "A"},  // the draw is 0: the first group
        {{true, "none", {}}, std::nullopt, "A"},                 // no group: the letter after the last
        {{true, "tail", {{"a", 0.f}, {"b", 2.f}, {"c", 0.f}}}, "b", "B"},
    };
    for (const Case& c : cases) {
        std::string letter;
        EXPECT_EQ(ClientAB::ClientABTestSystem::SelectGroupForTest(c.test, letter), c.id) << c.test.optimusID;
        EXPECT_EQ(letter, c.letter) << c.test.optimusID;
    }
    // The same seed, the same draws.
    auto draws = [&](uint32_t seed) {
        Engine::Random::Seed(seed);
        std::string letters, letter;
        // The comma operator makes the call first, which fills letter, and then hands letter to
        // the append.
        for (int i = 0; i < 20; ++i) letters += (ClientAB::ClientABTestSystem::SelectGroupForTest(test, letter), letter);
        return letters;
    };
    EXPECT_EQ(draws(9), draws(9));
}

TEST(ClientABTestSystemTest, DefinitionsAreReadFromJsonSkippingWhatIsMalformed) {
    // "junk" is no object and is dropped whole, which leaves t1 and t2. Inside t1 the 7 is dropped
    // as well, while "y" stays a group in spite of its bad weight, so the positions of the groups
    // do not shift.
    auto defs = ClientAB::ClientABTestScriptable::FromJson(R"({"clientABTests": [
        {"optimusID": "t1", "groups": [{"clientID": "x", "weight": 2}, {"clientID": "y", "weight": -1}, 7]},
        "junk",
        {"optimusID": "t2", "assignPlayers": false}]})");
    ASSERT_TRUE(defs);
    ASSERT_EQ(defs->clientABTests.size(), 2u);
    // t1 does not mention assignPlayers, so a missing value counts as true.
    EXPECT_TRUE(defs->clientABTests[0].assignPlayers);
    ASSERT_EQ(defs->clientABTests[0].groups.size(), 2u);
    EXPECT_EQ(defs->clientABTests[0].groups[0].weight, 2.f);
    EXPECT_EQ(defs->clientABTests[0].groups[1].weight, 0.f) << "a negative weight counts as none";
    EXPECT_FALSE(defs->clientABTests[1].assignPlayers);
    // Valid JSON whose top level is a list gives no definitions at all, not an empty set.
    EXPECT_FALSE(ClientAB::ClientABTestScriptable::FromJson("[1, 2]"));
    // Without definitions nothing is assigned (the registration sends no "client_ab_groups").
    ClientAB::ClientABTestSystem system;
    system.Initialise(static_cast<const ClientAB::ClientABTestScriptable*>(nullptr));
    EXPECT_FALSE(system.AssignGroups());
}

TEST(EndpointRequestsTest, ConsentUploadsOfBothKindsAreOneRequestRetriedFromDiskAndExemptFromTheFreeze) {
    Requests::Request gdpr = Requests::GDPRServer::MakeRequest("v3", true, 1234);
    EXPECT_EQ(gdpr.method, "PUT");
    EXPECT_EQ(gdpr.endpoint, "gdpr");
    EXPECT_EQ(gdpr.action, "consent");
    EXPECT_TRUE(gdpr.retryRequestFromDisk);
    EXPECT_TRUE(gdpr.ignoreFrozenRequestsFlag);
    const JsonList* list = gdpr.requestData.args->GetList("consent_list");
    ASSERT_TRUE(list && list->size() == 1);
    // Compared as text, so the order of the fields and the encoder's spacing are part of the
    // check.
    EXPECT_EQ(*JSON::JsonEncode((*list)[0]), R"({"consent_id":"v3", "status":"consented", "device_time":1234})");
    EXPECT_EQ(Requests::GDPRServer::MakeRequest("v3", false, 1).requestData.args->GetList("consent_list")->at(0).AsTable().GetString("status"),
              "refused");
    // Privacy policy and GDPR consent with the same answer: the same queue key, so one queue item.
    Requests::Request again = Requests::GDPRServer::MakeRequest("v3", true, 1234);
    // The time is made equal so that the comparison turns on the rest of the request data.
    again.requestData.time = gdpr.requestData.time;
    EXPECT_EQ(Server::Server::CreateQueueKey("u", gdpr.requestData), Server::Server::CreateQueueKey("u", again.requestData));
}

TEST(EndpointRequestsTest, AnalyticsUploadsCarryTheEventsAndTheForceFlagOnlyWhenSet) {
    JsonList events{JsonValue(JsonTable{{"event_type", "a"}, {"device_time_ms", int64_t{50}}}),
                    JsonValue(JsonTable{{"event_type", "b"}, {"device_time_ms", int64_t{70}}})};
    Requests::Request plain = Requests::ServerAnalytics::MakeRequest(Requests::AnalyticsOptions(events, false));
    EXPECT_EQ(plain.method, "POST");
    EXPECT_EQ(plain.endpoint, "analytics_events");
    EXPECT_TRUE(plain.retryRequestFromDisk && plain.ignoreFrozenRequestsFlag);
    // A plain upload leaves the flag out altogether instead of sending it as false.
    EXPECT_FALSE(plain.requestData.args->Contains("force_record_analytics"));
    EXPECT_EQ(plain.requestData.args->GetList("events")->size(), 2u);
    EXPECT_EQ(plain.requestData.time, 70) << "the newest event's time: a batch sent again is the same request";
    EXPECT_TRUE(Requests::ServerAnalytics::MakeRequest(Requests::AnalyticsOptions(events, true))
                    .requestData.args->GetBool("force_record_analytics"));
    Requests::Request cross = Requests::CrossPromotionRequest::MakeRequest(Requests::BaseOptions{});
    EXPECT_EQ(cross.endpoint, "cross-promotion");
    EXPECT_TRUE(cross.cacheToDisk);
}

}  // namespace
