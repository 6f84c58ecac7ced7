#include "backend/Storage/WriteLog.h"

namespace Nimbo::WriteLog {

Claim ClaimWrite(Connection& db, const std::string& playerId, const WriteStamp& stamp, int64_t nowMs) {
    if (stamp.requestHash.empty()) return Claim::Fresh;
    Statement insert(db,
                     "INSERT INTO applied_writes (player_id, request_hash, write_time, applied_on) "
                     "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
    insert.Bind(1, playerId).Bind(2, stamp.requestHash).Bind(3, stamp.time).Bind(4, nowMs);
    if (!insert.Run()) return Claim::Failed;
    return db.Changes() == 0 ? Claim::Replay : Claim::Fresh;
}

}  // namespace Nimbo::WriteLog
