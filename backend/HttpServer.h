#pragma once
// The HTTP(S) listener over cpp-httplib: a pool of worker threads, each serving one keep-alive connection at
// a time; every request is copied into an HttpRequest and answered by the handler (the router). This is the
// only file pair that sees the HTTP library.
//
// Also serves the promotion media folder as static files under "/content/" (GET only).
//
// Ownership: HttpServer owns the library's server object and its threads. Bind, then Run on one thread;
// Stop may be called from any thread (and from a signal-waiting thread) and makes Run return.
#include <functional>
#include <memory>
#include <string>

#include "backend/HttpTypes.h"

namespace Nimbo {

/// The listener.
class HttpServer {
public:
    /// How to listen.
    struct Config {
        std::string bind = "127.0.0.1";
        int port = 8787;         ///< 0 = any free port
        std::string cert, key;   ///< both set: HTTPS
        int threads = 128;
        std::size_t maxBody = 1 << 20;
        std::string mediaDir;    ///< served under /content/ when it exists
        bool log = false;        ///< one log line per request (method, path without query, status, time)
    };
    /// Answers one request; called on the worker threads, concurrently.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    /// Nothing listens until Bind.
    HttpServer(Config config, Handler handler);
    ~HttpServer();

    /// Opens the listening socket. False, with `error` set, when the address is unusable, the port is taken,
    /// or the certificate or key cannot be loaded.
    bool Bind(std::string& error);
    /// The bound port (after Bind).
    int Port() const;
    /// Serves until Stop. False when serving failed to start.
    bool Run();
    /// Stops serving; Run returns once the open connections are finished. Thread-safe, idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Nimbo
