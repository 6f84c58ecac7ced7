/*
 * Reads stored analytics events straight from the database, for one player or for all, and answers
 * them as one JSON document. The whole list is collected before encoding, so a read that fails
 * midway gives a plain 500 and not a shortened list.
 */
#include "backend/Handlers/AdminAnalyticsEvents.h"

#include "backend/Envelope.h"
#include "core/JsonSerializer.h"

namespace Nimbo {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonSerializer;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

HttpResponse AdminAnalyticsEvents::List(Database& database, const HttpRequest& request) {
    auto db = database.Read();
    if (!db) return Envelope::ErrorResponse(500, "the database is not available");
    const std::string_view* player = request.Query("player_id");
    // Both queries select the same columns in the same order, because the loop below reads them by
    // position. A column added to one must be added to the other.
    Statement query(*db, player ? "SELECT player_id, request_hash, event_type, parameters, device_time_ms, "
                                  "cumulative_session_time, event_order FROM analytics_events WHERE player_id = ?1 "
                                  "ORDER BY id"
                                : "SELECT player_id, request_hash, event_type, parameters, device_time_ms, "
                                  "cumulative_session_time, event_order FROM analytics_events ORDER BY id");
    // Only the filtered query has a ?1 to bind.
    if (player) query.Bind(1, *player);
    JsonList events;
    while (query.Step()) {
        JsonValue parameters;
        // The column holds JSON text, decoded here so that it nests as a table and not as a quoted
        // string. A NULL column leaves the value null.
        if (!query.IsNull(3)) parameters = JsonSerializer::JsonDecode(query.Text(3));
        events.emplace_back(JsonTable{{"player_id", JsonValue(query.Text(0))},
                                      {"request_hash", JsonValue(query.Text(1))},
                                      {"event_type", JsonValue(query.Text(2))},
                                      {"parameters", std::move(parameters)},
                                      {"device_time_ms", JsonValue(query.Int(4))},
                                      {"cumulative_session_time", JsonValue(query.Int(5))},
                                      {"order", JsonValue(query.Int(6))}});
    }
    // The loop ends both after the last row and on an error; this check tells the two apart.
    if (query.Failed()) return Envelope::ErrorResponse(500, "cannot read the events");
    HttpResponse response;
    response.body = JsonSerializer::JsonEncode(JsonValue(JsonTable{{"events", JsonValue(std::move(events))},
                                                                   {"ok", JsonValue(true)}}))
                        .value_or("{}");
    return response;
}

}  // namespace Nimbo
