#pragma once
// Consent records: at most one per player, holding one element per consent id (the consent text's
// version, or the device's ad-tracking consent) with its status and the device time of the answer.
//
// Ownership: borrows the Database; holds no state of its own. Thread-safe.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/Storage/Database.h"
#include "backend/Storage/WriteLog.h"

namespace Nimbo {

/// One consent of a record.
struct ConsentElement {
    std::string consentId;
    std::string status;      ///< "consented", "refused", or a status the operator set ("admin_revoked")
    int64_t deviceTime = 0;  ///< epoch ms of the answer on the device
};

/// A player's consent record as stored; elements in the order they were first given.
struct ConsentRecordRow {
    std::string objectId;
    std::string playerId;
    int64_t createdOn = 0;
    int64_t updatedOn = 0;
    std::vector<ConsentElement> consents;
};

/// Reads and writes consent records.
class ConsentStore {
public:
    explicit ConsentStore(Database& database) : m_database(database) {}

    /// The player's record, or nullopt when it has none.
    std::optional<ConsentRecordRow> Find(const std::string& playerId);

    /// How Apply treats an element older than the stored one.
    enum class Policy {
        NewerWins,  ///< a player's upload: an element whose device_time is earlier than the stored one is ignored
        Overwrite,  ///< the operator's change: always written
    };
    /// Writes the elements into the player's record (creating it, with the id `newObjectId()` gives, when
    /// the player has none). updated_on moves strictly later whenever something changed. A player's request
    /// (`stamp` not null) seen before changes nothing. Durable before it returns. The record after the
    /// change, or nullopt on a database error.
    std::optional<ConsentRecordRow> Apply(const std::string& playerId, const std::vector<ConsentElement>& elements,
                                          Policy policy, const WriteStamp* stamp, int64_t nowMs,
                                          const std::function<std::string()>& newObjectId);
    /// Number of consent records.
    int64_t Count();

private:
    Database& m_database;
};

}  // namespace Nimbo
