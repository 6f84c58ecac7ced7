/*
 * Turns an uploaded list of events into rows and stores them as one batch under the player and the
 * request hash. Every event is checked before the store is touched, so one bad entry rejects the
 * whole upload.
 */
#include "backend/Handlers/AnalyticsHandler.h"

#include "core/JsonSerializer.h"

namespace Nimbo {

ApiResult AnalyticsHandler::Post(const ApiRequest& request) {
    if (!request.object.empty()) return Fail(404, "no such resource");
    const JsonList* events = request.args.GetList("events");
    if (!events) return Fail(400, "\"events\" must be a list");

    std::vector<AnalyticsEventRow> rows;
    rows.reserve(events->size());
    for (const JsonValue& entry : *events) {
        const JsonTable* e = entry.TryTable();
        const JsonValue* type = e ? e->Find("event_type") : nullptr;
        // An entry that is not a table leaves e null and so type null too; past this check e can
        // be used freely.
        if (!type || !type->IsString() || type->AsString().empty()) {
            return Fail(400, "each event needs an \"event_type\" text");
        }
        AnalyticsEventRow row;
        row.eventType = type->AsString();
        // Missing and null parameters are treated alike and leave parametersJson unset; any other
        // value that is not a table is refused.
        if (const JsonValue* parameters = e->Find("parameters"); parameters && !parameters->IsNull()) {
            if (!parameters->IsTable()) return Fail(400, "an event's \"parameters\" must be a table");
            row.parametersJson = ZDCore::Utils::JsonSerializer::JsonEncode(*parameters);
        }
        row.deviceTimeMs = e->GetInt64("device_time_ms");
        row.cumulativeSessionTime = e->GetInt64("cumulative_session_time");
        row.order = e->GetInt64("order");
        rows.push_back(std::move(row));
    }
    const bool force = request.args.GetBool("force_record_analytics");
    // Only Failed is an error. A batch stored before falls through to the same 201, so the client
    // can stop resending.
    if (m_analytics.StoreBatch(request.playerId, request.requestHash, rows, force, request.nowMs) ==
        AnalyticsStore::Outcome::Failed) {
        return Fail(500, "cannot store the events");
    }
    ApiAnswer answer;
    answer.code = 201;
    answer.message = "Created";
    answer.resources = JsonTable{{"hits", JsonValue::MakeTable()}, {"order", JsonValue::MakeList()}};
    return answer;
}

}  // namespace Nimbo
