#pragma once
// The operations routes, outside the client's API (no payload, no signature):
//   GET /healthz   200 {"status": "alive"} while the process serves
//   GET /readyz    200 {"status": "ready"} when the database answers a query, else 503 {"status": "not ready"}
//   GET /metrics   the Prometheus text exposition (Metrics, plus the writer's queue, the write-ahead log and
//                  the registered players); answered to loopback peers, and to others only with the admin
//                  token in "X-Admin-Token" (403 otherwise)
//
// Ownership: borrows what it reports on. Thread-safe.
#include <string>
#include <string_view>

#include "backend/HttpTypes.h"
#include "backend/Metrics.h"
#include "backend/Storage/Database.h"
#include "backend/Storage/PlayerStore.h"

namespace Nimbo {

/// The operations routes.
class OpsHandler {
public:
    /// What the routes report on; `adminToken` may be empty (then /metrics is for loopback peers only).
    struct Parts {
        Metrics& metrics;
        Database& database;
        PlayerStore& players;
        std::string adminToken;
    };

    explicit OpsHandler(Parts parts) : m_parts(std::move(parts)) {}

    /// True for the paths this handler answers.
    static bool Handles(std::string_view path);
    /// Answers one of them.
    HttpResponse Handle(const HttpRequest& request);

private:
    Parts m_parts;
};

}  // namespace Nimbo
