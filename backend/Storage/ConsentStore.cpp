/*
 * Keeps one consent record per player, with the single answers in a second table tied to it by the
 * record's id. Apply does its work in one write callback: it claims the stamped write, finds or
 * creates the record, upserts each answer, moves the record's update time if something changed,
 * and reads the result back. Find and Apply share FindOn, so both return a record of the same
 * form.
 */
#include "backend/Storage/ConsentStore.h"

namespace Nimbo {
namespace {

// Takes the connection from the caller, so that Apply can read its own changes inside the write it
// is still making.
std::optional<ConsentRecordRow> FindOn(Connection& db, const std::string& playerId) {
    ConsentRecordRow record;
    {
        Statement query(db, "SELECT object_id, created_on, updated_on FROM consent_records WHERE player_id = ?1");
        query.Bind(1, playerId);
        if (!query.Step()) return std::nullopt;
        record.objectId = query.Text(0);
        record.playerId = playerId;
        record.createdOn = query.Int(1);
        record.updatedOn = query.Int(2);
    }
    Statement elements(db, "SELECT consent_id, status, device_time FROM consents WHERE record_id = ?1 "
                              "ORDER BY position, consent_id");
    elements.Bind(1, record.objectId);
    while (elements.Step()) {
        record.consents.push_back({elements.Text(0), elements.Text(1), elements.Int(2)});
    }
    // The loop ends the same way on the last row and on an error; this check keeps a cut-off list
    // from passing as the full record.
    if (elements.Failed()) return std::nullopt;
    return record;
}

}  // namespace

std::optional<ConsentRecordRow> ConsentStore::Find(const std::string& playerId) {
    auto db = m_database.Read();
    if (!db) return std::nullopt;
    return FindOn(*db, playerId);
}

std::optional<ConsentRecordRow> ConsentStore::Apply(const std::string& playerId,
                                                    const std::vector<ConsentElement>& elements, Policy policy,
                                                    const WriteStamp* stamp, int64_t nowMs,
                                                    const std::function<std::string()>& newObjectId) {
    std::optional<ConsentRecordRow> result;
    const bool ok = m_database.Write([&](Connection& db) {
        // Clears what an earlier run of the callback may have left, so the result belongs to this
        // run alone.
        result.reset();
        if (stamp) {
            const WriteLog::Claim claim = WriteLog::ClaimWrite(db, playerId, *stamp, nowMs);
            if (claim == WriteLog::Claim::Failed) return false;
            // A replayed write changes nothing and is answered with the record as it stands now,
            // which may already hold later answers. Without a record there is nothing to return
            // and the call fails.
            if (claim == WriteLog::Claim::Replay) {
                result = FindOn(db, playerId);
                return result.has_value();
            }
        }
        std::string recordId;
        {
            Statement query(db, "SELECT object_id FROM consent_records WHERE player_id = ?1");
            query.Bind(1, playerId);
            if (query.Step()) recordId = query.Text(0);
            // Step is false both for no row and for an error. Only the first may lead to creating
            // a record, so the two are told apart here.
            if (query.Failed()) return false;
        }
        if (recordId.empty()) {
            // Called only when the player has no record yet; an empty id gives up the write.
            recordId = newObjectId();
            if (recordId.empty()) return false;
            // Another server may create the player's record at the same moment: the player's UNIQUE key
            // keeps one, and this write goes into whichever that is.
            Statement insert(db,
                             "INSERT INTO consent_records (object_id, player_id, created_on, updated_on) "
                             "VALUES (?1, ?2, ?3, ?3) ON CONFLICT DO NOTHING");
            insert.Bind(1, recordId).Bind(2, playerId).Bind(3, nowMs);
            if (!insert.Run()) return false;
            if (db.Changes() == 0) {
                Statement query(db, "SELECT object_id FROM consent_records WHERE player_id = ?1");
                query.Bind(1, playerId);
                if (!query.Step()) return false;
                recordId = query.Text(0);
            }
        }

        // Stays false when no answer is written, as with an empty element list; the record may
        // then be created, but its update time is not moved.
        bool changed = false;
        for (const ConsentElement& e : elements) {
            // The upsert's WHERE keeps a stored answer that is newer than the one arriving (a resend from the
            // client's disk queue can arrive after a later answer).
            const char* sql =
                policy == Policy::NewerWins
                    ? "INSERT INTO consents (record_id, consent_id, status, device_time, position) "
                      "VALUES (?1, ?2, ?3, ?4, (SELECT COALESCE(MAX(position), 0) + 1 FROM consents WHERE record_id = ?1)) "
                      "ON CONFLICT (record_id, consent_id) DO UPDATE SET status = excluded.status, "
                      "device_time = excluded.device_time "
                      "WHERE excluded.device_time >= consents.device_time AND "
                      "(excluded.status != consents.status OR excluded.device_time != consents.device_time)"
                    : "INSERT INTO consents (record_id, consent_id, status, device_time, position) "
                      "VALUES (?1, ?2, ?3, ?4, (SELECT COALESCE(MAX(position), 0) + 1 FROM consents WHERE record_id = ?1)) "
                      "ON CONFLICT (record_id, consent_id) DO UPDATE SET status = excluded.status, "
                      "device_time = excluded.device_time";
            // Under NewerWins, with an answer stored at device time 100, one from 90 is dropped,
            // one from 100 counts only if its status differs, and one from 101 replaces it. The
            // other policy overwrites whatever is stored, so even an identical answer counts as a
            // change. A new consent takes the next position, and an update leaves the position
            // alone, so the order of answers holds.
            Statement upsert(db, sql);
            upsert.Bind(1, recordId).Bind(2, e.consentId).Bind(3, e.status).Bind(4, e.deviceTime);
            upsert.Step();
            if (upsert.Failed()) return false;
            if (db.Changes() > 0) changed = true;
        }
        if (changed) {
            // The update time grows with each change even if the clock stands still or runs back:
            // with 5000 stored, a write at 7000 gives 7000, while one at 5000 or 4000 gives 5001.
            // A record created at 5000 with its first answers therefore ends at 5001.
            Statement bump(db,
                           "UPDATE consent_records SET updated_on = "
                           "CASE WHEN ?1 > updated_on THEN ?1 ELSE updated_on + 1 END WHERE object_id = ?2");
            bump.Bind(1, nowMs).Bind(2, recordId);
            bump.Step();
            if (bump.Failed()) return false;
        }
        result = FindOn(db, playerId);
        return result.has_value();
    }, Durability::Full);
    if (!ok) return std::nullopt;
    return result;
}

// Counts records, one per player, and not the single answers in them.
int64_t ConsentStore::Count() {
    auto db = m_database.Read();
    if (!db) return 0;
    Statement query(*db, "SELECT COUNT(*) FROM consent_records");
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace Nimbo
