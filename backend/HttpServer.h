#pragma once
// The HTTP(S) front over Boost.Beast and Boost.Asio: an event loop run by a few threads (one per core by
// default) serves every connection; HTTP/1.1 keep-alive and pipelining (answers in request order); TLS through
// Asio's OpenSSL stream. This is the only file pair that sees the HTTP library.
//
// Every read is bounded, and a client that passes a bound gets its answer at once and a closed connection:
//   request line longer than maxRequestLine          414
//   header bytes (after the request line) or count    431
//   body bytes, whether announced or chunked          413 as soon as the bound is passed; nothing past it is kept
//   header not complete within headerTimeout          408
//   no body byte for bodyTimeout                      408
//   malformed request                                 400
//   more than maxConnections open                     503 (the connection over the bound)
// An idle keep-alive connection is closed after idleTimeout, one whose client does not read its answer after
// writeTimeout.
//
// Threads: the requests answerOnLoop picks (by default GET and HEAD: reads are quick) are answered on the
// event loop's threads; the others are handed to a pool of handlerThreads threads, so a handler that waits
// (a database commit, a round trip to a database server) never holds up the loop. Also serves the promotion media folder as static files under "/content/" (GET only).
//
// Each answer is counted in the Metrics and logged by the AccessLog when they are given.
//
// Ownership: HttpServer owns the event loop, its threads, the handler pool and every connection; it borrows the
// Metrics and the AccessLog. Bind, then Run on one thread; Stop may be called from any thread (and before Run).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/HttpTypes.h"

namespace Nimbo {

class AccessLog;
class Metrics;

/// The listener.
class HttpServer {
public:
    /// The bounds on what a client may send and how long it may take.
    struct Limits {
        std::size_t maxRequestLine = 16 * 1024;  ///< bytes of "METHOD target HTTP/1.1"
        std::size_t maxHeaderBytes = 16 * 1024;  ///< bytes of the header fields
        std::size_t maxHeaders = 100;            ///< number of header fields
        std::size_t maxBody = 1 << 20;           ///< bytes of a request body
        std::chrono::milliseconds headerTimeout{10000};  ///< from a request's first byte to its blank line
        std::chrono::milliseconds bodyTimeout{10000};    ///< longest wait for the next body bytes
        std::chrono::milliseconds idleTimeout{30000};    ///< keep-alive wait for the next request
        std::chrono::milliseconds writeTimeout{10000};   ///< longest wait for the client to take answer bytes
        std::size_t maxConnections = 10000;              ///< open connections; clamped to the descriptor limit
    };
    /// How to listen.
    struct Config {
        std::string bind = "127.0.0.1";
        int port = 8787;         ///< 0 = any free port
        std::string cert, key;   ///< both set: HTTPS
        int threads = 0;         ///< event-loop threads; 0 = one per core
        int handlerThreads = 64; ///< threads answering the requests that may wait (all but GET and HEAD)
        Limits limits;
        std::chrono::milliseconds shutdownTimeout{5000};  ///< Stop: longest wait for requests in flight
        std::string mediaDir;    ///< served under /content/ when it exists
        uint64_t maxMediaBytes = 16u << 20;  ///< a media file larger than this is answered 403, never sent
        /// Peers whose "X-Forwarded-For" names the client (a load balancer in front); the last address of that
        /// header then becomes the request's remoteAddr.
        std::vector<std::string> trustedProxies;
        /// True for a request quick enough to answer on the event loop; null: GET and HEAD.
        std::function<bool(const HttpRequest&)> answerOnLoop;
        Metrics* metrics = nullptr;   ///< counts every answer when set
        AccessLog* accessLog = nullptr;  ///< logs every answer when set
    };
    /// Answers one request; called on the loop's and the pool's threads, concurrently.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    /// Nothing listens until Bind.
    HttpServer(Config config, Handler handler);
    ~HttpServer();

    /// Opens the listening socket (and raises the process's descriptor limit to its hard limit). False, with
    /// `error` set, when the address is unusable, the port is taken, or the certificate or key cannot be loaded.
    bool Bind(std::string& error);
    /// The bound port (after Bind).
    int Port() const;
    /// Serves until Stop has finished. False when serving failed to start.
    bool Run();
    /// Stops accepting, closes idle connections, lets the requests in flight finish and be answered, and makes
    /// Run return once they are done or shutdownTimeout has passed, whatever the clients do (the connections
    /// still open then are dropped). Thread-safe, idempotent; a Stop before Run makes Run return at once.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Nimbo
