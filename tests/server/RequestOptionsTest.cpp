// Request options, wrapper groups, the request-data table form and queue keys.
#include <gtest/gtest.h>

#include <cmath>

#include "core/JsonSerializer.h"
#include "server/BaseServer.h"
#include "server/PlayersRequest.h"
#include "server/Request.h"
#include "server/Server.h"

using namespace ZDServer::Requests;

// Checks the data side of requests by comparing encoded JSON and query text exactly, so key order
// and spacing count as well as values. The tests cover which keys the options write, how wrapper
// groups are numbered, and RequestData's table form together with the static key and encoding
// helpers of Server. No Server object is created and nothing is sent.
TEST(RequestOptions, BaseKeysAreWrittenOnlyWhenSet) {
    struct Case {
        std::function<void(BaseOptions&)> set;
        const char* expected;
    };
    // Zero counts as set but a negative size does not: hitsSize 0 is written as "hits_size":0,
    // while -2 leaves the key out. Resetting sortBy drops its default "new".
    const Case cases[] = {
        {[](BaseOptions&) {}, R"({"limit":1000, "sort_by":"new"})"},
        {[](BaseOptions& o) { o.sortBy.reset(); o.hitsSize = 0; o.orderSize = 3; },
         R"({"limit":1000, "hits_size":0, "order_size":3})"},
        {[](BaseOptions& o) { o.limit = 5; o.queryText = "q"; o.filterBy = "f"; o.hitsSize = -2; },
         R"({"limit":5, "sort_by":"new", "query_text":"q", "filter_by":"f"})"},
    };
    for (const auto& c : cases) {
        BaseOptions options;
        c.set(options);
        EXPECT_EQ(JSON::JsonEncode(JsonValue(options.GetArgs())).value_or(""), c.expected);
    }
    // Subclasses write the base keys first; empty update values are left out.
    UpdateOptions update("DE", "", "", "", "", "tok", "", "");
    EXPECT_EQ(JSON::JsonEncode(JsonValue(update.GetArgs())).value_or(""),
              R"({"limit":1000, "sort_by":"new", "country":"DE", "push_notification_token":"tok"})");
    UsersOptions users({"a", "b"});
    EXPECT_EQ(JSON::JsonEncode(JsonValue(users.GetArgs())).value_or(""),
              R"({"limit":1000, "sort_by":"new", "player_ids":["a", "b"]})");
}

TEST(RequestOptions, EachWrapperGetsItsOwnGroup) {
    struct Wrapper : BaseServer {
        Wrapper() : BaseServer("ZDServer.Requests.TestServer") {}
    };
    Wrapper a, b;
    const std::string prefix = "ZDServer.Requests.TestServer";
    ASSERT_EQ(a.GetRequestGroup().rfind(prefix, 0), 0u);
    // The number is read from a's group, not assumed, so wrappers made earlier in the same process
    // do not matter. If a ends in 4, b must end in 5.
    int na = std::stoi(a.GetRequestGroup().substr(prefix.size()));
    EXPECT_EQ(b.GetRequestGroup(), prefix + std::to_string(na + 1));
}

TEST(RequestData, TableFormRoundTripAndQueueKeys) {
    RequestData data;
    data.args = JsonTable{{"x", 1}};
    data.time = 1700000000123;
    data.uri = "http://h/users";
    EXPECT_EQ(data.GetJson(), R"({"args":{"x":1}, "time":1700000000123, "uri":"http://h/users"})");
    RequestData back = RequestData::FromHashtable(data.GetHashtable());
    EXPECT_EQ(back.GetJson(), data.GetJson());
    // Text under "args" is not a table, so args stays unset and is written back as null; the time
    // survives and the absent uri becomes an empty string.
    RequestData notTable = RequestData::FromHashtable(JsonTable{{"args", "text"}, {"time", 5}});
    EXPECT_FALSE(notTable.args.has_value());
    EXPECT_EQ(notTable.GetJson(), R"({"args":null, "time":5, "uri":""})");

    using ZDServer::Server::Server;
    EXPECT_EQ(Server::CreateQueueKey("http://h/users", data).size(), 44u);
    EXPECT_NE(Server::CreateQueueKey("http://h/users", data), Server::CreateQueueKey("http://h/bank", data));
    RequestData broken;
    // JSON has no way to write NaN, and data that cannot be encoded is expected to give an empty
    // key.
    broken.args = JsonTable{{"x", std::nanf("")}};
    EXPECT_EQ(Server::CreateQueueKey("http://h/users", broken), "");
    // Escaping works on UTF-8 bytes, so é becomes two escapes, %C3%A9; a space turns into a plus
    // sign and ~ is left alone.
    EXPECT_EQ(Server::UrlEncode("a b&c=d/é~"), "a+b%26c%3Dd%2F%C3%A9~");
    // A GET's query: texts encoded as they are, null as "null", other values as their JSON text.
    EXPECT_EQ(Server::SerializePayload(JsonTable{{"a b", "x&y"}, {"n", JsonValue()}, {"yes", true}, {"i", 5},
                                                 {"t", JsonTable{{"k", 1}}}, {"empty", ""}}),
              "a+b=x%26y&n=null&yes=true&i=5&t=%7B%22k%22%3A1%7D&empty=");
}
