/*
 * Builds the server's request-answering half and passes requests into it. Open applies the option
 * defaults, opens the database, puts the stores and the signature check on top of it, loads the
 * handlers' content and then fills the router with lambdas that call those handlers; the first
 * step that fails ends it with null. The built objects live together in one heap-held Parts and
 * refer to each other there, so the order of building matters. Handle then gives operations paths
 * to their own handler and leaves the rest to the router.
 */
#include "backend/ServerCore.h"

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
#include "backend/Metrics.h"
#include "backend/RateLimiter.h"
#include "backend/Router.h"
#include "backend/Storage/AnalyticsStore.h"
#include "backend/Storage/ConsentStore.h"
#include "backend/Storage/Database.h"
#include "backend/Storage/EconomyStore.h"
#include "backend/Storage/PlayerStore.h"
#include "backend/Storage/RecordStore.h"
#include "engine/Clock.h"

namespace Nimbo {

/// Everything a ServerCore owns, in the order it is built (later parts borrow earlier ones).
struct ServerCore::Parts {
    // Members are destroyed in reverse order, so the router goes before the handlers its routes
    // call, and the stores go before the database they borrow. A new member belongs below whatever
    // it keeps a reference to.
    Options options;
    std::unique_ptr<Database> database;
    std::unique_ptr<PlayerStore> players;
    std::unique_ptr<ConsentStore> consents;
    std::unique_ptr<AnalyticsStore> analytics;
    std::unique_ptr<RecordStore> records;
    std::unique_ptr<EconomyStore> economyStore;
    std::unique_ptr<Auth> auth;
    std::unique_ptr<SettingsHandler> settings;
    std::unique_ptr<CrossPromotionHandler> crossPromotion;
    std::unique_ptr<EconomyHandler> economy;
    std::unique_ptr<UsersHandler> users;
    std::unique_ptr<GdprHandler> gdpr;
    std::unique_ptr<AnalyticsHandler> analyticsHandler;
    // Held by value: the router and the admin handler are both given this one object, so they
    // share its state.
    FaultSwitches faults;
    std::unique_ptr<RateLimiter> registrations;
    std::unique_ptr<Router> router;
    std::unique_ptr<AdminHandler> admin;
    std::unique_ptr<Metrics> metrics;
    std::unique_ptr<OpsHandler> ops;
};

ServerCore::ServerCore(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}
// Defaulted here and not in the header because destroying the unique_ptr needs the complete Parts,
// which only this file defines.
ServerCore::~ServerCore() = default;

const Options& ServerCore::options() const { return m_parts->options; }
Database& ServerCore::database() { return *m_parts->database; }
Metrics& ServerCore::metrics() { return *m_parts->metrics; }

// The operations handler claims its paths first, so a router endpoint with the same path would not
// be reached.
HttpResponse ServerCore::Handle(const HttpRequest& request) const {
    return OpsHandler::Handles(request.path) ? m_parts->ops->Handle(request) : m_parts->router->Handle(request);
}

std::unique_ptr<ServerCore> ServerCore::Open(Options options, std::string& error) {
    if (!ApplyDefaults(options, error)) return nullptr;
    auto p = std::make_unique<Parts>();
    // The options move into Parts before anything reads them through o. The parameter ends with
    // this call, while the copy in Parts lasts as long as the core and is what options() returns.
    p->options = std::move(options);
    const Options& o = p->options;

    p->database = Database::Open(o.db, error);
    if (!p->database) {
        // The right side is put together before the assignment, so the reason reported by
        // Database::Open is kept at the end of the longer message.
        error = "cannot open the database " + Database::Describe(o.db) + ": " + error;
        return nullptr;
    }
    Database& database = *p->database;
    p->players = std::make_unique<PlayerStore>(database);
    p->consents = std::make_unique<ConsentStore>(database);
    p->analytics = std::make_unique<AnalyticsStore>(database);
    p->records = std::make_unique<RecordStore>(database);
    p->economyStore = std::make_unique<EconomyStore>(database);
    // Needs the player store, so it comes after the stores. On failure the error text is passed on
    // as Auth::Open left it.
    p->auth = Auth::Open(o.secret, *p->players, error);
    if (!p->auth) return nullptr;

    // One reading of the clock serves the three loads below, so they all work with the same time.
    const int64_t now = Engine::Clock::NowMs();
    p->settings = std::make_unique<SettingsHandler>(*p->records, o.settings, !o.settingsGiven);
    if (!p->settings->Load(now, error)) return nullptr;
    p->crossPromotion = std::make_unique<CrossPromotionHandler>(*p->records, o.content);
    if (!p->crossPromotion->Load(now, error)) return nullptr;
    p->economy = std::make_unique<EconomyHandler>(*p->records, *p->economyStore, o.content);
    if (!p->economy->Load(now, error)) return nullptr;
    p->users = std::make_unique<UsersHandler>(*p->players, *p->consents, *p->auth);
    p->gdpr = std::make_unique<GdprHandler>(*p->consents);
    p->analyticsHandler = std::make_unique<AnalyticsHandler>(*p->analytics);

    p->router = std::make_unique<Router>(*p->auth, p->faults);
    Router& router = *p->router;
    router.SetMaxTextLength(o.maxText);
    using Access = Router::Access;
    // Built before the registration route that draws on it; rate and burst come from the options.
    p->registrations = std::make_unique<RateLimiter>(o.registerPerMinute, o.registerBurst);
    RateLimiter& registrations = *p->registrations;
    UsersHandler& users = *p->users;
    SettingsHandler& settings = *p->settings;
    CrossPromotionHandler& crossPromotion = *p->crossPromotion;
    GdprHandler& gdpr = *p->gdpr;
    AnalyticsHandler& analyticsHandler = *p->analyticsHandler;
    EconomyHandler& economy = *p->economy;
    // The routes capture by reference, but what they name are references to objects inside Parts,
    // not locals of this function, so they stay valid after Open returns and after the pointer to
    // Parts is moved. Capturing a plain local such as now this way would leave it dangling.
    router.Add("POST", "users", Access::Public, [&](const ApiRequest& r) {
        // The limiter is asked before Register runs, so a refused call gets 429 and creates no
        // player. This is the one public route, where no signature names a player, so the client
        // address is the key.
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

    // With an empty token no admin handler exists and the router is never given one, which leaves
    // the admin paths unknown.
    if (!o.adminToken.empty()) {
        p->admin = std::make_unique<AdminHandler>(
            o.adminToken, AdminHandler::Parts{p->faults, *p->players, *p->consents, *p->analytics, settings,
                                              crossPromotion, *p->auth, database, *p->economyStore,
                                              &economy});
        // The lambda copies the raw pointer; Parts keeps the ownership.
        router.SetAdmin([admin = p->admin.get()](const HttpRequest& r) { return admin->Handle(r); });
    }

    // The metrics get five names that have no route above, followed by the eleven routed
    // endpoints. The second list is kept by hand, so a new route needs its endpoint added there
    // too.
    std::vector<std::string> endpoints{"admin", "content", "healthz", "readyz", "metrics"};
    for (const char* endpoint : {"users", "games-settings", "cross-promotion", "gdpr", "analytics_events", "bank",
                                 "currencies", "inventory-items", "inventory", "products", "partial-online-data"}) {
        endpoints.emplace_back(endpoint);
    }
    p->metrics = std::make_unique<Metrics>(endpoints);
    p->ops = std::make_unique<OpsHandler>(OpsHandler::Parts{*p->metrics, database, *p->players, o.adminToken});
    // The constructor is private, so make_unique cannot call it and the object is created with
    // new.
    return std::unique_ptr<ServerCore>(new ServerCore(std::move(p)));
}

}  // namespace Nimbo
