#pragma once
// The operator's and the tests' routes, under "/admin/". Present only when the server was given an admin
// token, answered only to peers on this machine, and only with the header "X-Admin-Token" equal to the token
// (compared in constant time). Answers are plain JSON, failures the error envelope.
//
//   POST   /admin/faults   {"endpoint": name or "*" (default), "count": N (default 1), and one or more of
//                           "status": 202|421|423|426|428|503, "freeze_requests": true, "delay_ms": ms,
//                           "close_mid_body": true}  arms fault switches for the next N calls
//   GET    /admin/faults   the armed faults
//   DELETE /admin/faults   disarms them all
//   GET    /admin/stats    {"players", "consent_records", "analytics_events", "analytics_batches",
//                           "writes_committed" (units of writing this process committed)}
//   POST   /admin/reload   reads the settings document and the cross-promotion list again
//   POST   /admin/consent  {"player_id", "consent_list": [...]} sets consents as the operator (any status,
//                           e.g. "admin_revoked"), whatever their device times
//   GET    /admin/players/ID   everything stored about one player (a data-protection export):
//                           {"player": the record as the client sees it, "consent_record": record or null,
//                            "analytics_events": [{"event_type", "parameters", "device_time_ms",
//                            "cumulative_session_time", "order", "force_record", "received_on"}, ...],
//                            "economy": null when never touched, else {"bank", "base_inventory",
//                            "mutation_history_data": the records as the client sees them, "mutations":
//                            [{"mutation_index", "object_type", "code", "amount", "description",
//                            "applied_on"}, ...] in index order}}
//   DELETE /admin/players/ID   erases it all (consent, analytics, economy, the player record) in one transaction;
//                           the player's signatures stop verifying
//   GET    /admin/analytics_events[?player_id=ID]  the stored analytics events (AdminAnalyticsEvents.h)
//
// Ownership: borrows everything it reports on or changes. Thread-safe.
#include <string>

#include "backend/Auth.h"
#include "backend/Faults.h"
#include "backend/Handlers/CrossPromotionHandler.h"
#include "backend/Handlers/SettingsHandler.h"
#include "backend/HttpTypes.h"
#include "backend/Storage/AnalyticsStore.h"
#include "backend/Storage/ConsentStore.h"
#include "backend/Storage/PlayerStore.h"

namespace Nimbo {

class EconomyHandler;
class EconomyStore;

/// The admin routes.
class AdminHandler {
public:
    /// What the admin routes reach.
    struct Parts {
        FaultSwitches& faults;
        PlayerStore& players;
        ConsentStore& consents;
        AnalyticsStore& analytics;
        SettingsHandler& settings;
        CrossPromotionHandler& crossPromotion;
        Auth& auth;
        Database& database;
        EconomyStore& economyStore;
        EconomyHandler* economy = nullptr;  ///< reloaded with the other content when set
    };

    /// `token`: the admin token (not empty).
    AdminHandler(std::string token, Parts parts) : m_token(std::move(token)), m_parts(parts) {}

    /// Answers one "/admin/..." request.
    HttpResponse Handle(const HttpRequest& request);

private:
    HttpResponse ArmFaults(const HttpRequest& request);
    HttpResponse SetConsent(const HttpRequest& request);
    HttpResponse Reload();
    HttpResponse Stats();
    HttpResponse ExportPlayer(const std::string& playerId);
    HttpResponse ErasePlayer(const std::string& playerId);

    const std::string m_token;
    Parts m_parts;
};

}  // namespace Nimbo
