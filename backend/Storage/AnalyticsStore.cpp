/*
 * Writes uploads of analytics events and reads them back for export and counting. StoreBatch first
 * claims the upload with a row in the batch table and adds the event rows only when that claim is
 * new, so the batch row decides whether a resend is ignored. The reading methods each take their
 * own read connection and give an empty result when there is none.
 */
#include "backend/Storage/AnalyticsStore.h"

namespace Nimbo {

AnalyticsStore::Outcome AnalyticsStore::StoreBatch(const std::string& playerId, const std::string& requestHash,
                                                   const std::vector<AnalyticsEventRow>& events, bool forceRecord,
                                                   int64_t nowMs) {
    // Set inside the callback and read after it, because the callback's own result only tells
    // success from failure.
    bool duplicate = false;
    const bool ok = m_database.Write([&](Connection& db) {
        Statement batch(db,
                        "INSERT INTO analytics_batches (player_id, request_hash, received_on, event_count) "
                        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
        batch.Bind(1, playerId).Bind(2, requestHash).Bind(3, nowMs).Bind(4, static_cast<int64_t>(events.size()));
        batch.Step();
        if (batch.Failed()) return false;
        // A conflict is not an error here: the insert succeeds but changes no row. An upload of
        // three events changes one row the first time and goes on to store three; its resend
        // changes none and ends as Duplicate.
        duplicate = db.Changes() == 0;
        if (duplicate) return true;
        for (const AnalyticsEventRow& e : events) {
            Statement insert(db,
                             "INSERT INTO analytics_events (player_id, request_hash, event_type, parameters, "
                             "device_time_ms, cumulative_session_time, event_order, force_record, received_on) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
            insert.Bind(1, playerId).Bind(2, requestHash).Bind(3, e.eventType).Bind(4, e.parametersJson);
            insert.Bind(5, e.deviceTimeMs).Bind(6, e.cumulativeSessionTime).Bind(7, e.order);
            insert.Bind(8, int64_t{forceRecord ? 1 : 0}).Bind(9, nowMs);
            insert.Step();
            // Batch row and events share one transaction, so a failed event must fail the whole
            // write; a batch row left alone would make the resend look like a duplicate.
            if (insert.Failed()) return false;
        }
        return true;
    });
    if (!ok) return Outcome::Failed;
    return duplicate ? Outcome::Duplicate : Outcome::Stored;
}

// Sorted by row id, which follows the order of storing and not the device's clock or event_order.
std::vector<StoredAnalyticsEvent> AnalyticsStore::EventsOf(const std::string& playerId) {
    std::vector<StoredAnalyticsEvent> events;
    auto db = m_database.Read();
    if (!db) return events;
    Statement query(*db,
                    "SELECT event_type, parameters, device_time_ms, cumulative_session_time, event_order, "
                    "request_hash, force_record, received_on FROM analytics_events WHERE player_id = ?1 ORDER BY id");
    query.Bind(1, playerId);
    while (query.Step()) {
        StoredAnalyticsEvent e;
        e.event.eventType = query.Text(0);
        // A NULL column stays nullopt, which keeps an event without parameters apart from one
        // whose text is empty.
        if (!query.IsNull(1)) e.event.parametersJson = query.Text(1);
        e.event.deviceTimeMs = query.Int(2);
        e.event.cumulativeSessionTime = query.Int(3);
        e.event.order = query.Int(4);
        e.requestHash = query.Text(5);
        e.forceRecord = query.Int(6) != 0;
        e.receivedOn = query.Int(7);
        events.push_back(std::move(e));
    }
    return events;
}

int64_t AnalyticsStore::CountEvents() {
    auto db = m_database.Read();
    if (!db) return 0;
    Statement query(*db, "SELECT COUNT(*) FROM analytics_events");
    return query.Step() ? query.Int(0) : 0;
}

// An upload without events still leaves a batch row, so it counts here but adds nothing to
// CountEvents.
int64_t AnalyticsStore::CountBatches() {
    auto db = m_database.Read();
    if (!db) return 0;
    Statement query(*db, "SELECT COUNT(*) FROM analytics_batches");
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace Nimbo
