/*
 * Answers the health, readiness and metrics routes. Handles tells the caller which paths belong
 * here, and Handle expects one of those. Only the metrics route checks who is asking.
 */
#include "backend/Handlers/OpsHandler.h"

#include "backend/Envelope.h"
#include "core/Crypto.h"

namespace Nimbo {
namespace {

HttpResponse Json(int status, const char* body) {
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

}  // namespace

// Keep in step with Handle, which has no branch for an unknown path: a path added only here would
// be answered as metrics.
bool OpsHandler::Handles(std::string_view path) {
    return path == "/healthz" || path == "/readyz" || path == "/metrics";
}

HttpResponse OpsHandler::Handle(const HttpRequest& request) {
    if (request.method != "GET") return Envelope::ErrorResponse(405, "method not allowed");
    if (request.path == "/healthz") return Json(200, R"({"status": "alive"})");
    if (request.path == "/readyz") {
        return m_parts.database.Healthy() ? Json(200, R"({"status": "ready"})") : Json(503, R"({"status": "not ready"})");
    }
    const std::string_view* token = request.Header("X-Admin-Token");
    // The check for an empty configured token is needed because an empty header would otherwise
    // equal it and open the metrics to other machines.
    const bool tokenOk = !m_parts.adminToken.empty() && token &&
                         ZDCore::Utils::Crypto::ConstantTimeEquals(*token, m_parts.adminToken);
    if (!request.FromLoopback() && !tokenOk) return Envelope::ErrorResponse(403, "metrics answer only on this machine");
    HttpResponse response;
    response.contentType = "text/plain; version=0.0.4; charset=utf-8";
    // These three values are read anew for each request.
    response.body = m_parts.metrics.Render({
        {"nimbo_writer_queue_depth", "Writes waiting for the database writer.",
         static_cast<double>(m_parts.database.WriteQueueDepth())},
        {"nimbo_wal_bytes", "Size of the database's write-ahead log, bytes (-1: kept by the database server).",
         static_cast<double>(m_parts.database.WalBytes())},
        {"nimbo_registered_players", "Players registered in the database.",
         static_cast<double>(m_parts.players.Count())},
    });
    return response;
}

}  // namespace Nimbo
