// The request queue over the in-process transport: stored answers, merging, the tick, signing and the wire
// format, every status path of the answer, retries, time-outs, environments and freezing.
#include <gtest/gtest.h>

#include "core/Crypto.h"
#include "server/Player.h"
#include "tests/server/ServerFixture.h"

using namespace ZDServer::Server;
using ZDServer::Requests::Request;

namespace {

/// Records what a caller's callbacks saw, in order, as "tag.finished", "tag.cache", "tag.error:<code>".
struct Calls {
    // Callbacks of several requests write to one list, so its order shows the order of the calls
    // across requests as well as within one.
    std::vector<std::string> log;
    // Set by both finished and cache callbacks; the latest call wins, whatever its tag.
    ResponsePtr lastAnswer;
    JsonTable lastError;

    ResponseCallback Finished(std::string tag) {
        // The callback keeps a pointer to this Calls object and its own copy of the tag. The
        // object must therefore outlive any request that may still call back, which is why it must
        // not go out of scope while such an answer is awaited.
        return [this, tag](const ResponsePtr& a) {
            log.push_back(tag + ".finished");
            lastAnswer = a;
        };
    }
    ResponseCallback Cache(std::string tag) {
        return [this, tag](const ResponsePtr& a) {
            log.push_back(tag + ".cache");
            lastAnswer = a;
        };
    }
    ErrorCallback Error(std::string tag) {
        return [this, tag](const JsonTable& e) {
            // The code is part of the log entry, so one comparison of the log proves both that the
            // error callback ran and with which code, as in "c.error:404".
            log.push_back(tag + ".error:" + std::to_string(e.GetInt32("code")));
            lastError = e;
        };
    }
};

Request GetPlayer(const std::string& id = "p1") {
    return Request::Make("GET", "users", JsonTable{{"player_ids", ZDCore::Utils::JsonList{JsonValue(id)}}}, id);
}

// The query string of a GET URL as a table (values form-decoded).
JsonTable QueryOf(const std::string& url) {
    JsonTable out;
    size_t q = url.find('?');
    // Without a question mark there is no query, and the caller gets an empty table.
    if (q == std::string::npos) return out;
    auto decode = [](std::string s) {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') r += ' ';
            else if (s[i] == '%' && i + 2 < s.size()) {
                // Two hex digits make one byte: "%7B" gives 0x7B, which is '{'. Moving i on by 2,
                // with the loop's own step, passes over both digits. A '%' too near the end to
                // have two digits is copied as it is.
                r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else r += s[i];
        }
        return r;
    };
    std::string rest = url.substr(q + 1);
    size_t start = 0;
    // Splits first and decodes afterwards, so an encoded '&' or '=' inside a value can't be taken
    // for a separator. For "a=1&b=2" the first pass takes "a=1" and moves start to 4; the second
    // finds no further '&', takes "b=2" and stops.
    while (start <= rest.size()) {
        size_t amp = rest.find('&', start);
        std::string part = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t eq = part.find('=');
        // Values are stored as text whatever they stood for, so the tests compare numbers, flags
        // and nulls through GetString.
        out.Set(decode(part.substr(0, eq)), decode(part.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

// TEST_F uses the class name as the suite name, so this empty class gives the tests a suite of
// their own on top of the shared fixture.
class ServerQueueTest : public BonkTest::ServerFixture {};

}  // namespace

TEST_F(ServerQueueTest, IdenticalRequestsShareOneCallAndFinishInOrder) {
    // Has to come before MakeServer: the server takes its player id and signing key from what is
    // stored when it starts. Without them an ordinary request is not even queued.
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    // The last two arguments are the cache timeout in milliseconds and the response timeout in
    // seconds. The returned key identifies the queue item and serves later to cancel it or look it
    // up.
    std::string k1 = s.QueueRequest(GetPlayer(), "", calls.Error("a"), calls.Finished("a"), nullptr, 0, -1);
    std::string k2 = s.QueueRequest(GetPlayer(), "", calls.Error("b"), calls.Finished("b"), nullptr, 0, -1);
    EXPECT_EQ(k1, k2);
    // The key depends on the URL and the encoded arguments alone. Callbacks play no part in it,
    // which is what lets requests from different callers meet in one item.
    EXPECT_EQ(k1, ZDCore::Utils::Crypto::GetHMAC("http://live.test/users/p1", R"({"player_ids":["p1"]})"));
    // Queueing by itself sends nothing; requests go out when the queue is visited on a tick.
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    // Queued while the first is in flight: still the same network call.
    s.QueueRequest(GetPlayer(), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
    Tick();
    EXPECT_EQ(transport->Started().size(), 1u);
    transport->RespondNext(200, Envelope(200, PlayerHit("p1", 5)));
    ASSERT_TRUE(Settle([&] { return calls.log.size() == 3; }));
    // One answer serves all three callers, in the order they queued, including the one that joined
    // after the call had started.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"a.finished", "b.finished", "c.finished"}));
    EXPECT_EQ(calls.lastAnswer->GetHit<ZDServer::Player::Player>("p1")->country, "GB");
}

TEST_F(ServerQueueTest, StoredAnswersFreshStaleAndCacheTimeoutZero) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls first;
    s.QueueRequest(GetPlayer(), "", first.Error("n"), first.Finished("n"), nullptr, 0, -1);
    Tick();
    transport->RespondNext(200, Envelope(200, PlayerHit("p1", 5)));
    ASSERT_TRUE(Settle([&] { return !first.log.empty(); }));
    Tick();  // idle tick empties the queue map

    // Makes the stored answer one second old, which lies between the two timeouts tried first:
    // 1000 is below 5000, so it is fresh, and above 500, so it is stale.
    Engine::Clock::AdvanceFakeMs(1000);
    struct Case {
        int64_t cacheTimeout;
        std::vector<std::string> expected;
        bool sent;
    };
    const Case cases[] = {
        {5000, {"x.finished"}, false},  // younger than the timeout: answered at once, nothing sent
        {500, {"x.cache"}, true},       // older: the cache callback, and the request still goes out
        {0, {"x.cache"}, true},         // 0: fresh only when made in the future
    };
    for (const auto& c : cases) {
        Calls calls;
        // Started() keeps growing through the test, so each case looks at the difference to this
        // count.
        size_t before = transport->Started().size();
        s.QueueRequest(GetPlayer(), "", calls.Error("x"), calls.Finished("x"), calls.Cache("x"), c.cacheTimeout, -1);
        // Compared before any tick, which proves that stored answers are handed over inside
        // QueueRequest itself.
        EXPECT_EQ(calls.log, c.expected) << c.cacheTimeout;
        Tick();
        EXPECT_EQ(transport->Started().size() - before, c.sent ? 1u : 0u) << c.cacheTimeout;
        while (!transport->Pending().empty()) transport->RespondNext(200, Envelope(200, PlayerHit("p1", 5)));
        // A request that went out adds one more call, the finished one after the cache one.
        // Waiting for it keeps the callbacks from reaching a Calls object that has gone out of
        // scope.
        Settle([&] { return calls.log.size() >= c.expected.size() + (c.sent ? 1 : 0); });
        // Lets the idle queue drop the finished item, so that the next case, which has the same
        // key, starts as a new one.
        Tick();
    }
    // An answer made "ahead" of the adjusted clock is fresh even with a timeout of 0.
    Engine::Clock::AdvanceFakeMs(-10000);
    Calls ahead;
    // With the clock set back ten seconds the age of the stored answer is negative, and so below
    // even a timeout of 0.
    s.QueueRequest(GetPlayer(), "", ahead.Error("x"), ahead.Finished("x"), ahead.Cache("x"), 0, -1);
    EXPECT_EQ(ahead.log, (std::vector<std::string>{"x.finished"}));
}

TEST_F(ServerQueueTest, BeforeRegistrationOnlyForcedRequestsGoOut) {
    // The registered player is left out on purpose, so the server starts without a player id.
    Server& s = MakeServer();
    EXPECT_TRUE(s.GetAuthDetails().authPlayerId.empty());
    EXPECT_EQ(s.GetAuthDetails().authInstallId.size(), 44u);
    EXPECT_EQ(s.GetAuthDetails().authGameEditionId, "android");
    Calls calls;
    s.QueueRequest(GetPlayer(), "", calls.Error("plain"), calls.Finished("plain"), nullptr, 0, -1);
    Request forced = Request::Make("POST", "users", JsonTable{});
    forced.forceDoRequest = true;
    s.QueueRequest(forced, "", calls.Error("forced"), calls.Finished("forced"), nullptr, 0, -1);
    // Two requests were made but one is in the map: the plain one was turned away when it was
    // queued, not held back for later.
    EXPECT_EQ(s.GetRequestQueue().size(), 1u);
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    const auto& spec = transport->Pending()[0]->Spec();
    EXPECT_EQ(spec.method, "POST");
    EXPECT_EQ(spec.url, "http://live.test/users");  // no player id: no query string
    JsonValue body = JSON::JsonDecode(spec.body);
    // A request without a player is not signed, so the body has neither the hash nor the player
    // id. The game and install ids are sent all the same.
    EXPECT_FALSE(body.Find("request_data_hash"));
    EXPECT_FALSE(body.Find("auth_player_id"));
    EXPECT_EQ(body["game_id"].GetString(), "quibblet");
    EXPECT_EQ(body["install_id"].GetString(), s.GetAuthDetails().authInstallId);
    bool json = false;
    // Goes through the whole list because the place of the header is not fixed; one match is
    // enough to set the flag.
    for (const auto& [name, value] : spec.headers) json |= name == "content-type" && value == "application/json";
    EXPECT_TRUE(json);
}

TEST_F(ServerQueueTest, SignedGetCarriesPayloadInQueryWithNullsAsText) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Request request = GetPlayer();
    // This payload travels beside the signed request data, not within it. A query has no types, so
    // null arrives as "null", true as "true" and 7 as "7".
    request.unAuthPayload = JsonTable{{"extra", nullptr}, {"flag", true}, {"n", 7}};
    s.QueueRequest(request, "", nullptr, nullptr, nullptr, 0, -1);
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    const std::string& url = transport->Pending()[0]->Spec().url;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(url.rfind("http://live.test/users/p1?", 0), 0u) << url;
    JsonTable q = QueryOf(url);
    EXPECT_EQ(q.GetString("extra"), "null");
    EXPECT_EQ(q.GetString("auth_resource_variant"), "null");
    EXPECT_EQ(q.GetString("flag"), "true");
    EXPECT_EQ(q.GetString("n"), "7");
    EXPECT_EQ(q.GetString("auth_player_id"), "p1");
    const std::string text = q.GetString("request_data");
    // The hash covers the exact text of request_data, so it holds only if decoding the query
    // restores every character.
    EXPECT_EQ(q.GetString("request_data_hash"), ZDCore::Utils::Crypto::GetHMAC("secret", text));
    JsonValue data = JSON::JsonDecode(text);
    // The signed text names the URL as well as the arguments, so a change of server address calls
    // for a new signature.
    EXPECT_EQ(data["uri"].GetString(), "http://live.test/users/p1");
    EXPECT_EQ(data["args"]["player_ids"][0].GetString(), "p1");

    // A signed POST carries the player id in its query only.
    Request put = Request::Make("PUT", "users", JsonTable{{"country", "DE"}}, "p1");
    s.QueueRequest(put, "", nullptr, nullptr, nullptr, 0, -1);
    Tick();
    ASSERT_EQ(transport->Pending().size(), 2u);
    // The query of the PUT holds the player id and nothing else; its arguments travel in the body,
    // where the id appears once more. Index 1 is right because the GET above is still unanswered.
    EXPECT_EQ(transport->Pending()[1]->Spec().url, "http://live.test/users/p1?auth_player_id=p1");
    EXPECT_EQ(JSON::JsonDecode(transport->Pending()[1]->Spec().body)["auth_player_id"].GetString(), "p1");
}

TEST_F(ServerQueueTest, AnswerStatusPaths) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    struct Case {
        const char* name;
        // The HTTP status and the code inside the body are separate values. Where the body
        // decodes, its own code decides: HTTP 200 with 404 inside is an error, and 203 inside is a
        // success. Where it doesn't decode, the HTTP status is reported.
        long httpStatus;
        std::string body;
        std::vector<std::string> expected;
        // 0 marks the rows in which no error is expected, and switches off the checks of the error
        // table.
        int32_t code;
        JsonValue status;
    };
    const Case cases[] = {
        {"success", 200, Envelope(203, PlayerHit("p1", 1)), {"c.finished"}, 0, JsonValue()},
        {"code 0 calls nobody", 200, Envelope(0, "{}", 123), {}, 0, JsonValue()},
        {"server error code", 200, Envelope(404, R"({"why": 1})"), {"c.error:404"}, 404, JsonValue("msg")},
        {"204 is no success", 200, Envelope(204), {"c.error:204"}, 204, JsonValue("msg")},
        {"error envelope", 401, R"({"status": 401, "message": "bad signature"})", {"c.error:401"}, 401,
         JsonValue("bad signature")},
        {"not JSON", 500, "<html>oops</html>", {"c.error:500"}, 500, JsonValue("HTTP/1.1 500 Internal Server Error")},
        {"empty body", 200, "", {"c.error:200"}, 200, JsonValue()},
        {"no status code", 200, R"({"response": "{\"resources\": {}}"})", {"c.error:-1"}, -1, JsonValue()},
        // A number beyond the double range makes the body undecodable, as any other bad JSON does.
        {"number beyond the double range", 200, R"({"n": 1.5e999, "response": "{}"})", {"c.error:200"}, 200,
         JsonValue()},
    };
    int n = 0;
    for (const auto& c : cases) {
        Calls calls;
        // A different n in each case gives each its own key, so no case merges with an earlier
        // item or is served from a stored answer.
        Request r = Request::Make("GET", "case", JsonTable{{"n", ++n}});
        s.QueueRequest(r, "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
        Tick();
        ASSERT_EQ(transport->Pending().size(), 1u) << c.name;
        int64_t offsetBefore = s.GetUTCOffset();
        transport->RespondNext(c.httpStatus, c.body);
        if (c.expected.empty()) {
            // An answer with code 0 calls nobody, so there is no log entry to wait for. The change
            // of the clock offset, made from the server time 123, is the visible sign that the
            // answer was handled.
            ASSERT_TRUE(Settle([&] { return s.GetUTCOffset() != offsetBefore; })) << c.name;
            // Gives a callback that should not come the chance to arrive before the log is
            // compared.
            Idle();
        } else {
            ASSERT_TRUE(Settle([&] { return !calls.log.empty(); })) << c.name;
        }
        EXPECT_EQ(calls.log, c.expected) << c.name;
        if (c.code != 0) {
            EXPECT_EQ(calls.lastError.GetInt32("code"), c.code) << c.name;
            // The status key must be present even when its value is null, because the result of
            // Find is used directly.
            EXPECT_TRUE(ZDCore::Utils::JsonEquivalent(*calls.lastError.Find("status"), c.status)) << c.name;
        }
        Tick();
    }
    // The code-0 item stays in progress for good, so the map is never cleared again (only the first item
    // left it, on the idle tick before the code-0 item was queued).
    EXPECT_EQ(s.GetRequestQueue().size(), std::size(cases) - 1);
    int inProgress = 0;
    for (const auto& [key, item] : s.GetRequestQueue()) inProgress += item->status == QueueStatus::IN_PROGRESS;
    EXPECT_EQ(inProgress, 1);
    // The offset is server time minus local time. It still comes from the 123 of the second case,
    // so the answers after it did not move it.
    EXPECT_EQ(s.GetUTCOffset(), 123 - BonkTest::KitFixture::START_MS);
}

TEST_F(ServerQueueTest, ErrorTableOfServerErrorsCarriesResources) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    s.QueueRequest(GetPlayer(), "", calls.Error("c"), nullptr, nullptr, 0, -1);
    Tick();
    // The second argument of the envelope is what the error callback finds under "resources", so a
    // caller can read the details the server gave.
    transport->RespondNext(200, Envelope(409, R"({"detail": "taken"})"));
    ASSERT_TRUE(Settle([&] { return !calls.log.empty(); }));
    ASSERT_TRUE(calls.lastError.GetTable("resources"));
    EXPECT_EQ(calls.lastError.GetTable("resources")->GetString("detail"), "taken");
}

TEST_F(ServerQueueTest, FreezeAndUnfreezeWhateverTheValue) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    int n = 0;
    // The presence of the key is what freezes; its value is not looked at. Even false, 0 and null
    // must have the same effect as true.
    for (const char* value : {"false", "true", "0", "null"}) {
        Calls calls;
        // The value is also an argument of the request, so each round gets its own key and its
        // answer is not taken from storage.
        Request r = Request::Make("GET", "games-settings", JsonTable{{"v", value}});
        s.QueueRequest(r, "", calls.Error("f"), calls.Finished("f"), nullptr, 0, -1);
        Tick();
        transport->RespondNext(200, Envelope(200, std::string(R"({"hits": {}, "order": [], "extra_data": {"freeze_requests": )") + value + "}}", 5));
        ASSERT_TRUE(Settle([&] { return s.GetRequestsFrozen(); })) << value;
        Idle();
        EXPECT_TRUE(calls.log.empty()) << value;  // a freezing answer reaches nobody

        // Frozen: ordinary requests are neither queued nor answered; exempt ones still go out.
        Calls frozen;
        // A player id not used before means that no stored answer exists, so silence here really
        // shows that the request was turned away.
        Request ordinary = GetPlayer("o" + std::to_string(++n));
        std::string key = s.QueueRequest(ordinary, "", frozen.Error("o"), frozen.Finished("o"), nullptr, 0, -1);
        // A key comes back even for a request that was turned away, so a key is no proof that an
        // item exists.
        EXPECT_FALSE(s.GetRequestQueue().Contains(key));
        Request exempt = GetPlayer("e" + std::to_string(n));
        exempt.ignoreFrozenRequestsFlag = true;
        s.QueueRequest(exempt, "", frozen.Error("e"), frozen.Finished("e"), nullptr, 0, -1);
        Tick();
        ASSERT_EQ(transport->Pending().size(), 1u);
        // This also puts the server back in its unfrozen state, which the next value in the list
        // needs in order to prove anything.
        transport->RespondNext(200, Envelope(200, PlayerHit("p1", 1)));  // no freeze: unfreezes
        ASSERT_TRUE(Settle([&] { return !frozen.log.empty(); }));
        EXPECT_EQ(frozen.log, (std::vector<std::string>{"e.finished"}));
        EXPECT_FALSE(s.GetRequestsFrozen());
        Tick();
    }
}

TEST_F(ServerQueueTest, WhileFrozenAStoredAnswerCountsAsFresh) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls first;
    s.QueueRequest(GetPlayer(), "", first.Error("a"), first.Finished("a"), nullptr, 0, -1);
    Tick();
    transport->RespondNext(200, Envelope(200, R"({"hits": {"p1": {"object_type": "player", "object_id": "p1"}},
        "order": ["p1"], "extra_data": {"freeze_requests": 1}})"));
    ASSERT_TRUE(Settle([&] { return s.GetRequestsFrozen(); }));
    EXPECT_TRUE(first.log.empty());
    // The freezing answer stored nothing, so this answer comes from a request exempt from the freeze.
    Request exempt = GetPlayer();
    exempt.ignoreFrozenRequestsFlag = true;
    Tick();
    // The cache callback is passed in to show that it stays silent: had the first freezing answer
    // been stored, "e.cache" would come first in the log.
    s.QueueRequest(exempt, "", first.Error("e"), first.Finished("e"), first.Cache("e"), 0, -1);
    Tick();
    transport->RespondNext(200, Envelope(200, R"({"hits": {"p1": {"object_type": "player", "object_id": "p1"}},
        "order": ["p1"], "extra_data": {"freeze_requests": 1}})"));
    ASSERT_TRUE(Settle([&] { return first.log.size() == 1; }));
    EXPECT_EQ(first.log, (std::vector<std::string>{"e.finished"}));
    // The exempt request got its answer, but that answer carried the freeze key too, so the server
    // is still frozen for the next step.
    EXPECT_TRUE(s.GetRequestsFrozen());
    Calls later;
    // A timeout of 0 would normally make this stored answer stale and lead to "o.cache". During a
    // freeze it counts as finished, and at once, since no tick follows.
    s.QueueRequest(GetPlayer(), "", later.Error("o"), later.Finished("o"), later.Cache("o"), 0, -1);
    EXPECT_EQ(later.log, (std::vector<std::string>{"o.finished"}));
}

TEST_F(ServerQueueTest, ProcessingPausesThirtySecondsThenResends) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    s.QueueRequest(GetPlayer(), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
    Tick();
    // A 202 means the server is still working on the request. The queue stops as a whole, and the
    // caller hears nothing yet.
    transport->RespondNext(202, "");
    ASSERT_TRUE(Settle([&] { return s.IsQueuePaused(); }));
    for (int i = 0; i < 5; ++i) Frame(5.f);  // 25 s: still paused, nothing sent
    EXPECT_TRUE(s.IsQueuePaused());
    EXPECT_EQ(transport->Started().size(), 1u);
    // Brings the total to 30.5 s, just past the pause of thirty.
    Frame(5.5f);
    EXPECT_FALSE(s.IsQueuePaused());
    // The end of the pause sends nothing by itself; the item goes out again on the next visit to
    // the queue, with the same URL.
    Tick();
    ASSERT_EQ(transport->Started().size(), 2u);
    EXPECT_EQ(transport->Started()[1]->Spec().url, transport->Started()[0]->Spec().url);
    transport->RespondNext(200, Envelope(200, PlayerHit("p1", 1)));
    ASSERT_TRUE(Settle([&] { return !calls.log.empty(); }));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"c.finished"}));
}

TEST_F(ServerQueueTest, MaintenanceLockAndUpgradePauseUntilRestart) {
    // Supplies the pop-up that the server asks for when an upgrade is required. The template is a
    // member so that its address stays valid and can be recognised by the presenter.
    struct Popup : Server::IDelegate {
        const Engine::Template* GetForceUpgradePopUp() override { return &tmpl; }
        Engine::Template tmpl{"Prefabs/Popups/ForceUpgrade", "ForceUpgrade", [](Engine::GameObject&) {}};
    };
    for (long status : {503L, 428L, 423L, 426L}) {
        StoreRegisteredPlayer();
        Popup delegate;
        int shown = 0;
        // Counts a call only if it brings the delegate's own template, so a wrong or null pointer
        // would leave the count at 0. The lambda refers to locals of this pass, so it has to be
        // removed before they go.
        Server::SetForceUpgradePresenter([&](const Engine::Template* t) { shown += t == &delegate.tmpl; });
        // Built by hand instead of through MakeServer because Initialise has to be given the
        // delegate.
        server = std::make_unique<Server>();
        server->Initialise(&delegate);
        Server& s = *server;
        Calls calls;
        s.QueueRequest(GetPlayer(), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
        Tick();
        transport->RespondNext(status, "");
        ASSERT_TRUE(Settle([&] { return s.IsQueuePaused(); })) << status;
        // Ten minutes, far beyond the 30 s pause after a 202, to show that these statuses set no
        // timer.
        for (int i = 0; i < 10; ++i) Frame(60.f);
        EXPECT_TRUE(s.IsQueuePaused()) << status;
        EXPECT_EQ(transport->Started().size(), 1u) << status;
        EXPECT_TRUE(calls.log.empty()) << status;
        EXPECT_EQ(shown, status == 426 ? 1 : 0);
        // 503 and 428 resend once the queue runs again; 423 and 426 leave the item in progress.
        s.UnPauseQueue();
        Tick();
        EXPECT_EQ(transport->Started().size(), status == 503 || status == 428 ? 2u : 1u) << status;
        Server::SetForceUpgradePresenter(nullptr);
        // The server was given a pointer to the delegate, which ends with this pass of the loop,
        // so the server must go first.
        server.reset();
        while (!transport->Pending().empty()) transport->Fail(0);
        // Throws away the answers still waiting, such as those of the requests just failed, so
        // that none is handled during the next status.
        HTTP::ResponseCallbackDispatcher::Queue().Drain([](const auto&) {});
        // The list is emptied because the next pass again expects exactly one started request.
        // Started() is meant for reading, hence the cast.
        const_cast<std::vector<std::shared_ptr<Engine::WebRequest>>&>(transport->Started()).clear();
    }
}

TEST_F(ServerQueueTest, RedirectsMoveLiveToUatToStaging) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    EXPECT_TRUE(s.IsCurrentEnvironmentLive());
    // The environment is kept in the preferences as a number, 3 for live and 1 for staging, so
    // that a later start can pick it up.
    EXPECT_EQ(Engine::Preferences::GetInt("currentServerEnviroment"), 3);
    Calls calls;
    s.QueueRequest(GetPlayer(), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
    Tick();
    transport->RespondNext(421, "");
    // The item is not lost with the redirect: it goes back to be sent again, and the next tick
    // sends it to the new address.
    ASSERT_TRUE(Settle([&] { return s.GetCurrentEnvironment() == ServerEnviromentID::UAT; }));
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    const std::string uatUrl = transport->Pending()[0]->Spec().url;
    EXPECT_EQ(uatUrl.rfind("http://uat.test/users/p1?", 0), 0u);
    // The request data now names the new URL and is signed again.
    JsonTable q = QueryOf(uatUrl);
    // The hash is worked out from the data in the new URL, so an old signature carried over would
    // fail here.
    EXPECT_EQ(q.GetString("request_data_hash"), ZDCore::Utils::Crypto::GetHMAC("secret", q.GetString("request_data")));
    transport->RespondNext(421, "");
    ASSERT_TRUE(Settle([&] { return s.GetCurrentEnvironment() == ServerEnviromentID::STAGING; }));
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    EXPECT_EQ(transport->Pending()[0]->Spec().url.rfind("http://uat.test/users/p1?", 0), 0u);  // staging uses UAT's URL
    EXPECT_EQ(Engine::Preferences::GetInt("currentServerEnviroment"), 1);
    EXPECT_FALSE(s.IsQueuePaused());
    // A later start keeps the environment.
    transport->Fail(0);
    server.reset();
    Server& again = MakeServer();
    EXPECT_EQ(again.GetCurrentEnvironment(), ServerEnviromentID::STAGING);
}

TEST_F(ServerQueueTest, NetworkLossRetriesTwiceThenFailsWithMaxRetries) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    s.QueueRequest(GetPlayer(), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
    Tick();
    // Two conditions, since the mode is kept by the server and the state by the item. Taking the
    // first entry is enough because one request is queued.
    auto repeat = [&] { return s.NetworkLoss() && s.GetRequestQueue().begin()->second->status == QueueStatus::REPEAT; };
    transport->Fail(0);
    ASSERT_TRUE(Settle(repeat));
    Tick();  // the wait in progress began before the loss: 0.5 s
    ASSERT_EQ(transport->Pending().size(), 1u);
    transport->Fail(0);
    ASSERT_TRUE(Settle(repeat));
    Tick();  // now in network-loss mode the tick waits 5 s
    EXPECT_EQ(transport->Pending().size(), 0u);
    // Together with the tick just before it, these 4.6 s pass the 5 s wait, and the third try goes
    // out.
    Frame(4.6f);
    ASSERT_EQ(transport->Pending().size(), 1u);
    EXPECT_TRUE(calls.log.empty());
    transport->Fail(0);
    ASSERT_TRUE(Settle([&] { return !calls.log.empty(); }));
    // The caller hears of the loss once, after the third failure; the two before it led to silent
    // retries.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"c.error:-101"}));
    EXPECT_EQ(calls.lastError.GetString("status"), "Max retries exceeded");
    EXPECT_EQ(transport->Started().size(), 3u);  // three tries in all
    // A later answer clears the network-loss mode.
    s.QueueRequest(GetPlayer("x"), "", nullptr, nullptr, nullptr, 0, -1);
    // The server is still in network-loss mode, so an ordinary tick would be too short for this
    // request to go out.
    Frame(5.1f);
    transport->RespondNext(200, Envelope(200, PlayerHit("x", 1)));
    ASSERT_TRUE(Settle([&] { return !s.NetworkLoss(); }));
}

TEST_F(ServerQueueTest, ResponseTimeoutReportsAndLateAnswerIsIgnored) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    // Here the last argument sets a limit of 2 s on the wait for an answer.
    s.QueueRequest(GetPlayer(), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, 2.f);
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    Frame(1.f);
    EXPECT_TRUE(calls.log.empty());
    // 1 s and 1.1 s make 2.1 s, just over the limit, so the error comes from the frame update
    // without any answer.
    Frame(1.1f);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"c.error:-100"}));
    EXPECT_EQ(calls.lastError.GetString("status"), "Max specified timeout reached");
    // The server time of 999 is there to be noticed: an answer that was still handled would move
    // the offset away from 0.
    transport->RespondNext(200, Envelope(200, PlayerHit("p1", 1), 999));
    Idle();
    EXPECT_EQ(calls.log.size(), 1u);
    EXPECT_EQ(s.GetUTCOffset(), 0);  // not even the clock was read from it
    EXPECT_FALSE(s.GetObjectFromCache("p1"));
}

TEST_F(ServerQueueTest, QueueMapClearsOnlyOnAnIdleTick) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    s.QueueRequest(GetPlayer("a"), "", calls.Error("a"), calls.Finished("a"), nullptr, 0, -1);
    s.QueueRequest(GetPlayer("b"), "", calls.Error("b"), calls.Finished("b"), nullptr, 0, -1);
    Tick();
    ASSERT_EQ(transport->Pending().size(), 2u);
    // Answers the first request by its index and leaves the second open, which gives the map one
    // finished and one busy item.
    transport->Respond(0, 200, Envelope(200, PlayerHit("a", 1)));
    ASSERT_TRUE(Settle([&] { return calls.log.size() == 1; }));
    Tick();  // b is still in progress: the finished a stays in the map
    EXPECT_EQ(s.GetRequestQueue().size(), 2u);
    transport->RespondNext(200, Envelope(200, PlayerHit("b", 1)));
    ASSERT_TRUE(Settle([&] { return calls.log.size() == 2; }));
    s.QueueRequest(GetPlayer("c"), "", calls.Error("c"), calls.Finished("c"), nullptr, 0, -1);
    Tick();  // c was sent during this visit: nothing cleared
    EXPECT_EQ(s.GetRequestQueue().size(), 3u);
    transport->RespondNext(200, Envelope(200, PlayerHit("c", 1)));
    ASSERT_TRUE(Settle([&] { return calls.log.size() == 3; }));
    // All three are finished and none is sent during this visit, so the map is emptied in one go.
    Tick();
    EXPECT_TRUE(s.GetRequestQueue().empty());
}

TEST_F(ServerQueueTest, CancellingGroupsAndKeys) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    std::string key = s.QueueRequest(GetPlayer(), "g1", calls.Error("a"), calls.Finished("a"), nullptr, 0, -1);
    s.QueueRequest(GetPlayer(), "g2", calls.Error("b"), calls.Finished("b"), nullptr, 0, -1);
    // Both callers share one item. Cancelling g1 takes away just the callbacks of that group, and
    // the call still goes out for g2.
    s.CancelGroupRequest("g1");
    Tick();
    transport->RespondNext(200, Envelope(200, PlayerHit("p1", 1)));
    ASSERT_TRUE(Settle([&] { return !calls.log.empty(); }));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"b.finished"}));
    Tick();

    // A trashable item left without callbacks is cancelled: its answer is dropped.
    Calls later;
    key = s.QueueRequest(GetPlayer("q"), "g3", later.Error("c"), later.Finished("c"), nullptr, 0, -1);
    // Without this mark an item that has lost its callbacks is still sent, as the last part shows.
    // With it, losing the last callback cancels the item, even when the call is already under way.
    s.MarkRequestAsTrashable(key, true);
    Tick();
    s.CancelGroupRequest("g3");
    EXPECT_EQ(s.GetRequestQueue().Find(key)->get()->status, QueueStatus::CANCELED);
    transport->RespondNext(200, Envelope(200, PlayerHit("q", 1)));
    Idle();
    EXPECT_TRUE(later.log.empty());
    // The dropped answer is not stored either, so a later request for q can't be served from it.
    EXPECT_FALSE(s.GetObjectFromCache("q"));

    Calls third;
    key = s.QueueRequest(GetPlayer("r"), "", third.Error("d"), third.Finished("d"), nullptr, 0, -1);
    // Works by key instead of by group: it removes the callbacks but leaves the item in the map.
    s.UnqueueRequest(key);
    EXPECT_TRUE(s.GetRequestQueue().Find(key)->get()->callbacks.empty());
    EXPECT_EQ(s.GetRequestQueue().Find(key)->get()->status, QueueStatus::NEW_REQUEST);  // not trashable: still sent
}

TEST_F(ServerQueueTest, ThrowingCallbacksDoNotStopTheOthers) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Calls calls;
    s.QueueRequest(GetPlayer(), "", nullptr, [](const ResponsePtr&) { throw std::runtime_error("boom"); }, nullptr, 0,
                   -1);
    // Joins the item of the request above, behind the callback that throws, so it runs only if the
    // exception is caught for each callback separately.
    s.QueueRequest(GetPlayer(), "", nullptr, calls.Finished("b"), nullptr, 0, -1);
    Tick();
    transport->RespondNext(200, Envelope(200, PlayerHit("p1", 1)));
    ASSERT_TRUE(Settle([&] { return !calls.log.empty(); }));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"b.finished"}));
}
