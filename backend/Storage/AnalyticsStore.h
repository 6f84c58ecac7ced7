#pragma once
// Analytics events uploaded by players, stored exactly once per upload: an upload is identified by the
// player and its request signature (the client reuses the signature when it resends), and a second upload
// with the same pair stores nothing.
//
// Ownership: borrows the Database; holds no state of its own. Thread-safe.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/Storage/Database.h"

namespace Nimbo {

/// One event of an upload.
struct AnalyticsEventRow {
    std::string eventType;
    std::optional<std::string> parametersJson;  ///< JSON text of the parameter table; nullopt for none
    int64_t deviceTimeMs = 0;
    int64_t cumulativeSessionTime = 0;  ///< seconds
    int64_t order = 0;
};

/// One stored event, as export shows it.
struct StoredAnalyticsEvent {
    AnalyticsEventRow event;
    std::string requestHash;  ///< the upload it came with
    bool forceRecord = false;
    int64_t receivedOn = 0;   ///< server time, epoch ms
};

/// Reads and writes the analytics tables.
class AnalyticsStore {
public:
    explicit AnalyticsStore(Database& database) : m_database(database) {}

    /// Outcome of StoreBatch.
    enum class Outcome { Stored, Duplicate, Failed };
    /// Stores the events of one upload in one transaction, unless the same player already uploaded with the
    /// same request hash (Duplicate: nothing is written).
    Outcome StoreBatch(const std::string& playerId, const std::string& requestHash,
                       const std::vector<AnalyticsEventRow>& events, bool forceRecord, int64_t nowMs);
    /// Every stored event of the player, in the order they were stored.
    std::vector<StoredAnalyticsEvent> EventsOf(const std::string& playerId);
    /// Number of stored events.
    int64_t CountEvents();
    /// Number of distinct uploads stored.
    int64_t CountBatches();

private:
    Database& m_database;
};

}  // namespace Nimbo
