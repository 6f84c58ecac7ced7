#pragma once
// The admin route that lists stored analytics events, for tests and operators (reached through
// AdminHandler, behind its loopback and token checks):
//
//   GET /admin/analytics_events[?player_id=ID]   {"events": [{"player_id", "request_hash", "event_type",
//                                                 "parameters" (table or null), "device_time_ms",
//                                                 "cumulative_session_time", "order"}, ...], "ok": true}
//                                                 in storage order; without player_id, every player's
//
// Ownership: borrows the database. Thread-safe.
#include "backend/HttpTypes.h"
#include "backend/Storage/Database.h"

namespace Nimbo {

/// The analytics listing route.
class AdminAnalyticsEvents {
public:
    static constexpr const char* PATH = "/admin/analytics_events";
    /// Answers one listing request.
    static HttpResponse List(Database& database, const HttpRequest& request);
};

}  // namespace Nimbo
