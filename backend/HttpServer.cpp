#include "backend/HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backend/Envelope.h"
#include "core/Debugger.h"

namespace Nimbo {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;

// Connections waiting to be accepted. The library listens with a backlog of 5, which drops connection
// attempts when many clients connect at once; the listening socket is re-armed with this one.
constexpr int LISTEN_BACKLOG = 1024;
constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100000;
constexpr time_t KEEP_ALIVE_TIMEOUT_S = 5;

HttpRequest View(const httplib::Request& in) {
    HttpRequest out;
    out.method = in.method;
    out.path = in.path;
    out.query.reserve(in.params.size());
    for (const auto& [key, value] : in.params) out.query.emplace_back(key, value);
    out.headers.reserve(in.headers.size());
    for (const auto& [key, value] : in.headers) out.headers.emplace_back(key, value);
    out.body = in.body;
    out.remoteAddr = in.remote_addr;
    return out;
}

}  // namespace

struct HttpServer::Impl {
    Config config;
    Handler handler;
    std::unique_ptr<httplib::Server> server;
    int port = 0;
    std::atomic<int> listenSocket{-1};

    void Answer(const httplib::Request& req, httplib::Response& res) {
        const auto start = std::chrono::steady_clock::now();
        HttpResponse answer = handler(View(req));
        if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        res.status = answer.status;
        if (answer.closeMidBody) {
            // Announce the whole body, write its first half, then fail the write: the library drops the
            // connection, and the client sees a body cut short.
            auto body = std::make_shared<std::string>(std::move(answer.body));
            res.set_content_provider(body->size(), answer.contentType,
                                     [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         sink.write(body->data(), body->size() / 2);
                                         return true;
                                     });
        } else {
            res.set_content(std::move(answer.body), answer.contentType.c_str());
        }
        if (config.log) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The path only: GET query strings carry request signatures, which never go to a log.
            Debugger::Log(req.method + " " + req.path + " -> " + std::to_string(answer.status) + " (" +
                              std::to_string(ms) + " ms)",
                          Subsystem::Server);
        }
    }
};

HttpServer::HttpServer(Config config, Handler handler) : m_impl(std::make_unique<Impl>()) {
    m_impl->config = std::move(config);
    m_impl->handler = std::move(handler);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Bind(std::string& error) {
    Impl& impl = *m_impl;
    const Config& c = impl.config;
    if (!c.cert.empty()) {
        auto tls = std::make_unique<httplib::SSLServer>(c.cert.c_str(), c.key.c_str());
        if (!tls->is_valid()) {
            error = "cannot load the TLS certificate " + c.cert + " and key " + c.key;
            return false;
        }
        impl.server = std::move(tls);
    } else {
        impl.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *impl.server;

    const int threads = c.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    s.set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
    s.set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_S);
    s.set_tcp_nodelay(true);
    s.set_payload_max_length(c.maxBody);
    // SO_REUSEADDR only: the library's default SO_REUSEPORT would let a second server share a taken port.
    s.set_socket_options([&impl](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        impl.listenSocket.store(sock);
    });

    auto answer = [&impl](const httplib::Request& req, httplib::Response& res) { impl.Answer(req, res); };
    // A GET has no body to read, so it is answered before the library's routing (which matches every
    // route's regular expression); only the media paths go on to the library's file handler.
    s.set_pre_routing_handler([&impl](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" || req.path.rfind("/content/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
        impl.Answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get(".*", answer);
    s.Post(".*", answer);
    s.Put(".*", answer);
    s.Delete(".*", answer);
    s.Patch(".*", answer);
    // Failures the library answers itself (413 body too large, 400 unreadable request, 404 media) get the
    // error envelope too.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(Envelope::Error(res.status, Envelope::Reason(res.status)), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(Envelope::Error(500, "internal error"), "application/json");
    });

    struct stat st {};
    if (!c.mediaDir.empty() && ::stat(c.mediaDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        s.set_mount_point("/content/", c.mediaDir);
    }

    if (c.port == 0) {
        impl.port = s.bind_to_any_port(c.bind);
        if (impl.port <= 0) {
            error = "cannot listen on " + c.bind;
            return false;
        }
    } else {
        if (!s.bind_to_port(c.bind, c.port)) {
            error = "cannot listen on " + c.bind + ":" + std::to_string(c.port) + " (address taken or invalid)";
            return false;
        }
        impl.port = c.port;
    }
    // Linux lets listen() be called again on a listening socket to change its backlog.
    if (const int sock = impl.listenSocket.load(); sock >= 0) ::listen(sock, LISTEN_BACKLOG);
    return true;
}

int HttpServer::Port() const { return m_impl->port; }

bool HttpServer::Run() { return m_impl->server && m_impl->server->listen_after_bind(); }

void HttpServer::Stop() {
    if (m_impl && m_impl->server) m_impl->server->stop();
}

}  // namespace Nimbo
