// The HTTP front. Sections: request views (URL decoding), answers on the wire, the connection (deadline and
// shutdown hooks), the session coroutine, accepting, and the server's lifecycle.
//
// The loop is one io_context per thread (no locks between threads on the hot path); each accepted connection
// joins the next loop in turn and stays on it, so its reads, writes, deadline and the shutdown's requests
// never run at the same time. Requests are read and answered one after the other, which is what keeps
// pipelined answers in order; the bytes of the next pipelined request wait in the connection's buffer.
#include "backend/HttpServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

#include "backend/AccessLog.h"
#include "backend/Envelope.h"
#include "backend/Metrics.h"

namespace Nimbo {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

constexpr int LISTEN_BACKLOG = 1024;
constexpr std::size_t READ_CHUNK = 4096;            // first read of an idle connection
constexpr std::size_t FILE_CHUNK = 64 * 1024;       // media files are sent in pieces of this size
constexpr auto CLOSING_WRITE_TIMEOUT = std::chrono::seconds(1);  // for the answer before a forced close
constexpr auto LINGER_TIME = std::chrono::seconds(1);           // reading what a refused client still sends
constexpr std::size_t LINGER_BYTES = 1 << 20;                   // ... and at most this much of it
constexpr auto ACCEPT_RETRY = std::chrono::milliseconds(50);     // after a failed accept (descriptors used up)
constexpr int RESERVED_DESCRIPTORS = 64;            // kept free of connections: database, logs, media files

// ---- request views

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the percent-decoded text to `out` ("+" is a space in a query) and returns a view of what it added.
// `out` has room reserved for the whole target, so earlier views stay valid.
std::string_view Decode(std::string_view text, bool query, std::string& out) {
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && query) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return std::string_view(out).substr(start);
}

// The request as the handler sees it, with the decoded texts it points into.
struct RequestView {
    HttpRequest request;
    std::string decoded;  // decoded path and query pieces
    std::string remote;

    void Fill(const http::request<http::string_body>& in, const std::string& peer, const std::vector<std::string>& proxies) {
        const std::string_view target(in.target().data(), in.target().size());
        decoded.reserve(target.size() + 1);
        const std::size_t q = target.find('?');
        request.method = std::string_view(in.method_string().data(), in.method_string().size());
        request.path = Decode(target.substr(0, q), false, decoded);
        if (q != std::string_view::npos) {
            std::string_view rest = target.substr(q + 1);
            while (!rest.empty()) {
                const std::size_t amp = rest.find('&');
                const std::string_view pair = rest.substr(0, amp);
                if (!pair.empty()) {
                    const std::size_t eq = pair.find('=');
                    const std::string_view key = Decode(pair.substr(0, eq), true, decoded);
                    const std::string_view value =
                        eq == std::string_view::npos ? std::string_view() : Decode(pair.substr(eq + 1), true, decoded);
                    request.query.emplace_back(key, value);
                }
                if (amp == std::string_view::npos) break;
                rest.remove_prefix(amp + 1);
            }
        }
        for (const auto& field : in) {
            request.headers.emplace_back(std::string_view(field.name_string().data(), field.name_string().size()),
                                         std::string_view(field.value().data(), field.value().size()));
        }
        request.body = in.body();
        remote = peer;
        for (const std::string& proxy : proxies) {
            if (proxy != peer) continue;
            // The last entry is the one our proxy added; earlier ones are the client's own say.
            if (const std::string_view* forwarded = request.Header("X-Forwarded-For")) {
                std::string_view last = forwarded->substr(forwarded->rfind(',') + 1);
                while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
                while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
                if (!last.empty()) remote = std::string(last);
            }
            break;
        }
        request.remoteAddr = remote;
    }
};

// ---- answers on the wire

std::string_view ReasonPhrase(int status) {
    const auto reason = http::obsolete_reason(static_cast<http::status>(status));
    return std::string_view(reason.data(), reason.size());
}

// "Date: Thu, 25 Dec 2026 07:30:00 GMT", remembered per thread for the current second.
std::string_view DateHeader() {
    thread_local std::time_t cachedSecond = -1;
    thread_local char text[64];
    const std::time_t now = std::time(nullptr);
    if (now != cachedSecond) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(text, sizeof text, "Date: %a, %d %b %Y %H:%M:%S GMT\r\n", &tm);
        cachedSecond = now;
    }
    return text;
}

// Status line and headers of an answer with `length` body bytes.
std::string Head(int status, std::string_view contentType, std::size_t length, bool keepAlive, bool http10,
                 std::string_view requestId) {
    std::string head;
    head.reserve(192);
    head += "HTTP/1.1 ";
    head += std::to_string(status);
    head += ' ';
    head += ReasonPhrase(status);
    head += "\r\nServer: nimbo-server\r\n";
    head += DateHeader();
    if (!contentType.empty()) {
        head += "Content-Type: ";
        head += contentType;
        head += "\r\n";
    }
    head += "Content-Length: ";
    head += std::to_string(length);
    if (!requestId.empty()) {
        head += "\r\nX-Request-Id: ";
        head += requestId;
    }
    if (!keepAlive) head += "\r\nConnection: close";
    else if (http10) head += "\r\nConnection: keep-alive";
    head += "\r\n\r\n";
    return head;
}

// A short id unique within this run: a random prefix drawn at start and a counter.
std::string NextRequestId() {
    static const uint32_t prefix = std::random_device{}();
    static std::atomic<uint64_t> counter{0};
    char text[32];
    std::snprintf(text, sizeof text, "%08x-%llx", prefix,
                  static_cast<unsigned long long>(counter.fetch_add(1, std::memory_order_relaxed)));
    return text;
}

const char* MediaType(std::string_view path) {
    const std::string_view ext = path.substr(path.rfind('.') + 1);
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "webp") return "image/webp";
    if (ext == "mp4") return "video/mp4";
    if (ext == "webm") return "video/webm";
    if (ext == "json") return "application/json";
    if (ext == "txt") return "text/plain";
    return "application/octet-stream";
}

// ---- the connection

// One open connection's shared state: its deadline and the shutdown's hooks. Lives as long as the session or
// a pending deadline wait, whichever ends later; touched only on the connection's loop.
struct ClientConnection : std::enable_shared_from_this<ClientConnection> {
    enum class Phase { Handshake, Idle, Header, Body, Handling, Writing };

    explicit ClientConnection(asio::any_io_executor loop) : executor(loop), timer(loop) {}

    asio::any_io_executor executor;
    asio::steady_timer timer;
    Clock::time_point deadline = Clock::time_point::max();
    bool timerArmed = false;
    bool expired = false;   // the deadline passed; the pending operation was cancelled
    bool closing = false;   // shutdown asked this connection to end
    Phase phase = Phase::Handshake;
    tcp::socket* socket = nullptr;  // null once the session has ended

    /// Sets the deadline of the coming operations (`limit` from now); cancels them when it passes.
    void SetDeadline(Phase next, Clock::duration limit) {
        phase = next;
        expired = false;
        deadline = limit == Clock::duration::max() ? Clock::time_point::max() : Clock::now() + limit;
        // The timer is moved only when the new deadline is earlier; a later one is found when it fires.
        if (!timerArmed || deadline < timer.expiry()) Arm();
    }
    void Arm() {
        timerArmed = true;
        timer.expires_at(deadline);
        timer.async_wait([self = shared_from_this()](ErrorCode ec) {
            if (ec) return;  // moved, or the session ended
            self->timerArmed = false;
            if (!self->socket) return;
            if (Clock::now() >= self->deadline) {
                self->expired = true;
                ErrorCode ignored;
                self->socket->cancel(ignored);
            } else if (self->deadline != Clock::time_point::max()) {
                self->Arm();
            }
        });
    }
    /// Shutdown: ends the connection now when it waits for a request; otherwise after its current answer.
    void AskToClose() {
        closing = true;
        if (socket && (phase == Phase::Idle)) {
            ErrorCode ignored;
            socket->cancel(ignored);
        }
    }
    /// Shutdown deadline: ends the connection whatever it is doing.
    void Drop() {
        closing = true;
        if (socket) {
            ErrorCode ignored;
            socket->shutdown(tcp::socket::shutdown_both, ignored);
            socket->cancel(ignored);
        }
    }
};

// True for the HTTP parser's own errors (a malformed request), false for transport errors.
bool IsParseError(const ErrorCode& ec) {
    return &ec.category() == &http::make_error_code(http::error::end_of_stream).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// The target without its query.
std::string_view PathOf(beast::string_view target) {
    const std::string_view text(target.data(), target.size());
    return text.substr(0, text.find('?'));
}

// What became of reading one request.
struct ReadOutcome {
    int status = 0;    // an answer the client gets before the connection closes (414, 431, 413, 408, 400)
    bool close = false;
    std::string message;
};

}  // namespace

// ---- the server

struct HttpServer::Impl {
    Config config;
    Handler handler;
    int threadCount = 1;
    std::size_t maxConnections = 0;
    std::string mediaRoot;  // real path of the media folder; empty when there is none

    std::mutex connectionsMutex;
    std::unordered_map<ClientConnection*, std::weak_ptr<ClientConnection>> connections;
    std::atomic<std::size_t> open{0};

    std::optional<asio::ssl::context> tls;
    std::vector<std::unique_ptr<asio::io_context>> loops;  // one per thread; loops[0] also accepts
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;  // until Stop
    std::size_t nextLoop = 0;  // accept loop only
    std::optional<tcp::acceptor> acceptor;
    int port = 0;
    std::optional<asio::thread_pool> pool;

    std::atomic<bool> stopping{false};
    std::mutex runMutex;
    std::condition_variable runDone;
    bool finished = false;  // Run has returned, or never will (guarded by runMutex)
    std::thread watchdog;   // enforces the shutdown deadline

    // -- bookkeeping of the connections

    std::shared_ptr<ClientConnection> Register(asio::any_io_executor loop) {
        auto connection = std::make_shared<ClientConnection>(loop);
        std::lock_guard lock(connectionsMutex);
        connections.emplace(connection.get(), connection);
        return connection;
    }
    void Unregister(ClientConnection* connection) {
        std::lock_guard lock(connectionsMutex);
        connections.erase(connection);
    }
    template <class F>
    void ForEachConnection(F f) {
        std::lock_guard lock(connectionsMutex);
        for (auto& [raw, weak] : connections) {
            asio::post(raw->executor, [weak, f] {
                if (auto c = weak.lock()) f(*c);
            });
        }
    }

    // -- accounting of one answer

    void Account(std::string_view requestId, std::string_view method, std::string_view path, int status,
                 Clock::time_point started, uint64_t bytes, std::string_view playerId) {
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (config.metrics) config.metrics->Record(path, method, status, seconds);
        if (config.accessLog && config.accessLog->Enabled(LogLevel::Info)) {
            config.accessLog->Request({requestId, method, path, status, seconds * 1000, bytes, playerId});
        }
    }

    // -- reading

    // The outcome of a failed header read.
    ReadOutcome HeaderFailure(const ErrorCode& ec, const ClientConnection& c, const beast::flat_buffer& buffer) const {
        if (ec == asio::error::operation_aborted && c.expired) return {408, true, "the request header took too long"};
        if (ec == http::error::header_limit) {
            // Where the request line ends tells a long URL from too many header bytes.
            const std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
            const std::size_t eol = data.find("\r\n");
            if (eol == std::string_view::npos || eol > config.limits.maxRequestLine) {
                return {414, true, "the request line is too long"};
            }
            return {431, true, "the request header is too large"};
        }
        if (ec == http::error::buffer_overflow) return {431, true, "the request header is too large"};
        if (ec == http::error::body_limit) return {413, true, "the body is too large"};
        if (IsParseError(ec)) return {400, true, "malformed request: " + ec.message()};
        return {0, true, {}};  // peer gone, or closed by the shutdown
    }

    // Checks what a complete header can only show once complete.
    ReadOutcome CheckHeader(const http::request_parser<http::string_body>& parser) const {
        const auto& message = parser.get();
        const Limits& limits = config.limits;
        const std::size_t lineBytes = message.method_string().size() + message.target().size() + 10;
        if (lineBytes > limits.maxRequestLine) return {414, true, "the request line is too long"};
        std::size_t count = 0, bytes = 0;
        for (const auto& field : message) {
            ++count;
            bytes += field.name_string().size() + field.value().size() + 4;
        }
        if (count > limits.maxHeaders) return {431, true, "too many header fields"};
        if (bytes > limits.maxHeaderBytes) return {431, true, "the request header is too large"};
        return {};
    }

    // -- writing

    template <class Stream>
    awaitable<bool> WriteAll(Stream& stream, ClientConnection& c, std::string_view head, std::string_view body) {
        c.SetDeadline(ClientConnection::Phase::Writing, config.limits.writeTimeout);
        ErrorCode ec;
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(head.data(), head.size()),
                                                        asio::buffer(body.data(), body.size())};
        co_await asio::async_write(stream, buffers, asio::redirect_error(use_awaitable, ec));
        co_return !ec;
    }

    // The answer to a request the server will not read further; the connection closes after it.
    template <class Stream>
    awaitable<void> Refuse(Stream& stream, ClientConnection& c, const ReadOutcome& outcome, std::string_view method,
                           std::string_view path, Clock::time_point started) {
        const std::string requestId = NextRequestId();
        const std::string body = Envelope::Error(outcome.status, outcome.message);
        const std::string head = Head(outcome.status, "application/json", body.size(), false, false, requestId);
        // After a deadline the client has had its time; the refusal gets a short one of its own.
        c.SetDeadline(ClientConnection::Phase::Writing, CLOSING_WRITE_TIMEOUT);
        ErrorCode ec;
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
        co_await asio::async_write(stream, buffers, asio::redirect_error(use_awaitable, ec));
        Account(requestId, method.empty() ? "-" : method, path, outcome.status, started, ec ? 0 : body.size(), {});
        if (!ec) co_await Linger(c);
    }

    // Closing a socket with unread bytes resets the connection, and a reset can destroy the answer before the
    // client has read it. So the sending side is shut first, and what the client still sends is read and
    // dropped for a moment.
    awaitable<void> Linger(ClientConnection& c) {
        if (!c.socket) co_return;
        ErrorCode ec;
        c.socket->shutdown(tcp::socket::shutdown_send, ec);
        c.SetDeadline(ClientConnection::Phase::Writing, LINGER_TIME);
        std::array<char, 16 * 1024> scratch;
        std::size_t dropped = 0;
        while (!ec && dropped < LINGER_BYTES) {
            dropped += co_await c.socket->async_read_some(asio::buffer(scratch), asio::redirect_error(use_awaitable, ec));
        }
    }

    // GET /content/<file>: a regular file inside the media folder, sent in pieces.
    template <class Stream>
    awaitable<std::pair<int, uint64_t>> SendMedia(Stream& stream, ClientConnection& c, std::string_view path, bool keepAlive,
                                                  bool http10, const std::string& requestId, bool& ok) {
        ok = true;
        std::string file;
        int fd = -1;
        struct stat st {};
        if (!mediaRoot.empty()) {
            const std::string wanted = mediaRoot + "/" + std::string(path.substr(std::string_view("/content/").size()));
            char real[PATH_MAX];
            if (::realpath(wanted.c_str(), real) && std::string_view(real).rfind(mediaRoot + "/", 0) == 0) {
                file = real;
                fd = ::open(real, O_RDONLY | O_CLOEXEC);
                if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        if (fd < 0) {
            const HttpResponse missing = Envelope::ErrorResponse(404, "no such file");
            const std::string head = Head(404, missing.contentType, missing.body.size(), keepAlive, http10, requestId);
            ok = co_await WriteAll(stream, c, head, missing.body);
            co_return std::pair<int, uint64_t>{404, missing.body.size()};
        }
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        if (size > config.maxMediaBytes) {
            ::close(fd);
            const HttpResponse refused = Envelope::ErrorResponse(
                403, "the file is larger than the server's media cap of " + std::to_string(config.maxMediaBytes) + " bytes");
            const std::string head = Head(403, refused.contentType, refused.body.size(), keepAlive, http10, requestId);
            ok = co_await WriteAll(stream, c, head, refused.body);
            co_return std::pair<int, uint64_t>{403, refused.body.size()};
        }
        std::string chunk = Head(200, MediaType(file), size, keepAlive, http10, requestId);
        const std::size_t headSize = chunk.size();
        uint64_t offset = 0;
        bool first = true;
        while (ok && (first || offset < size)) {
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(FILE_CHUNK, size - offset));
            const std::size_t base = first ? headSize : 0;
            chunk.resize(base + want);
            const ssize_t got = want ? ::pread(fd, chunk.data() + base, want, static_cast<off_t>(offset)) : 0;
            if (got < 0 || (want > 0 && got == 0)) {
                ok = false;  // the file shrank or failed: the announced length cannot be kept
                break;
            }
            chunk.resize(base + static_cast<std::size_t>(got));
            offset += static_cast<uint64_t>(got);
            ok = co_await WriteAll(stream, c, chunk, {});
            first = false;
        }
        ::close(fd);
        co_return std::pair<int, uint64_t>{200, offset};
    }

    // -- the session

    template <class Stream>
    awaitable<void> Serve(Stream& stream, ClientConnection& c, const std::string& peer) {
        const Limits& limits = config.limits;
        beast::flat_buffer buffer(limits.maxRequestLine + limits.maxHeaderBytes + 64 * 1024);
        ErrorCode ec;
        for (;;) {
            if (buffer.size() == 0) {
                if (c.closing || stopping.load()) co_return;
                buffer.shrink_to_fit();  // an idle connection keeps no large buffer
                c.SetDeadline(ClientConnection::Phase::Idle, limits.idleTimeout);
                const std::size_t n =
                    co_await stream.async_read_some(buffer.prepare(READ_CHUNK), asio::redirect_error(use_awaitable, ec));
                if (ec) co_return;  // peer gone, idle too long, or shutdown
                buffer.commit(n);
            }
            const Clock::time_point started = Clock::now();
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(limits.maxRequestLine + limits.maxHeaderBytes));
            parser.body_limit(limits.maxBody);
            c.SetDeadline(ClientConnection::Phase::Header, limits.headerTimeout);
            co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
            ReadOutcome outcome = ec ? HeaderFailure(ec, c, buffer) : CheckHeader(parser);
            if (outcome.status == 0 && !outcome.close && !parser.is_done()) {
                const auto& message = parser.get();
                const auto expect = message[http::field::expect];
                if (beast::iequals(expect, "100-continue")) {
                    static const std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
                    if (!co_await WriteAll(stream, c, CONTINUE, {})) co_return;
                }
                while (!parser.is_done()) {
                    c.SetDeadline(ClientConnection::Phase::Body, limits.bodyTimeout);
                    co_await http::async_read_some(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
                    if (!ec) continue;
                    if (ec == asio::error::operation_aborted && c.expired) {
                        outcome = {408, true, "the request body stalled"};
                    } else if (ec == http::error::body_limit) {
                        outcome = {413, true, "the body is too large"};
                    } else if (IsParseError(ec)) {
                        outcome = {400, true, "malformed request body: " + ec.message()};
                    } else {
                        outcome = {0, true, {}};
                    }
                    break;
                }
            }
            if (outcome.close) {
                if (outcome.status != 0) {
                    const bool haveHeader = parser.is_header_done();
                    const auto method = haveHeader ? parser.get().method_string() : beast::string_view();
                    co_await Refuse(stream, c, outcome, std::string_view(method.data(), method.size()),
                                    haveHeader ? PathOf(parser.get().target()) : std::string_view(), started);
                }
                co_return;
            }

            // The request is complete: answer it.
            auto& message = parser.get();
            const bool http10 = message.version() < 11;
            bool keepAlive = message.keep_alive();
            const std::string requestId = NextRequestId();
            RequestView view;
            view.Fill(message, peer, config.trustedProxies);
            const HttpRequest& request = view.request;
            c.SetDeadline(ClientConnection::Phase::Handling, Clock::duration::max());

            int status = 0;
            uint64_t bytes = 0;
            std::string playerId;
            bool written = false;
            if (request.method == "GET" && request.path.rfind("/content/", 0) == 0) {
                keepAlive = keepAlive && !stopping.load();
                const auto [sent, length] = co_await SendMedia(stream, c, request.path, keepAlive, http10, requestId, written);
                status = sent;
                bytes = length;
            } else {
                HttpResponse answer;
                const bool onLoop = config.answerOnLoop ? config.answerOnLoop(request)
                                                        : request.method == "GET" || request.method == "HEAD";
                if (onLoop) {
                    answer = handler(request);
                } else {
                    answer = co_await asio::co_spawn(
                        *pool, [this, &request]() -> awaitable<HttpResponse> { co_return handler(request); },
                        use_awaitable);
                }
                if (answer.delayMs > 0) {
                    asio::steady_timer wait(c.executor, std::chrono::milliseconds(answer.delayMs));
                    co_await wait.async_wait(asio::redirect_error(use_awaitable, ec));
                }
                keepAlive = keepAlive && !stopping.load() && !answer.closeMidBody;
                status = answer.status;
                playerId = std::move(answer.playerId);
                const std::size_t sendBytes = answer.closeMidBody ? answer.body.size() / 2 : answer.body.size();
                const std::string head = Head(answer.status, answer.contentType, answer.body.size(), keepAlive, http10, requestId);
                written = co_await WriteAll(stream, c, head,
                                            request.method == "HEAD" ? std::string_view()
                                                                     : std::string_view(answer.body).substr(0, sendBytes));
                bytes = written ? sendBytes : 0;
                if (answer.closeMidBody) written = false;  // the client sees a body cut short
            }
            Account(requestId, request.method, request.path, status, started, bytes, playerId);
            if (!written || !keepAlive) co_return;
        }
    }

    awaitable<void> Session(tcp::socket socket, bool refuse) {
        const auto loop = socket.get_executor();
        const std::shared_ptr<ClientConnection> c = Register(loop);
        ErrorCode ec;
        const auto remote = socket.remote_endpoint(ec);
        std::string peer = ec ? std::string() : remote.address().to_string();
        if (peer.rfind("::ffff:", 0) == 0) peer.erase(0, 7);
        c->socket = &socket;
        try {
            const ReadOutcome busy{503, true, "the server is at its connection limit; try again later"};
            if (tls) {
                asio::ssl::stream<tcp::socket&> stream(socket, *tls);
                c->SetDeadline(ClientConnection::Phase::Handshake, config.limits.headerTimeout);
                co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
                if (!ec) {
                    if (refuse) co_await Refuse(stream, *c, busy, {}, {}, Clock::now());
                    else co_await Serve(stream, *c, peer);
                }
            } else if (refuse) {
                co_await Refuse(socket, *c, busy, {}, {}, Clock::now());
            } else {
                co_await Serve(socket, *c, peer);
            }
        } catch (const std::exception&) {
            // A failed answer ends only its own connection.
        }
        c->socket = nullptr;
        c->timer.cancel();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        Unregister(c.get());
        if (!refuse) {
            open.fetch_sub(1);
            if (config.metrics) config.metrics->ConnectionClosed();
        }
    }

    asio::any_io_executor AcceptExecutor() { return loops.front()->get_executor(); }

    awaitable<void> Accept() {
        asio::steady_timer retry(AcceptExecutor());
        for (;;) {
            ErrorCode ec;
            const asio::any_io_executor loop = loops[nextLoop++ % loops.size()]->get_executor();
            tcp::socket socket = co_await acceptor->async_accept(loop, asio::redirect_error(use_awaitable, ec));
            if (stopping.load()) co_return;
            if (ec) {
                if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) co_return;
                // Out of descriptors or memory for a moment: the waiting clients stay in the backlog.
                retry.expires_after(ACCEPT_RETRY);
                co_await retry.async_wait(asio::redirect_error(use_awaitable, ec));
                continue;
            }
            socket.set_option(tcp::no_delay(true), ec);
            const bool refuse = open.load() >= maxConnections;
            if (!refuse) {
                open.fetch_add(1);
                if (config.metrics) config.metrics->ConnectionOpened();
            }
            asio::co_spawn(loop, Session(std::move(socket), refuse), asio::detached);
        }
    }
};

HttpServer::HttpServer(Config config, Handler handler) : m_impl(std::make_unique<Impl>()) {
    m_impl->config = std::move(config);
    m_impl->handler = std::move(handler);
}

HttpServer::~HttpServer() {
    if (!m_impl) return;
    Stop();
    std::thread watchdog;
    {
        std::lock_guard lock(m_impl->runMutex);
        m_impl->finished = true;
        watchdog = std::move(m_impl->watchdog);
    }
    m_impl->runDone.notify_all();
    if (watchdog.joinable()) watchdog.join();
    if (m_impl->pool) m_impl->pool->join();
}

bool HttpServer::Bind(std::string& error) {
    Impl& impl = *m_impl;
    const Config& c = impl.config;

    // Every connection is a descriptor: take what the system allows.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::size_t maxConnections = c.limits.maxConnections;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const rlim_t usable = files.rlim_cur > static_cast<rlim_t>(2 * RESERVED_DESCRIPTORS)
                                  ? files.rlim_cur - RESERVED_DESCRIPTORS
                                  : files.rlim_cur / 2;
        maxConnections = std::min<std::size_t>(maxConnections, static_cast<std::size_t>(usable));
    }
    impl.maxConnections = std::max<std::size_t>(1, maxConnections);
    impl.threadCount = c.threads > 0 ? c.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < impl.threadCount; ++i) {
        impl.loops.push_back(std::make_unique<asio::io_context>(1));
        impl.keepRunning.push_back(asio::make_work_guard(*impl.loops.back()));
    }
    impl.pool.emplace(static_cast<std::size_t>(std::max(1, c.handlerThreads)));

    if (!c.cert.empty()) {
        impl.tls.emplace(asio::ssl::context::tls_server);
        ErrorCode ec;
        impl.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                              asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                              asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        impl.tls->use_certificate_chain_file(c.cert, ec);
        if (!ec) impl.tls->use_private_key_file(c.key, asio::ssl::context::pem, ec);
        if (ec) {
            error = "cannot load the TLS certificate " + c.cert + " and key " + c.key + ": " + ec.message();
            return false;
        }
    }

    struct stat st {};
    char real[PATH_MAX];
    if (!c.mediaDir.empty() && ::stat(c.mediaDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::realpath(c.mediaDir.c_str(), real)) {
        impl.mediaRoot = real;
    }

    ErrorCode ec;
    const auto address = asio::ip::make_address(c.bind, ec);
    if (ec) {
        error = "cannot listen on " + c.bind + " (not an address)";
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(c.port));
    tcp::acceptor acceptor(impl.AcceptExecutor());
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only (never SO_REUSEPORT): a second server must not share a taken port.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(LISTEN_BACKLOG, ec);
    if (ec) {
        error = "cannot listen on " + c.bind + ":" + std::to_string(c.port) + " (" + ec.message() + ")";
        return false;
    }
    impl.port = acceptor.local_endpoint().port();
    impl.acceptor.emplace(std::move(acceptor));
    return true;
}

int HttpServer::Port() const { return m_impl->port; }

bool HttpServer::Run() {
    Impl& impl = *m_impl;
    if (!impl.acceptor) return false;
    asio::co_spawn(impl.AcceptExecutor(), impl.Accept(), asio::detached);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl.loops.size(); ++i) threads.emplace_back([&impl, i] { impl.loops[i]->run(); });
    impl.loops.front()->run();
    for (auto& t : threads) t.join();
    std::thread watchdog;
    {
        std::lock_guard lock(impl.runMutex);
        impl.finished = true;
        watchdog = std::move(impl.watchdog);
    }
    impl.runDone.notify_all();
    if (watchdog.joinable()) watchdog.join();
    return true;
}

void HttpServer::Stop() {
    Impl& impl = *m_impl;
    if (impl.stopping.exchange(true)) return;
    if (!impl.loops.empty()) {
        asio::post(impl.AcceptExecutor(), [&impl] {
            if (impl.acceptor) {
                ErrorCode ignored;
                impl.acceptor->close(ignored);
            }
        });
    }
    impl.ForEachConnection([](ClientConnection& c) { c.AskToClose(); });
    // Each loop now runs until its last connection has ended.
    for (auto& guard : impl.keepRunning) guard.reset();
    std::lock_guard lock(impl.runMutex);
    if (impl.finished) return;
    impl.watchdog = std::thread([&impl] {
        std::unique_lock lock(impl.runMutex);
        if (impl.runDone.wait_for(lock, impl.config.shutdownTimeout, [&impl] { return impl.finished; })) return;
        lock.unlock();
        // The deadline has passed: drop whatever is still open, then stop the loop outright.
        impl.ForEachConnection([](ClientConnection& c) { c.Drop(); });
        lock.lock();
        if (!impl.runDone.wait_for(lock, std::chrono::milliseconds(100), [&impl] { return impl.finished; })) {
            for (auto& loop : impl.loops) loop->stop();
        }
    });
}

}  // namespace Nimbo
