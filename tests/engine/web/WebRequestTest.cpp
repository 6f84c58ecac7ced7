// Web requests over the default libcurl transport (against a tiny loopback server) and the in-process
// transport.
#include <gtest/gtest.h>
#include <sys/epoll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/web/CompletionQueue.h"
#include "engine/web/CurlTransport.h"
#include "engine/web/InProcessTransport.h"
#include "tests/engine/web/MiniHttpServer.h"

using namespace Engine;

namespace {

// Waits (polling, as the main thread does per frame) until the request is done; false after 5 s.
bool WaitDone(const std::shared_ptr<WebRequest>& request) {
    for (int i = 0; i < 5000 && !request->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return request->IsDone();
}

std::optional<std::string> Echo(const BonkTest::MiniRequest& r) {
    if (r.path == "/missing") return BonkTest::MiniHttpServer::Response(404, "Not Found", "nope");
    if (r.path == "/hang") return std::nullopt;
    std::string type;
    if (size_t at = r.headers.find("Content-Type: "); at != std::string::npos)
        type = r.headers.substr(at + 14, r.headers.find("\r\n", at) - at - 14);
    return BonkTest::MiniHttpServer::Response(200, "OK", r.method + " " + r.path + " " + type + " " + r.body,
                                              "X-Test: yes\r\n");
}

}  // namespace

TEST(CurlTransport, ResultsStatusesBodiesAndHeaders) {
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    CompletionQueue<std::shared_ptr<WebRequest>> completed;

    auto get = WebRequest::Get(server.Url() + "/a?b=c");
    WebRequestSpec post;
    post.method = "PUT";
    post.url = server.Url() + "/put";
    post.body = R"({"x":1})";
    post.headers = {{"Content-Type", "application/json"}};
    auto put = WebRequest::Create(post);
    auto missing = WebRequest::Get(server.Url() + "/missing");
    for (auto& r : {get, put, missing}) r->Send(transport, [&](const auto& done) { completed.Push(done); });
    ASSERT_TRUE(WaitDone(get) && WaitDone(put) && WaitDone(missing));

    EXPECT_EQ(get->Response().result, WebResult::Success);
    EXPECT_EQ(get->Response().status, 200);
    EXPECT_EQ(get->Response().body, "GET /a?b=c  ");
    EXPECT_EQ(get->Response().error, "");
    EXPECT_FLOAT_EQ(get->DownloadProgress(), 1.f);
    bool sawHeader = false;
    for (const auto& [name, value] : get->Response().headers) sawHeader |= name == "X-Test" && value == "yes";
    EXPECT_TRUE(sawHeader);
    EXPECT_EQ(put->Response().body, R"(PUT /put application/json {"x":1})");

    EXPECT_EQ(missing->Response().result, WebResult::ProtocolError);
    EXPECT_EQ(missing->Response().status, 404);
    EXPECT_EQ(missing->Response().body, "nope");
    EXPECT_EQ(missing->Response().error, "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(missing->Response().failedBeforeStatus);

    int drained = completed.Drain([](const auto& r) { EXPECT_TRUE(r->IsDone()); });
    EXPECT_EQ(drained, 3);
    EXPECT_EQ(completed.Drain([](const auto&) {}), 0);
}

// Finished transfers hand their easy handles on: one request after another on one transport must each go
// out as itself, with nothing (method, body, headers, time-out) carried over from the one before.
TEST(CurlTransport, ReusedHandlesCarryNothingFromTheRequestBefore) {
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    struct Step {
        WebRequestSpec spec;
        const char* body;
    };
    auto spec = [&](const char* method, const char* path, const char* body, bool json) {
        WebRequestSpec s;
        s.method = method;
        s.url = server.Url() + path;
        s.body = body;
        if (json) s.headers = {{"Content-Type", "application/json"}};
        return s;
    };
    const Step steps[] = {
        {spec("PUT", "/one", R"({"a":1})", true), R"(PUT /one application/json {"a":1})"},
        {spec("GET", "/two", "", false), "GET /two  "},
        {spec("POST", "/three", "x=1", false), "POST /three application/x-www-form-urlencoded x=1"},
        {spec("GET", "/four", "", false), "GET /four  "},
    };
    for (const auto& step : steps) {
        auto request = WebRequest::Create(step.spec);
        request->Send(transport);
        ASSERT_TRUE(WaitDone(request)) << step.body;
        EXPECT_EQ(request->Response().result, WebResult::Success) << step.body;
        EXPECT_EQ(request->Response().body, step.body);
    }
}

// Once a connection to the server is open, later requests go out on it from the sender's thread. They must
// still complete on the network thread (never inside Send), keep their time-outs and aborts, and stay
// correct when several threads send at once while the network thread is busy.
TEST(CurlTransport, RequestsOnAnOpenConnection) {
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    const std::thread::id sender = std::this_thread::get_id();
    std::atomic<int> onSenderThread{0};
    auto send = [&](const std::shared_ptr<WebRequest>& request) {
        request->Send(transport, [&](const auto&) {
            if (std::this_thread::get_id() == sender) ++onSenderThread;
        });
    };
    for (int i = 0; i < 6; ++i) {
        auto request = WebRequest::Get(server.Url() + "/n" + std::to_string(i));
        send(request);
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(request->Response().body, "GET /n" + std::to_string(i) + "  ");
    }
    EXPECT_EQ(server.Accepted(), 1);  // one connection carried them all

    WebRequestSpec slow;
    slow.url = server.Url() + "/hang";
    slow.timeoutSeconds = 0.2f;
    auto timedOut = WebRequest::Create(slow);
    send(timedOut);
    ASSERT_TRUE(WaitDone(timedOut));
    EXPECT_EQ(timedOut->Response().result, WebResult::ConnectionError);
    EXPECT_NE(timedOut->Response().error.find("before any HTTP status"), std::string::npos);

    auto warm = WebRequest::Get(server.Url() + "/again");
    send(warm);
    ASSERT_TRUE(WaitDone(warm));
    auto aborted = WebRequest::Get(server.Url() + "/hang");
    send(aborted);
    aborted->Abort();
    ASSERT_TRUE(WaitDone(aborted));
    EXPECT_EQ(aborted->Response().error, "Request aborted");

    // Two senders at once, each request waited for in turn, so most find an open connection.
    std::vector<std::shared_ptr<WebRequest>> all[2];
    auto sendMany = [&](int who) {
        for (int i = 0; i < 25; ++i) {
            auto request = WebRequest::Get(server.Url() + "/t" + std::to_string(who) + "-" + std::to_string(i));
            request->Send(transport);
            all[who].push_back(request);
            WaitDone(request);
        }
    };
    std::thread other(sendMany, 1);
    sendMany(0);
    other.join();
    for (int who = 0; who < 2; ++who)
        for (int i = 0; i < 25; ++i) {
            ASSERT_TRUE(all[who][i]->IsDone());
            EXPECT_EQ(all[who][i]->Response().body, "GET /t" + std::to_string(who) + "-" + std::to_string(i) + "  ");
        }
    EXPECT_EQ(onSenderThread, 0);
}

TEST(CompletionQueue, WaitForItemsSleepsUntilAPushOrTheTimeOut) {
    CompletionQueue<int> queue;
    EXPECT_FALSE(queue.WaitForItems(std::chrono::milliseconds(5)));
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.Push(7);
    });
    EXPECT_TRUE(queue.WaitForItems(std::chrono::seconds(5)));
    pusher.join();
    int got = 0;
    EXPECT_EQ(queue.Drain([&](int v) { got = v; }), 1);
    EXPECT_EQ(got, 7);
}

// An announced value may come at once, within the announced wait, after it, or never; a push may also come
// unannounced. The waiter must see every value pushed (no lost wake-up), and a value announced but never
// pushed must end the wait empty-handed at its time-out.
TEST(CompletionQueue, WaitForItemsSeesEveryPushWhetherAnnouncedOrNot) {
    struct Case {
        bool announce;
        std::chrono::microseconds pushAfter;  // negative: never pushed
    };
    const Case cases[] = {{true, std::chrono::microseconds(0)},    {true, std::chrono::microseconds(50)},
                          {true, std::chrono::microseconds(2000)}, {false, std::chrono::microseconds(0)},
                          {false, std::chrono::microseconds(500)}, {true, std::chrono::microseconds(-1)}};
    CompletionQueue<int> queue;
    for (int round = 0; round < 20; ++round) {
        for (const Case& c : cases) {
            std::atomic<bool> waiting{false};
            std::thread producer([&] {
                while (!waiting.load()) std::this_thread::yield();
                if (c.announce) queue.Announce();
                if (c.pushAfter.count() < 0) return;
                std::this_thread::sleep_for(c.pushAfter);
                queue.Push(round);
            });
            waiting = true;
            const bool pushed = c.pushAfter.count() >= 0;
            const auto timeout = pushed ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(20);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(queue.WaitForItems(timeout), pushed)
                << "announce " << c.announce << ", push after " << c.pushAfter.count() << " us";
            if (!pushed) {
                EXPECT_GE(std::chrono::steady_clock::now() - start, timeout);
            }
            producer.join();
            EXPECT_EQ(queue.Drain([](int) {}), pushed ? 1 : 0);
        }
    }
}

// The transport tells a request its answer is arriving once, on its own thread, before completing it: on a
// new connection and on the kept-alive one the sender writes to itself.
TEST(CurlTransport, TellsEachRequestItsAnswerIsArrivingOnceBeforeItCompletes) {
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    const std::thread::id sender = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i) {
        std::atomic<int> hints{0};
        std::atomic<bool> hintedBeforeDone{false}, hintOnSender{false}, called{false};
        auto request = WebRequest::Get(server.Url() + "/r" + std::to_string(i));
        request->SetArrivingHint([&] {
            hintOnSender = std::this_thread::get_id() == sender;
            ++hints;
        });
        request->Send(transport, [&](const auto&) {
            hintedBeforeDone = hints.load() == 1;
            called = true;
        });
        ASSERT_TRUE(WaitDone(request));
        while (!called.load()) std::this_thread::yield();  // the callback runs just after IsDone turns true
        EXPECT_EQ(request->Response().body, "GET /r" + std::to_string(i) + "  ");
        EXPECT_EQ(hints.load(), 1) << "request " << i;
        EXPECT_TRUE(hintedBeforeDone.load()) << "request " << i;
        EXPECT_FALSE(hintOnSender.load()) << "request " << i;
    }
}

// The arrival descriptor stays quiet while the server has not answered (also while a new connection is set
// up), turns readable when the answer reaches the connection, and says so at most once per answer
// (edge-triggered), on new and kept-alive connections. It is a hint: when the network thread has read the
// answer before anyone looks, epoll has nothing left to report, so only most answers need be seen.
TEST(CurlTransport, ArrivalDescriptorTurnsReadableWhenAnAnswerReachesAConnection) {
    std::atomic<bool> release{false};
    BonkTest::MiniHttpServer server([&](const BonkTest::MiniRequest& r) -> std::optional<std::string> {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return BonkTest::MiniHttpServer::Response(200, "OK", r.path);
    });
    auto transport = std::make_shared<CurlTransport>();
    const int fd = transport->ArrivalFd();
    ASSERT_GE(fd, 0);
    auto take = [fd](int waitMs) {
        epoll_event events[4];
        int n = ::epoll_wait(fd, events, 4, waitMs);
        while (n > 0 && ::epoll_wait(fd, events, 4, 0) > 0) {
        }
        return n > 0;
    };
    constexpr int REQUESTS = 8;
    int seen = 0;
    for (int i = 0; i < REQUESTS; ++i) {
        release = false;
        auto request = WebRequest::Get(server.Url() + "/a" + std::to_string(i));
        request->Send(transport);
        EXPECT_FALSE(take(20)) << "request " << i << ": nothing arrived yet";
        release = true;
        seen += take(2000) ? 1 : 0;
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(request->Response().body, "/a" + std::to_string(i));
        EXPECT_FALSE(take(0)) << "request " << i << ": one answer, one report at most";
    }
    EXPECT_GE(seen, REQUESTS / 2);
    EXPECT_EQ(server.Accepted(), 1);
}

// A queue watching the transport's arrivals still hands over every answer, the sleeper waking on the
// arrival or on the push, whichever it sees.
TEST(CompletionQueue, WatchingATransportsArrivalsLosesNoAnswer) {
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    CompletionQueue<std::shared_ptr<WebRequest>> completed;
    completed.WatchArrivals(transport);
    for (int i = 0; i < 40; ++i) {
        auto request = WebRequest::Get(server.Url() + "/w" + std::to_string(i));
        if (i % 2) request->SetArrivingHint([&] { completed.Announce(); });
        request->Send(transport, [&](const auto& done) { completed.Push(done); });
        ASSERT_TRUE(completed.WaitForItems(std::chrono::seconds(5))) << "request " << i;
        std::string body;
        EXPECT_EQ(completed.Drain([&](const auto& done) { body = done->Response().body; }), 1);
        EXPECT_EQ(body, "GET /w" + std::to_string(i) + "  ");
    }
    transport.reset();  // a transport gone: the queue watches nothing, and still wakes on a push
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        completed.Push(WebRequest::Get("http://unused.test/"));
    });
    EXPECT_TRUE(completed.WaitForItems(std::chrono::seconds(5)));
    pusher.join();
}

TEST(CurlTransport, FailuresBeforeAnyStatusTimeoutsAbortsAndOtherSchemes) {
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    // A port nobody listens on: take a free one and close it.
    std::string refusedUrl;
    {
        BonkTest::MiniHttpServer closed([](const auto&) { return std::nullopt; });
        refusedUrl = closed.Url() + "/x";
    }
    auto refused = WebRequest::Get(refusedUrl);
    WebRequestSpec slow;
    slow.url = server.Url() + "/hang";
    slow.timeoutSeconds = 0.2f;
    auto timedOut = WebRequest::Create(slow);
    auto file = WebRequest::Get("file:///etc/hostname");
    for (auto& r : {refused, timedOut, file}) r->Send(transport);
    ASSERT_TRUE(WaitDone(refused) && WaitDone(timedOut) && WaitDone(file));
    for (auto& r : {refused, timedOut, file}) {
        EXPECT_EQ(r->Response().result, WebResult::ConnectionError) << r->Spec().url;
        EXPECT_TRUE(r->Response().failedBeforeStatus) << r->Spec().url;
        EXPECT_EQ(r->Response().status, 0);
        EXPECT_NE(r->Response().error.find("before any HTTP status"), std::string::npos) << r->Response().error;
    }
    EXPECT_TRUE(file->Response().body.empty());

    BonkTest::MiniHttpServer hanging([](const auto&) { return std::nullopt; });
    auto aborted = WebRequest::Get(hanging.Url() + "/hang");
    aborted->Send(transport);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    aborted->Abort();
    ASSERT_TRUE(WaitDone(aborted));
    EXPECT_EQ(aborted->Response().error, "Request aborted");
    EXPECT_TRUE(aborted->Response().failedBeforeStatus);
}

TEST(CurlTransport, HttpsIsVerified) {
    // A TLS handshake against a plain HTTP port, and an unreadable CA file, both fail before any status.
    BonkTest::MiniHttpServer server(Echo);
    auto transport = std::make_shared<CurlTransport>();
    std::string https = "https" + server.Url().substr(4) + "/a";
    auto plain = WebRequest::Get(https, 2.f);
    WebRequestSpec badCa;
    badCa.url = https;
    badCa.caFile = "/nonexistent/ca.pem";
    auto missingCa = WebRequest::Create(badCa);
    plain->Send(transport);
    missingCa->Send(transport);
    ASSERT_TRUE(WaitDone(plain) && WaitDone(missingCa));
    EXPECT_EQ(plain->Response().result, WebResult::ConnectionError);
    EXPECT_EQ(missingCa->Response().result, WebResult::ConnectionError);
    EXPECT_TRUE(missingCa->Response().failedBeforeStatus);
}

TEST(InProcessTransport, PendingUntilAnsweredHandlerAndAbort) {
    auto transport = std::make_shared<InProcessTransport>();
    int callbacks = 0;
    auto a = WebRequest::Get("http://x/a");
    auto b = WebRequest::Get("http://x/b");
    a->Send(transport, [&](const auto&) { ++callbacks; });
    b->Send(transport, [&](const auto&) { ++callbacks; });
    EXPECT_EQ(transport->Pending().size(), 2u);
    EXPECT_FALSE(a->IsDone());
    EXPECT_TRUE(transport->Respond(1, 503, "down"));
    EXPECT_EQ(b->Response().result, WebResult::ProtocolError);
    EXPECT_EQ(b->Response().error, "HTTP/1.1 503 Service Unavailable");
    a->Abort();
    EXPECT_EQ(a->Response().error, "Request aborted");
    EXPECT_EQ(callbacks, 2);
    a->Send(transport);  // a second send is ignored
    EXPECT_EQ(transport->Started().size(), 2u);

    transport->SetHandler([](const WebRequestSpec& spec) -> std::optional<WebResponse> {
        if (spec.url.find("auto") == std::string::npos) return std::nullopt;
        return InProcessTransport::MakeResponse(200, "ok");
    });
    auto c = WebRequest::Get("http://x/auto");
    c->Send(transport);
    EXPECT_TRUE(c->IsDone());
    EXPECT_EQ(c->Response().body, "ok");
    auto d = WebRequest::Get("http://x/manual");
    d->Send(transport);
    EXPECT_TRUE(transport->Fail(0, "no route"));
    EXPECT_TRUE(d->Response().failedBeforeStatus);
    EXPECT_EQ(d->Response().error, "no route");
}

// Media downloads keep to their cap whether the answer announces its length or is sent in chunks, on the
// libcurl transport and on the in-process one; an answer at the cap arrives whole.
TEST(WebRequestMediaCap, AnswersOverTheCapAreRefusedWholeAnswersAtTheCapArrive) {
    constexpr uint64_t CAP = 100;
    BonkTest::MiniHttpServer server([](const BonkTest::MiniRequest& r) -> std::optional<std::string> {
        if (r.path == "/at-cap") return BonkTest::MiniHttpServer::Response(200, "OK", std::string(CAP, 'a'));
        if (r.path == "/announced") return BonkTest::MiniHttpServer::Response(200, "OK", std::string(CAP + 1, 'b'));
        std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 3; ++i) chunked += "40\r\n" + std::string(64, 'c') + "\r\n";
        return chunked + "0\r\n\r\n";
    });
    auto transport = std::make_shared<CurlTransport>();
    struct Case {
        const char* path;
        bool refused;
    };
    for (const Case& c : {Case{"/at-cap", false}, Case{"/announced", true}, Case{"/chunked", true}}) {
        SCOPED_TRACE(c.path);
        auto request = WebRequest::GetMedia(server.Url() + c.path, CAP);
        request->Send(transport);
        ASSERT_TRUE(WaitDone(request));
        const WebResponse& answer = request->Response();
        EXPECT_EQ(answer.result, c.refused ? WebResult::ConnectionError : WebResult::Success);
        EXPECT_EQ(answer.body.size(), c.refused ? 0u : CAP);
        EXPECT_EQ(answer.error, c.refused ? WebRequest::TooLargeError(CAP) : "");
    }

    auto inProcess = std::make_shared<InProcessTransport>();
    auto over = WebRequest::GetMedia("http://x/video.mp4", CAP);
    over->Send(inProcess);
    ASSERT_TRUE(inProcess->Respond(0, 200, std::string(CAP + 1, 'v')));
    EXPECT_EQ(over->Response().result, WebResult::ConnectionError);
    EXPECT_TRUE(over->Response().body.empty());
    EXPECT_EQ(over->Response().error, "Response larger than the cap of 100 bytes");
    // Without a cap (every other request) nothing changes.
    auto plain = WebRequest::Get("http://x/big");
    plain->Send(inProcess);
    ASSERT_TRUE(inProcess->Respond(0, 200, std::string(CAP + 1, 'v')));
    EXPECT_EQ(plain->Response().body.size(), CAP + 1);
}
