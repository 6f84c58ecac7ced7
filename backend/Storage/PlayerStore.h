#pragma once
// Players: one row per registered install, with the device facts and tokens the client reports.
// The creation key is not stored: it is derived from the player id (see Auth), so a copy of the
// database alone cannot sign requests.
//
// Write order: each field the client can change remembers the request time of the write that last set it.
// A write sets a field only when its own request time is not older than that (so a request captured earlier
// and replayed, or a queued request that arrives after a newer one, cannot roll the field back), while a
// queued request arriving hours late still applies to every field nothing newer has written. A request seen
// before (same signature) changes nothing at all. Fields are ordered one by one because the client sends its
// single-field updates (country, advertising id, push token) together and they may arrive in any order.
//
// Reads do not write: "last_active" of a player who only reads is noted in memory and written for all such
// players together once a second (and when the store closes).
//
// Ownership: borrows the Database; owns the pending "last seen" times and the thread that writes them.
// Thread-safe.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "backend/Storage/Database.h"
#include "backend/Storage/WriteLog.h"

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
    explicit PlayerStore(Database& database);
    /// Writes the pending "last seen" times.
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    /// Outcome of Insert.
    enum class InsertResult { Inserted, IdTaken, Failed };
    /// Adds a new player (durable before it returns); IdTaken when the object id exists already (the caller
    /// draws another).
    InsertResult Insert(const PlayerRow& player);
    /// The player, or nullopt when unknown (or on a database error, logged).
    std::optional<PlayerRow> Find(const std::string& objectId);
    /// True when the player exists.
    bool Exists(const std::string& objectId);

    /// Outcome of Update.
    enum class UpdateOutcome {
        Applied,  ///< the write was applied (fields it carried that nothing newer had set)
        Replay,   ///< the same request was applied before: nothing changed
        Unknown,  ///< no such player
        Failed,   ///< database error
    };
    struct UpdateResult {
        UpdateOutcome outcome = UpdateOutcome::Failed;
        std::optional<PlayerRow> player;  ///< the player after the write (Applied, Replay)
    };
    /// Applies the write's fields in write order (see the file comment), sets last_active to `nowMs`, and
    /// when a field really changed moves updated_on to a time strictly later than before (at least `nowMs`),
    /// so a client holding the old copy takes the new one. Durable before it returns.
    UpdateResult Update(const std::string& objectId, const PlayerUpdate& update, const WriteStamp& stamp,
                        int64_t nowMs);
    /// Notes that the player was seen (last_active) without writing now: written within a second, together
    /// with every other player seen meanwhile. Find shows it at once.
    void NoteSeen(const std::string& objectId, int64_t nowMs);
    /// Writes the pending "last seen" times now.
    void FlushSeen();
    /// Removes everything stored about the player in one transaction: its consent record, its analytics,
    /// its write log and its record (a data-protection erasure). False when the player is unknown or on a
    /// database error.
    bool Erase(const std::string& objectId);
    /// Number of players.
    int64_t Count();
    /// Players registered by this process since it started.
    int64_t Registrations() const { return m_registrations.load(); }

private:
    void FlushLoop();

    Database& m_database;
    std::atomic<int64_t> m_registrations{0};
    std::mutex m_seenMutex;  // guards m_seen and m_stopping
    std::condition_variable m_seenWake;
    std::unordered_map<std::string, int64_t> m_seen;  // player id -> last seen, not yet written
    bool m_stopping = false;
    std::thread m_flusher;
};

}  // namespace Nimbo
