// The HTTP front against abusive and unusual clients, on raw sockets: every bound answered early with its status
// and a closed connection, and the server's memory bounded meanwhile; other clients served during slow and
// idle floods; pipelining; shutdown with a deadline; the operations routes and the request log.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <algorithm>
#include <thread>
#include <vector>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The server's resident memory, KiB.
long RssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Lets this test process hold a thousand sockets.
void RaiseDescriptorLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

// One answer read off a raw connection.
struct RawAnswer {
    int status = 0;  // 0: none arrived
    std::string head;
    std::string body;
};

// A plain TCP connection to the server that sends exactly the bytes it is given.
class RawConnection {
public:
    explicit RawConnection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        int yes = 1;
        if (m_fd >= 0) ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    ~RawConnection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_fd >= 0; }
    /// True when answer bytes (or the end of the stream) are waiting.
    bool Readable() const {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    /// False once the server has closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    /// The next whole answer (status line, headers, Content-Length body), waiting up to `timeout`.
    RawAnswer Read(milliseconds timeout = milliseconds(5000)) {
        const auto until = Clock::now() + timeout;
        RawAnswer answer;
        for (;;) {
            const std::size_t end = m_pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::string head = m_pending.substr(0, end + 4);
                std::size_t length = 0;
                const std::size_t at = Lower(head).find("\r\ncontent-length:");
                if (at != std::string::npos) length = std::stoul(head.substr(at + 17));
                if (m_pending.size() >= end + 4 + length) {
                    answer.head = head;
                    answer.body = m_pending.substr(end + 4, length);
                    answer.status = std::stoi(head.substr(9, 3));
                    m_pending.erase(0, end + 4 + length);
                    return answer;
                }
            }
            if (!Fill(until)) return answer;
        }
    }

    /// True when the server closes the connection (end of stream or reset) within `timeout`; answer bytes that
    /// arrive meanwhile are dropped.
    bool ClosedWithin(milliseconds timeout) {
        const auto until = Clock::now() + timeout;
        while (Fill(until)) m_pending.clear();
        return m_closed;
    }

private:
    static std::string Lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // Reads what arrives before `until`; false on timeout or once the connection is closed.
    bool Fill(Clock::time_point until) {
        if (m_closed || m_fd < 0) return false;
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_pending.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    bool m_closed = false;
    std::string m_pending;
};

std::string SimpleGet(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: t\r\n\r\n"; }

// The limits are small here so that every abuse is quick to commit.
class HttpFrontTest : public BackendTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--header-timeout", "1s", "--body-timeout", "1s", "--shutdown-timeout", "1500ms"};
    }
    /// Restarts the server with the suite's flags and `more`.
    void Restart(std::vector<std::string> more) {
        ASSERT_EQ(server.Stop(), 0);
        std::vector<std::string> args = ExtraArgs();
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_TRUE(server.Start(args)) << server.LastLog();
    }
    void SetUp() override {
        RaiseDescriptorLimit();
        BackendTest::SetUp();
    }
    /// A signed request's payload as JSON text (the game's wire format).
    std::string SignedBody(const NimboTestClient& client, const Call& call) const {
        return NimboTestClient::Encode(JsonValue(client.Payload(call)));
    }
    /// A well-formed request on a fresh connection gets an answer: the server still serves others.
    void ExpectServed(const NimboTestClient& client) const {
        const auto start = Clock::now();
        EXPECT_EQ(client.GetSelf().code, 200);
        EXPECT_LT(Clock::now() - start, milliseconds(2000));
    }
};

// An analytics upload of about `bytes` bytes, signed.
Call BigUpload(std::size_t bytes) {
    Call upload;
    upload.method = "POST";
    upload.endpoint = "analytics_events";
    JsonList events;
    for (std::size_t size = 0; size < bytes; size += 120) {
        events.push_back(JsonValue(JsonTable{{"event_type", JsonValue("level_complete")},
                                             {"parameters", JsonValue(JsonTable{{"money", JsonValue(1000)}})},
                                             {"device_time_ms", JsonValue(int64_t{1700000000000} + static_cast<int64_t>(size))}}));
    }
    upload.args = JsonTable{{"events", JsonValue(std::move(events))}};
    return upload;
}

TEST_F(HttpFrontTest, EveryBoundIsAnsweredEarlyWithItsStatusAndAClosedConnection) {
    NimboTestClient client = Registered();
    const std::string signedBig = SignedBody(client, BigUpload(3 << 20));  // 3 MiB, past the 1 MiB bound
    const std::string analyticsHead = "POST /analytics_events?auth_player_id=" + client.playerId +
                                      " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n";

    // Each abuse sends its bytes piece by piece (`Step` is called until it returns false or the server closes)
    // and never reaches the end it announces.
    struct Abuse {
        const char* name;
        int status;
        std::function<bool(RawConnection&, int step)> step;
    };
    const std::vector<Abuse> abuses = {
        {"chunked body past the bound (a signed upload)", 413,
         [&](RawConnection& c, int step) {
             if (step == 0) return c.Send(analyticsHead + "Transfer-Encoding: chunked\r\n\r\n");
             const std::size_t at = static_cast<std::size_t>(step - 1) * 65536;
             if (at >= signedBig.size()) return c.Send("0\r\n\r\n") && false;
             const std::string piece = signedBig.substr(at, 65536);
             char size[16];
             std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
             return c.Send(size + piece + "\r\n");
         }},
        {"chunked body of 300 MB", 413,
         [&](RawConnection& c, int step) {
             if (step == 0) return c.Send(analyticsHead + "Transfer-Encoding: chunked\r\n\r\n");
             static const std::string piece = "10000\r\n" + std::string(65536, 'x') + "\r\n";
             return step < 4800 && c.Send(piece);
         }},
        {"announced length past the bound", 413,
         [&](RawConnection& c, int step) {
             return step == 0 && c.Send(analyticsHead + "Content-Length: 3145728\r\n\r\n");
         }},
        {"100,000 header lines", 431,
         [&](RawConnection& c, int step) {
             if (step == 0) return c.Send("GET /games-settings HTTP/1.1\r\nHost: t\r\n");
             std::string lines;
             for (int i = 0; i < 1000; ++i) lines += "X-Pad-" + std::to_string(i) + ": abcdefgh\r\n";
             return step <= 100 && c.Send(lines);
         }},
        {"too many small header fields", 431,
         [&](RawConnection& c, int step) {
             std::string request = "GET /healthz HTTP/1.1\r\nHost: t\r\n";
             for (int i = 0; i < 300; ++i) request += "a" + std::to_string(i) + ": b\r\n";
             return step == 0 && c.Send(request + "\r\n");
         }},
        {"request line of 1 MB", 414,
         [&](RawConnection& c, int step) {
             if (step == 0) return c.Send("GET /games-settings?request_data=");
             return step <= 16 && c.Send(std::string(65536, 'a'));
         }},
        {"header never finished (slowloris)", 408,
         [&](RawConnection& c, int step) {
             if (step == 0) return c.Send("GET /healthz HTTP/1.1\r\nHost: t\r\n");
             std::this_thread::sleep_for(milliseconds(300));
             return step < 20 && c.Send("X-Slow: 1\r\n");
         }},
        {"body that stops coming", 408,
         [&](RawConnection& c, int step) {
             return step == 0 && c.Send(analyticsHead + "Content-Length: 100\r\n\r\n{\"install_id\": ");
         }},
        {"malformed request line", 400,
         [&](RawConnection& c, int step) { return step == 0 && c.Send("GET\x01 / HTTP/1.1\r\n\r\n"); }},
        {"bad chunk size", 400,
         [&](RawConnection& c, int step) {
             return step == 0 && c.Send(analyticsHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n");
         }},
    };

    const long baseline = RssKiB(server.Pid());
    ASSERT_GT(baseline, 0);
    // Bound on the server's growth through all of the abuses above (about 3.5 MiB measured, from 11 MiB);
    // the 300 MB body alone, kept, would be 300 MB.
    constexpr long RSS_GROWTH_BOUND_KIB = 16 * 1024;
    for (const Abuse& abuse : abuses) {
        SCOPED_TRACE(abuse.name);
        const auto start = Clock::now();
        RawConnection c(server.Port());
        ASSERT_TRUE(c.Connected());
        for (int step = 0; !c.Readable() && abuse.step(c, step); ++step) {
        }
        const RawAnswer answer = c.Read(milliseconds(3000));
        EXPECT_EQ(answer.status, abuse.status) << answer.head;
        EXPECT_EQ(NimboTestClient::Parse(answer.body)["status"].GetInt64(), abuse.status) << answer.body;
        EXPECT_NE(answer.head.find("Connection: close"), std::string::npos) << answer.head;
        EXPECT_TRUE(c.ClosedWithin(milliseconds(3000)));
        EXPECT_LT(Clock::now() - start, milliseconds(4000));
        EXPECT_LT(RssKiB(server.Pid()) - baseline, RSS_GROWTH_BOUND_KIB);
    }
    ExpectServed(client);
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(-1), 0) << "no part of a refused upload is stored";
}

TEST_F(HttpFrontTest, PastTheConnectionBoundTheNextConnectionGets503) {
    Restart({"--max-connections", "20"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(held.back()->Send(SimpleGet("/healthz")));
        ASSERT_EQ(held.back()->Read().status, 200) << i;
    }
    RawConnection over(server.Port());
    const RawAnswer refused = over.Read();
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(over.ClosedWithin(milliseconds(2000)));

    held.pop_back();  // one leaves: a newcomer is served again
    std::this_thread::sleep_for(milliseconds(100));
    RawConnection next(server.Port());
    ASSERT_TRUE(next.Send(SimpleGet("/healthz")));
    EXPECT_EQ(next.Read().status, 200);
}

TEST_F(HttpFrontTest, OtherClientsAreServedDuringSlowlorisAndAThousandIdleConnections) {
    NimboTestClient client = Registered();
    const long baseline = RssKiB(server.Pid());

    // 150 slow clients, each sending a header line every 300 ms (the header deadline here is 1 s).
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 150; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(slow.back()->Send("GET /healthz HTTP/1.1\r\nHost: t\r\n"));
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->Send("X-Slow: 1\r\n");
        ExpectServed(client);
        std::this_thread::sleep_for(milliseconds(300));
    }
    slow.clear();

    // A thousand keep-alive connections that have made one request each and then stay idle.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(idle.back()->Send(SimpleGet("/healthz"))) << i;
    }
    for (auto& c : idle) ASSERT_EQ(c->Read().status, 200);
    ExpectServed(client);
    ExpectServed(Registered());
    // Bound on the growth for 1,000 open connections: 16 KiB each (about 9 KiB measured); under
    // AddressSanitizer every allocation carries redzones and freed memory waits in quarantine, so the same
    // connections cost about three times as much there.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long PER_CONNECTION_KIB = 48;
#else
    constexpr long PER_CONNECTION_KIB = 16;
#endif
    EXPECT_LT(RssKiB(server.Pid()) - baseline, PER_CONNECTION_KIB * 1000);
    EXPECT_EQ(idle.front()->Send(SimpleGet("/healthz")) ? idle.front()->Read().status : 0, 200)
        << "an idle connection is still served";
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrder) {
    NimboTestClient newcomer = NewClient();
    Call registration;
    registration.method = "POST";
    registration.endpoint = "users";
    const std::string body = SignedBody(newcomer, registration);
    // A registration (answered on the handler pool) between two reads (answered on the loop), in one send.
    RawConnection c(server.Port());
    ASSERT_TRUE(c.Send(SimpleGet("/healthz") + "POST /users HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
                       SimpleGet("/no-such-endpoint")));
    const RawAnswer first = c.Read();
    const RawAnswer second = c.Read();
    const RawAnswer third = c.Read();
    EXPECT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("alive"), std::string::npos);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(NimboTestClient::Decode({200, second.body, 0}).code, 201) << second.body;
    EXPECT_EQ(third.status, 404);
    EXPECT_EQ(Stats()["players"].GetInt64(), 1);
}

TEST_F(HttpFrontTest, StopSignalFinishesRequestsInFlightAndExitsWithinTheDeadline) {
    Restart({"--header-timeout", "10s"});  // the slow client below could hold on past the deadline
    NimboTestClient client = Registered();
    ASSERT_TRUE(ArmFault(R"({"endpoint": "users", "delay_ms": 400})"));
    RawConnection idle(server.Port());
    ASSERT_TRUE(idle.Send(SimpleGet("/healthz")));
    ASSERT_EQ(idle.Read().status, 200);
    RawConnection slow(server.Port());  // a header that will never end
    ASSERT_TRUE(slow.Send("GET /healthz HTTP/1.1\r\nHost: t\r\n"));

    Answer inFlight;
    std::thread request([&] { inFlight = client.GetSelf(); });
    std::this_thread::sleep_for(milliseconds(150));
    const auto start = Clock::now();
    ::kill(server.Pid(), SIGTERM);
    EXPECT_TRUE(idle.ClosedWithin(milliseconds(500))) << "an idle connection is closed at once";
    request.join();
    EXPECT_EQ(inFlight.code, 200) << "the request in flight is answered";
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    const auto took = Clock::now() - start;
    EXPECT_LT(took, milliseconds(1500 + 1000)) << "the deadline is 1.5 s";
    EXPECT_GE(took, milliseconds(1000)) << "the slow client had until the deadline";
    EXPECT_TRUE(slow.ClosedWithin(milliseconds(100)));
}

TEST_F(HttpFrontTest, HealthReadinessMetricsAndOneLogLinePerRequest) {
    ASSERT_EQ(server.Stop(), 0);
    std::remove((server.DataDir() + "/server.log").c_str());  // the log of this run only
    ASSERT_TRUE(server.Start({"--log-format", "json"})) << server.LastLog();
    NimboTestClient client = Registered();
    ASSERT_EQ(client.GetSelf().code, 200);
    EXPECT_EQ(client.Do(UpdateCall(client.playerId, JsonTable{{"country", JsonValue(std::string(2000, 'A'))}})).message,
              "\"country\" is longer than 1024 bytes");

    const HttpResult health = NimboTestClient::Raw("GET", server.BaseUrl() + "healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(NimboTestClient::Parse(health.body)["status"].GetString(), "alive");
    const HttpResult ready = NimboTestClient::Raw("GET", server.BaseUrl() + "readyz");
    EXPECT_EQ(ready.status, 200);
    EXPECT_EQ(NimboTestClient::Parse(ready.body)["status"].GetString(), "ready");

    // An answer is counted once its last byte was handed to the socket, which can be just after the client
    // read it: ask again for a moment until the counts caught up.
    const std::vector<std::string> expected = {
        "nimbo_http_requests_total{endpoint=\"users\",method=\"POST\",status=\"200\"} 1\n",
        "nimbo_http_requests_total{endpoint=\"users\",method=\"GET\",status=\"200\"} 1\n",
        "nimbo_http_requests_total{endpoint=\"users\",method=\"PUT\",status=\"400\"} 1\n",
        "nimbo_http_request_duration_seconds_count{endpoint=\"users\"} 3\n",
        "nimbo_http_connections_open ", "nimbo_registered_players 1\n",
        "nimbo_writer_queue_depth 0\n", "nimbo_wal_bytes "};
    HttpResult metrics;
    for (int attempt = 0; attempt < 40; ++attempt) {
        metrics = NimboTestClient::Raw("GET", server.BaseUrl() + "metrics");
        ASSERT_EQ(metrics.status, 200);
        bool all = true;
        for (const auto& line : expected) all = all && metrics.body.find(line) != std::string::npos;
        if (all) break;
        std::this_thread::sleep_for(milliseconds(50));
    }
    for (const auto& line : expected) EXPECT_NE(metrics.body.find(line), std::string::npos) << line << metrics.body;

    ASSERT_EQ(server.Stop(), 0);  // the log is complete once the server has stopped
    std::stringstream log(server.LastLog());
    std::string line;
    std::vector<JsonTable> requests;
    while (std::getline(log, line)) {
        const JsonValue entry = NimboTestClient::Parse(line);
        ASSERT_TRUE(entry.IsTable()) << line;
        if (entry.AsTable().Contains("request_id")) requests.push_back(entry.AsTable());
        EXPECT_EQ(line.find(client.creationKey), std::string::npos) << "never the key";
        EXPECT_EQ(line.find("request_data"), std::string::npos) << "never the query or the body";
    }
    ASSERT_GE(requests.size(), 6u) << server.LastLog();
    // Lines are written as answers finish, which on a loaded machine need not be the order they were sent.
    const auto found = std::find_if(requests.begin(), requests.end(), [&](const JsonTable& r) {
        return r.GetString("method") == "GET" && r.GetString("path") == "/users/" + client.playerId;
    });
    ASSERT_NE(found, requests.end()) << server.LastLog();
    const JsonTable& read = *found;
    EXPECT_EQ(read.GetInt64("status"), 200);
    EXPECT_EQ(read.GetString("player_id"), client.playerId);
    EXPECT_GT(read.GetInt64("bytes"), 0);
    EXPECT_TRUE(read.Contains("duration_ms"));
    EXPECT_FALSE(read.GetString("time").empty());
    EXPECT_NE(read.GetString("request_id"), (found == requests.begin() ? requests[1] : requests[0]).GetString("request_id"));
}

TEST_F(HttpFrontTest, RegistrationsAreRateLimitedPerAddress) {
    Restart({"--register-rate", "1", "--register-burst", "3"});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(NewClient().Register()) << i;
    NimboTestClient fourth = NewClient();
    Call registration;
    registration.method = "POST";
    registration.endpoint = "users";
    const Answer refused = fourth.Do(registration);
    EXPECT_EQ(refused.httpStatus, 429);
    EXPECT_EQ(refused.code, 429);
    EXPECT_EQ(Stats()["players"].GetInt64(), 3);

    // Behind a trusted load balancer, the address it names is the client; from anyone else the header is
    // the client's own say and changes nothing.
    const std::string body = SignedBody(fourth, registration);
    auto registerVia = [&](const std::string& forwardedFor) {
        return NimboTestClient::Decode(NimboTestClient::Raw("POST", server.BaseUrl() + "users", body,
                                                            {"Content-Type: application/json",
                                                             "X-Forwarded-For: " + forwardedFor}))
            .httpStatus;
    };
    EXPECT_EQ(registerVia("10.0.0.1"), 429) << "127.0.0.1 is not a trusted proxy here";
    Restart({"--register-rate", "1", "--register-burst", "1", "--trusted-proxy", "127.0.0.1"});
    EXPECT_EQ(registerVia("10.0.0.1"), 200);
    EXPECT_EQ(registerVia("192.0.2.9, 10.0.0.1"), 429) << "the last address counts";
    EXPECT_EQ(registerVia("10.0.0.2"), 200);
}

}  // namespace
}  // namespace NimboTest
