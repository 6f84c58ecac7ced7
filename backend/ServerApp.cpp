#include "backend/ServerApp.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "backend/Auth.h"
#include "backend/Faults.h"
#include "backend/Handlers/AdminHandler.h"
#include "backend/Handlers/AnalyticsHandler.h"
#include "backend/Handlers/CrossPromotionHandler.h"
#include "backend/Handlers/GdprHandler.h"
#include "backend/Handlers/SettingsHandler.h"
#include "backend/Handlers/UsersHandler.h"
#include "backend/HttpServer.h"
#include "backend/Router.h"
#include "backend/Storage/AnalyticsStore.h"
#include "backend/Storage/ConsentStore.h"
#include "backend/Storage/Database.h"
#include "backend/Storage/PlayerStore.h"
#include "backend/Storage/RecordStore.h"
#include "core/Debugger.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace Nimbo {
namespace {

// The economy endpoints: answered 404 until the server offers them.
const char* const UNAVAILABLE_ENDPOINTS[] = {"bank", "currencies", "inventory-items", "inventory", "products",
                                             "partial-online-data"};

int Fail(const std::string& message) {
    std::fprintf(stderr, "nimbo-server: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RunServer(Options options) {
    if (options.log) Engine::Log::SetEnabled(true);
    // SIGINT and SIGTERM are taken by one waiting thread (below); every thread started from here on
    // inherits the blocked mask, so no worker is interrupted. SIGPIPE: a peer gone mid-write is an error
    // return, not a kill.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    if (!ApplyDefaults(options, error)) return Fail(error);

    auto database = Database::Open(options.db, error);
    if (!database) return Fail("cannot open the database " + options.db + ": " + error);
    PlayerStore players(*database);
    ConsentStore consents(*database);
    AnalyticsStore analytics(*database);
    RecordStore records(*database);
    auto auth = Auth::Open(options.db + ".key", players, error);
    if (!auth) return Fail(error);

    const int64_t now = Engine::Clock::NowMs();
    SettingsHandler settings(records, options.settings, !options.settingsGiven);
    if (!settings.Load(now, error)) return Fail(error);
    CrossPromotionHandler crossPromotion(records, options.content);
    if (!crossPromotion.Load(now, error)) return Fail(error);
    UsersHandler users(players, consents, *auth);
    GdprHandler gdpr(consents);
    AnalyticsHandler analyticsHandler(analytics);
    FaultSwitches faults;

    Router router(*auth, faults);
    using Access = Router::Access;
    router.Add("POST", "users", Access::Public, [&](const ApiRequest& r) { return users.Register(r); });
    router.Add("GET", "users", Access::Player, [&](const ApiRequest& r) { return users.Get(r); });
    router.Add("PUT", "users", Access::Player, [&](const ApiRequest& r) { return users.Update(r); });
    router.Add("GET", "games-settings", Access::Player, [&](const ApiRequest& r) { return settings.Get(r); });
    router.Add("GET", "cross-promotion", Access::Player, [&](const ApiRequest& r) { return crossPromotion.Get(r); });
    router.Add("PUT", "gdpr", Access::Player, [&](const ApiRequest& r) { return gdpr.Put(r); });
    router.Add("POST", "analytics_events", Access::Player, [&](const ApiRequest& r) { return analyticsHandler.Post(r); });
    for (const char* endpoint : UNAVAILABLE_ENDPOINTS) router.AddUnavailable(endpoint);

    std::unique_ptr<AdminHandler> admin;
    if (!options.adminToken.empty()) {
        admin = std::make_unique<AdminHandler>(
            options.adminToken, AdminHandler::Parts{faults, players, consents, analytics, settings, crossPromotion, database.get()});
        router.SetAdmin([&admin](const HttpRequest& r) { return admin->Handle(r); });
    }

    HttpServer::Config config;
    config.bind = options.bind;
    config.port = options.port;
    config.cert = options.cert;
    config.key = options.key;
    config.threads = options.threads;
    config.maxBody = options.maxBody;
    config.mediaDir = options.content + "/media";
    config.log = options.log;
    HttpServer server(config, [&router](const HttpRequest& r) { return router.Handle(r); });
    if (!server.Bind(error)) return Fail(error);

    const bool ipv6 = options.bind.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", ipv6 ? "[" : "", options.bind.c_str(), ipv6 ? "]" : "", server.Port());
    std::fflush(stdout);

    std::atomic<bool> serving{true};
    std::thread signalWaiter([&] {
        const timespec tick{0, 200 * 1000 * 1000};
        while (serving.load()) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                ZDCore::Debugger::Log("stop signal: shutting down", ZDCore::Subsystem::Server);
                // A stop that arrives before the accept loop has started is ignored by the HTTP layer, so keep
                // asking until Run() has returned (a signal right after the listening line otherwise hangs).
                while (serving.load()) {
                    server.Stop();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return;
            }
        }
    });
    const bool served = server.Run();
    serving.store(false);
    signalWaiter.join();
    return served ? 0 : Fail("serving stopped with an error");
}

}  // namespace Nimbo
