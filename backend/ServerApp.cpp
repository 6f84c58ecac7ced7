#include "backend/ServerApp.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "backend/AccessLog.h"
#include "backend/HttpServer.h"
#include "backend/ServerCore.h"
#include "backend/Storage/Database.h"
#include "backend/Storage/SqliteDatabase.h"
#include "core/Debugger.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace Nimbo {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "nimbo-server: %s\n", message.c_str());
    return 1;
}

/// Names every file of the media folder that the cap keeps from being served, so an operator sees it at start
/// rather than from a client's refusal.
void ReportOversizedMedia(const std::string& mediaDir, uint64_t cap, AccessLog& log) {
    std::error_code ec;
    if (!std::filesystem::is_directory(mediaDir, ec)) return;
    for (auto it = std::filesystem::recursive_directory_iterator(mediaDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const uint64_t size = it->file_size(ec);
        if (ec || size <= cap) continue;
        log.Message(LogLevel::Warn, "media file " + it->path().string() + " is " + std::to_string(size) +
                                        " bytes, over the media cap of " + std::to_string(cap) +
                                        " bytes (--max-media-bytes): it is answered 403, not served");
    }
}

}  // namespace

int RunServer(Options options) {
    // The kit's own diagnostics (database errors, reloads) come out from level info on.
    if (options.logLevel >= LogLevel::Info) Engine::Log::SetEnabled(true);
    // SIGINT and SIGTERM are taken by one waiting thread (below); every thread started from here on
    // inherits the blocked mask, so no worker is interrupted. SIGPIPE: a peer gone mid-write is an error
    // return, not a kill.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    AccessLog log(options.logFormat, options.logLevel);  // its flushing thread inherits the mask

    std::string error;
    std::unique_ptr<ServerCore> core = ServerCore::Open(std::move(options), error);
    if (!core) return Fail(error);
    const Options& o = core->options();

    HttpServer::Config config;
    config.bind = o.bind;
    config.port = o.port;
    config.cert = o.cert;
    config.key = o.key;
    config.threads = o.threads;
    config.handlerThreads = o.handlerThreads;
    config.limits.maxBody = o.maxBody;
    config.limits.maxRequestLine = o.maxRequestLine;
    config.limits.maxHeaderBytes = o.maxHeaderBytes;
    config.limits.maxHeaders = o.maxHeaders;
    config.limits.maxConnections = o.maxConnections;
    config.limits.headerTimeout = o.headerTimeout;
    config.limits.bodyTimeout = o.bodyTimeout;
    config.limits.idleTimeout = o.idleTimeout;
    config.limits.writeTimeout = o.writeTimeout;
    config.shutdownTimeout = o.shutdownTimeout;
    config.trustedProxies = o.trustedProxies;
    config.mediaDir = o.content + "/media";
    config.maxMediaBytes = o.maxMediaBytes;
    ReportOversizedMedia(config.mediaDir, o.maxMediaBytes, log);
    if (Database::IsPostgres(o.db)) {
        // Every PostgreSQL query is a round trip: only the answers kept in memory stay on the event loop.
        config.answerOnLoop = [](const HttpRequest& r) {
            return r.method == "GET" && (r.path == "/games-settings" || r.path == "/cross-promotion" || r.path == "/healthz");
        };
    }
    config.metrics = &core->metrics();
    config.accessLog = &log;
    HttpServer server(config, [&core](const HttpRequest& r) { return core->Handle(r); });
    if (!server.Bind(error)) return Fail(error);

    const bool ipv6 = o.bind.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", ipv6 ? "[" : "", o.bind.c_str(), ipv6 ? "]" : "", server.Port());
    std::fflush(stdout);
    log.Message(LogLevel::Info, "listening on " + o.bind + ":" + std::to_string(server.Port()));

    std::atomic<bool> serving{true};
    std::thread signalWaiter([&] {
        const timespec tick{0, 200 * 1000 * 1000};
        while (serving.load()) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                log.Message(LogLevel::Info, "stop signal: shutting down");
                server.Stop();  // also before Run has started: Run then returns at once
                return;
            }
        }
    });
    const bool served = server.Run();
    serving.store(false);
    signalWaiter.join();
    log.Message(LogLevel::Info, "stopped");
    return served ? 0 : Fail("serving stopped with an error");
}

int RunBackup(const BackupOptions& options) {
    std::string error;
    if (!SqliteDatabase::Backup(options.db, options.out, error)) return Fail(error);
    // Without the server secret the copy's players could no longer sign: it goes along, readable by this
    // user only.
    const std::string secret = options.db + ".key";
    if (std::filesystem::exists(secret)) {
        std::error_code ec;
        std::filesystem::copy_file(secret, options.out + ".key", std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) std::filesystem::permissions(options.out + ".key", std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_write, ec);
        if (ec) return Fail("cannot copy the server secret " + secret + ": " + ec.message());
    }
    std::printf("backup of %s written to %s\n", options.db.c_str(), options.out.c_str());
    return 0;
}

}  // namespace Nimbo
