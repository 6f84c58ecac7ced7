#pragma once
// Players: one row per registered install, with the device facts and tokens the client reports.
// The creation key is not stored: it is derived from the player id (see Auth), so a copy of the
// database alone cannot sign requests.
//
// Ownership: borrows the Database; holds no state of its own. Thread-safe.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/Storage/Database.h"

namespace Nimbo {

/// One player as stored.
struct PlayerRow {
    std::string objectId;
    std::string installId;
    std::string gameEditionId;
    std::string gameEditionVersion;
    std::string locale;
    std::string country;
    std::string pushNotificationToken;
    std::string advertisingId;
    std::string vendorId;
    std::string facebookBusinessToken;
    std::string facebookId;
    std::string name;
    std::string clientAbGroupsJson = "{}";  ///< JSON text of the test id -> group letter table
    std::string acquisitionJson = "[]";     ///< JSON text of the list of acquisition tables
    std::string status = "active";
    std::string playerType = "regular_player";
    int64_t createdOn = 0;   ///< epoch ms
    int64_t updatedOn = 0;   ///< epoch ms
    int64_t lastActive = 0;  ///< epoch ms
};

/// The fields an update may change; nullopt leaves a field as it is.
struct PlayerUpdate {
    std::optional<std::string> country;
    std::optional<std::string> pushNotificationToken;
    std::optional<std::string> advertisingId;
    std::optional<std::string> vendorId;
    std::optional<std::string> facebookBusinessToken;
    std::optional<std::string> facebookId;
    std::optional<std::string> name;
    std::optional<std::string> appendAcquisitionJson;  ///< JSON text of one acquisition table to append to the list
};

/// Reads and writes the players table.
class PlayerStore {
public:
    explicit PlayerStore(Database& database) : m_database(database) {}

    /// Outcome of Insert.
    enum class InsertResult { Inserted, IdTaken, Failed };
    /// Adds a new player; IdTaken when the object id exists already (the caller draws another).
    InsertResult Insert(const PlayerRow& player);
    /// The player, or nullopt when unknown (or on a database error, logged).
    std::optional<PlayerRow> Find(const std::string& objectId);
    /// True when the player exists.
    bool Exists(const std::string& objectId);
    /// Applies the given fields, sets last_active to `nowMs` and moves updated_on to a time strictly later
    /// than before (at least `nowMs`), so a client holding the old copy always takes the new one.
    /// The updated player, or nullopt when unknown or on error.
    std::optional<PlayerRow> Update(const std::string& objectId, const PlayerUpdate& update, int64_t nowMs);
    /// Notes that the player was seen (last_active), without changing updated_on.
    void Touch(const std::string& objectId, int64_t nowMs);
    /// Number of players.
    int64_t Count();

private:
    Database& m_database;
};

}  // namespace Nimbo
