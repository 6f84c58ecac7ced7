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
#include "backend/Auth.h"
#include "backend/Faults.h"
#include "backend/Handlers/AdminHandler.h"
#include "backend/Handlers/AnalyticsHandler.h"
#include "backend/Handlers/CrossPromotionHandler.h"
#include "backend/Handlers/EconomyHandler.h"
#include "backend/Handlers/GdprHandler.h"
#include "backend/Handlers/OpsHandler.h"
#include "backend/Handlers/SettingsHandler.h"
#include "backend/Handlers/UsersHandler.h"
#include "backend/HttpServer.h"
#include "backend/Metrics.h"
#include "backend/RateLimiter.h"
#include "backend/Router.h"
#include "backend/Storage/AnalyticsStore.h"
#include "backend/Storage/ConsentStore.h"
#include "backend/Storage/Database.h"
#include "backend/Storage/PlayerStore.h"
#include "backend/Storage/RecordStore.h"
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
    if (!ApplyDefaults(options, error)) return Fail(error);

    auto database = Database::Open(options.db, error);
    if (!database) return Fail("cannot open the database " + Database::Describe(options.db) + ": " + error);
    PlayerStore players(*database);
    ConsentStore consents(*database);
    AnalyticsStore analytics(*database);
    RecordStore records(*database);
    EconomyStore economyStore(*database);
    auto auth = Auth::Open(options.secret, players, error);
    if (!auth) return Fail(error);

    const int64_t now = Engine::Clock::NowMs();
    SettingsHandler settings(records, options.settings, !options.settingsGiven);
    if (!settings.Load(now, error)) return Fail(error);
    CrossPromotionHandler crossPromotion(records, options.content);
    if (!crossPromotion.Load(now, error)) return Fail(error);
    EconomyHandler economy(records, economyStore, options.content);
    if (!economy.Load(now, error)) return Fail(error);
    UsersHandler users(players, consents, *auth);
    GdprHandler gdpr(consents);
    AnalyticsHandler analyticsHandler(analytics);
    FaultSwitches faults;

    Router router(*auth, faults);
    router.SetMaxTextLength(options.maxText);
    using Access = Router::Access;
    RateLimiter registrations(options.registerPerMinute, options.registerBurst);
    router.Add("POST", "users", Access::Public, [&](const ApiRequest& r) {
        if (!registrations.Take(r.clientAddress, r.nowMs)) {
            return Fail(429, "too many registrations from this address; try again later");
        }
        return users.Register(r);
    });
    router.Add("GET", "users", Access::Player, [&](const ApiRequest& r) { return users.Get(r); });
    router.Add("PUT", "users", Access::Player, [&](const ApiRequest& r) { return users.Update(r); });
    router.Add("GET", "games-settings", Access::Player, [&](const ApiRequest& r) { return settings.Get(r); });
    router.Add("GET", "cross-promotion", Access::Player, [&](const ApiRequest& r) { return crossPromotion.Get(r); });
    router.Add("PUT", "gdpr", Access::Player, [&](const ApiRequest& r) { return gdpr.Put(r); });
    router.Add("POST", "analytics_events", Access::Player, [&](const ApiRequest& r) { return analyticsHandler.Post(r); });
    router.Add("GET", "products", Access::Player, [&](const ApiRequest& r) { return economy.GetProducts(r); });
    router.Add("GET", "currencies", Access::Player, [&](const ApiRequest& r) { return economy.GetCurrencies(r); });
    router.Add("GET", "inventory-items", Access::Player, [&](const ApiRequest& r) { return economy.GetInventoryItems(r); });
    router.Add("GET", "bank", Access::Player, [&](const ApiRequest& r) { return economy.GetBank(r); });
    router.Add("GET", "inventory", Access::Player, [&](const ApiRequest& r) { return economy.GetInventory(r); });
    router.Add("POST", "partial-online-data", Access::Player,
               [&](const ApiRequest& r) { return economy.PostPartialOnlineData(r); });

    std::unique_ptr<AdminHandler> admin;
    if (!options.adminToken.empty()) {
        admin = std::make_unique<AdminHandler>(
            options.adminToken, AdminHandler::Parts{faults, players, consents, analytics, settings, crossPromotion, *auth, *database, &economy});
        router.SetAdmin([&admin](const HttpRequest& r) { return admin->Handle(r); });
    }

    std::vector<std::string> endpoints{"admin", "content", "healthz", "readyz", "metrics"};
    for (const char* endpoint : {"users", "games-settings", "cross-promotion", "gdpr", "analytics_events", "bank",
                                 "currencies", "inventory-items", "inventory", "products", "partial-online-data"}) {
        endpoints.emplace_back(endpoint);
    }
    Metrics metrics(endpoints);
    OpsHandler ops({metrics, *database, players, options.adminToken});

    HttpServer::Config config;
    config.bind = options.bind;
    config.port = options.port;
    config.cert = options.cert;
    config.key = options.key;
    config.threads = options.threads;
    config.handlerThreads = options.handlerThreads;
    config.limits.maxBody = options.maxBody;
    config.limits.maxRequestLine = options.maxRequestLine;
    config.limits.maxHeaderBytes = options.maxHeaderBytes;
    config.limits.maxHeaders = options.maxHeaders;
    config.limits.maxConnections = options.maxConnections;
    config.limits.headerTimeout = options.headerTimeout;
    config.limits.bodyTimeout = options.bodyTimeout;
    config.limits.idleTimeout = options.idleTimeout;
    config.limits.writeTimeout = options.writeTimeout;
    config.shutdownTimeout = options.shutdownTimeout;
    config.trustedProxies = options.trustedProxies;
    config.mediaDir = options.content + "/media";
    config.maxMediaBytes = options.maxMediaBytes;
    ReportOversizedMedia(config.mediaDir, options.maxMediaBytes, log);
    if (Database::IsPostgres(options.db)) {
        // Every PostgreSQL query is a round trip: only the answers kept in memory stay on the event loop.
        config.answerOnLoop = [](const HttpRequest& r) {
            return r.method == "GET" && (r.path == "/games-settings" || r.path == "/cross-promotion" || r.path == "/healthz");
        };
    }
    config.metrics = &metrics;
    config.accessLog = &log;
    HttpServer server(config, [&router, &ops](const HttpRequest& r) {
        return OpsHandler::Handles(r.path) ? ops.Handle(r) : router.Handle(r);
    });
    if (!server.Bind(error)) return Fail(error);

    const bool ipv6 = options.bind.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", ipv6 ? "[" : "", options.bind.c_str(), ipv6 ? "]" : "", server.Port());
    std::fflush(stdout);
    log.Message(LogLevel::Info, "listening on " + options.bind + ":" + std::to_string(server.Port()));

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
