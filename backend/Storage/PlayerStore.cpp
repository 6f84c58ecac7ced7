#include "backend/Storage/PlayerStore.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace Nimbo {
namespace {

// How long a read's "last seen" waits in memory before it is written, and how many players may wait.
constexpr auto SEEN_FLUSH_INTERVAL = std::chrono::seconds(1);
constexpr std::size_t SEEN_FLUSH_AT = 10000;

constexpr const char* SELECT_PLAYER =
    "SELECT object_id, install_id, game_edition_id, game_edition_version, locale, country, "
    "push_notification_token, advertising_id, vendor_id, facebook_business_token, facebook_id, name, "
    "client_ab_groups, acquisition, status, player_type, created_on, updated_on, last_active, "
    "country_time, push_notification_token_time, advertising_id_time, vendor_id_time, "
    "facebook_business_token_time, facebook_id_time, name_time "
    "FROM players WHERE object_id = ?1";
constexpr int FIRST_TIME_COLUMN = 19;

/// A field the client can change: where the update carries it and where the row holds it, in the order of
/// the time columns.
struct Field {
    std::optional<std::string> PlayerUpdate::*update;
    std::string PlayerRow::*value;
};
constexpr Field FIELDS[] = {
    {&PlayerUpdate::country, &PlayerRow::country},
    {&PlayerUpdate::pushNotificationToken, &PlayerRow::pushNotificationToken},
    {&PlayerUpdate::advertisingId, &PlayerRow::advertisingId},
    {&PlayerUpdate::vendorId, &PlayerRow::vendorId},
    {&PlayerUpdate::facebookBusinessToken, &PlayerRow::facebookBusinessToken},
    {&PlayerUpdate::facebookId, &PlayerRow::facebookId},
    {&PlayerUpdate::name, &PlayerRow::name},
};
constexpr int FIELD_COUNT = static_cast<int>(std::size(FIELDS));

struct StoredPlayer {
    PlayerRow row;
    int64_t times[FIELD_COUNT] = {};
};

PlayerRow ReadPlayer(const Statement& row) {
    PlayerRow p;
    p.objectId = row.Text(0);
    p.installId = row.Text(1);
    p.gameEditionId = row.Text(2);
    p.gameEditionVersion = row.Text(3);
    p.locale = row.Text(4);
    p.country = row.Text(5);
    p.pushNotificationToken = row.Text(6);
    p.advertisingId = row.Text(7);
    p.vendorId = row.Text(8);
    p.facebookBusinessToken = row.Text(9);
    p.facebookId = row.Text(10);
    p.name = row.Text(11);
    p.clientAbGroupsJson = row.Text(12);
    p.acquisitionJson = row.Text(13);
    p.status = row.Text(14);
    p.playerType = row.Text(15);
    p.createdOn = row.Int(16);
    p.updatedOn = row.Int(17);
    p.lastActive = row.Int(18);
    return p;
}

std::optional<StoredPlayer> FindOn(Connection& db, const std::string& objectId) {
    Statement query(db, SELECT_PLAYER);
    query.Bind(1, objectId);
    if (!query.Step()) return std::nullopt;
    StoredPlayer stored{ReadPlayer(query)};
    for (int i = 0; i < FIELD_COUNT; ++i) stored.times[i] = query.Int(FIRST_TIME_COLUMN + i);
    return stored;
}

// The acquisition list's JSON text with one more table at its end (the stored list is always our own text).
std::string AppendToList(std::string list, const std::string& item) {
    while (!list.empty() && (list.back() == ' ' || list.back() == '\n')) list.pop_back();
    if (list.size() < 2 || list.front() != '[' || list.back() != ']') return "[" + item + "]";
    list.pop_back();
    const bool empty = list.find_first_not_of(" \n", 1) == std::string::npos;
    return list + (empty ? "" : ", ") + item + "]";
}

}  // namespace

PlayerStore::PlayerStore(Database& database) : m_database(database), m_flusher([this] { FlushLoop(); }) {}

PlayerStore::~PlayerStore() {
    {
        std::lock_guard lock(m_seenMutex);
        m_stopping = true;
    }
    m_seenWake.notify_one();
    m_flusher.join();
    FlushSeen();
}

PlayerStore::InsertResult PlayerStore::Insert(const PlayerRow& p) {
    bool taken = false;
    const bool ok = m_database.Write(
        [&](Connection& db) {
            // DO NOTHING rather than a constraint error: a failed statement would end the whole transaction
            // on some engines.
            Statement insert(
                db,
                "INSERT INTO players (object_id, install_id, game_edition_id, game_edition_version, locale, "
                "country, push_notification_token, advertising_id, vendor_id, facebook_business_token, "
                "facebook_id, name, client_ab_groups, acquisition, status, player_type, created_on, "
                "updated_on, last_active) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19) "
                "ON CONFLICT DO NOTHING");
            insert.Bind(1, p.objectId).Bind(2, p.installId).Bind(3, p.gameEditionId).Bind(4, p.gameEditionVersion);
            insert.Bind(5, p.locale).Bind(6, p.country).Bind(7, p.pushNotificationToken).Bind(8, p.advertisingId);
            insert.Bind(9, p.vendorId).Bind(10, p.facebookBusinessToken).Bind(11, p.facebookId).Bind(12, p.name);
            insert.Bind(13, p.clientAbGroupsJson).Bind(14, p.acquisitionJson).Bind(15, p.status);
            insert.Bind(16, p.playerType).Bind(17, p.createdOn).Bind(18, p.updatedOn).Bind(19, p.lastActive);
            if (!insert.Run()) return false;
            taken = db.Changes() == 0;
            return !taken;
        },
        Durability::Full);
    if (ok) {
        ++m_registrations;
        return InsertResult::Inserted;
    }
    return taken ? InsertResult::IdTaken : InsertResult::Failed;
}

std::optional<PlayerRow> PlayerStore::Find(const std::string& objectId) {
    std::optional<PlayerRow> player;
    {
        auto db = m_database.Read();
        if (!db) return std::nullopt;
        auto stored = FindOn(*db, objectId);
        if (!stored) return std::nullopt;
        player = std::move(stored->row);
    }
    std::lock_guard lock(m_seenMutex);
    if (auto it = m_seen.find(objectId); it != m_seen.end()) player->lastActive = std::max(player->lastActive, it->second);
    return player;
}

bool PlayerStore::Exists(const std::string& objectId) {
    auto db = m_database.Read();
    if (!db) return false;
    Statement query(*db, "SELECT 1 FROM players WHERE object_id = ?1");
    query.Bind(1, objectId);
    return query.Step();
}

PlayerStore::UpdateResult PlayerStore::Update(const std::string& objectId, const PlayerUpdate& u,
                                              const WriteStamp& stamp, int64_t nowMs) {
    UpdateResult result;
    const bool ok = m_database.Write(
        [&](Connection& db) {
            result = UpdateResult{};
            const WriteLog::Claim claim = WriteLog::ClaimWrite(db, objectId, stamp, nowMs);
            if (claim == WriteLog::Claim::Failed) return false;
            // The first statement on the row takes its lock, so a write through another server waits here
            // and then reads what that one committed.
            Statement seen(db,
                           "UPDATE players SET last_active = CASE WHEN ?2 > last_active THEN ?2 ELSE last_active END "
                           "WHERE object_id = ?1");
            if (!seen.Bind(1, objectId).Bind(2, nowMs).Run()) return false;
            if (db.Changes() == 0) {
                result.outcome = UpdateOutcome::Unknown;
                return false;
            }
            auto stored = FindOn(db, objectId);
            if (!stored) return false;
            if (claim == WriteLog::Claim::Replay) {
                result.outcome = UpdateOutcome::Replay;
                result.player = std::move(stored->row);
                return true;
            }

            PlayerRow& row = stored->row;
            bool changed = false;
            for (int i = 0; i < FIELD_COUNT; ++i) {
                const std::optional<std::string>& value = u.*(FIELDS[i].update);
                if (!value || stamp.time < stored->times[i]) continue;  // absent, or something newer set it
                stored->times[i] = stamp.time;
                if (row.*(FIELDS[i].value) != *value) {
                    row.*(FIELDS[i].value) = *value;
                    changed = true;
                }
            }
            if (u.appendAcquisitionJson) {
                // A list: every acquisition report is kept, whenever it arrives (a replay was stopped above).
                row.acquisitionJson = AppendToList(row.acquisitionJson, *u.appendAcquisitionJson);
                changed = true;
            }
            if (changed) row.updatedOn = std::max(nowMs, row.updatedOn + 1);

            Statement update(db,
                             "UPDATE players SET country = ?1, push_notification_token = ?2, advertising_id = ?3, "
                             "vendor_id = ?4, facebook_business_token = ?5, facebook_id = ?6, name = ?7, "
                             "country_time = ?8, push_notification_token_time = ?9, advertising_id_time = ?10, "
                             "vendor_id_time = ?11, facebook_business_token_time = ?12, facebook_id_time = ?13, "
                             "name_time = ?14, acquisition = ?15, updated_on = ?16 WHERE object_id = ?17");
            for (int i = 0; i < FIELD_COUNT; ++i) {
                update.Bind(1 + i, row.*(FIELDS[i].value));
                update.Bind(1 + FIELD_COUNT + i, stored->times[i]);
            }
            update.Bind(15, row.acquisitionJson).Bind(16, row.updatedOn).Bind(17, objectId);
            if (!update.Run()) return false;
            result.outcome = UpdateOutcome::Applied;
            result.player = std::move(row);
            return true;
        },
        Durability::Full);
    if (!ok && result.outcome != UpdateOutcome::Unknown) result = UpdateResult{};
    return result;
}

void PlayerStore::NoteSeen(const std::string& objectId, int64_t nowMs) {
    std::lock_guard lock(m_seenMutex);
    int64_t& seen = m_seen[objectId];
    seen = std::max(seen, nowMs);
    if (m_seen.size() >= SEEN_FLUSH_AT) m_seenWake.notify_one();
}

void PlayerStore::FlushSeen() {
    std::vector<std::pair<std::string, int64_t>> pending;
    {
        std::lock_guard lock(m_seenMutex);
        pending.assign(m_seen.begin(), m_seen.end());
    }
    if (pending.empty()) return;
    // One order for every server, so two flushes of the same players never wait on each other in a circle.
    std::sort(pending.begin(), pending.end());
    const bool ok = m_database.Write([&](Connection& db) {
        for (const auto& [id, seen] : pending) {
            Statement update(db,
                             "UPDATE players SET last_active = CASE WHEN ?2 > last_active THEN ?2 ELSE last_active END "
                             "WHERE object_id = ?1");
            if (!update.Bind(1, id).Bind(2, seen).Run()) return false;
        }
        return true;
    });
    if (!ok) return;  // kept for the next flush
    std::lock_guard lock(m_seenMutex);
    for (const auto& [id, seen] : pending) {
        auto it = m_seen.find(id);
        if (it != m_seen.end() && it->second <= seen) m_seen.erase(it);
    }
}

void PlayerStore::FlushLoop() {
    std::unique_lock lock(m_seenMutex);
    while (!m_stopping) {
        m_seenWake.wait_for(lock, SEEN_FLUSH_INTERVAL, [&] { return m_stopping || m_seen.size() >= SEEN_FLUSH_AT; });
        if (m_stopping) return;
        lock.unlock();
        FlushSeen();
        lock.lock();
    }
}

bool PlayerStore::Erase(const std::string& objectId) {
    {
        std::lock_guard lock(m_seenMutex);
        m_seen.erase(objectId);
    }
    static const char* const ERASE[] = {
        "DELETE FROM consents WHERE record_id IN (SELECT object_id FROM consent_records WHERE player_id = ?1)",
        "DELETE FROM consent_records WHERE player_id = ?1",
        "DELETE FROM analytics_events WHERE player_id = ?1",
        "DELETE FROM analytics_batches WHERE player_id = ?1",
        "DELETE FROM applied_writes WHERE player_id = ?1",
        "DELETE FROM mutation_log WHERE player_id = ?1",
        "DELETE FROM economy_balances WHERE player_id = ?1",
        "DELETE FROM economy_accounts WHERE player_id = ?1",
        "DELETE FROM players WHERE object_id = ?1",
    };
    return m_database.Write(
        [&](Connection& db) {
            for (const char* sql : ERASE) {
                if (!Statement(db, sql).Bind(1, objectId).Run()) return false;
            }
            return db.Changes() == 1;  // the player's own row
        },
        Durability::Full);
}

int64_t PlayerStore::Count() {
    auto db = m_database.Read();
    if (!db) return 0;
    Statement query(*db, "SELECT COUNT(*) FROM players");
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace Nimbo
