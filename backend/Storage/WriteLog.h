#pragma once
// The writes already applied to a player's records, one row per (player, request signature): a request that
// arrives a second time (a replay, or the client's resend of a request whose answer it never saw) is known
// by its signature and changes nothing. The primary key makes this hold across servers: of two copies
// arriving at two servers at once, one inserts the row and the other finds it.
#include <cstdint>
#include <string>

#include "backend/Storage/Sql.h"

namespace Nimbo {

/// What a player's write carries for ordering and replay detection.
struct WriteStamp {
    int64_t time = 0;         ///< the request data's "time": epoch ms when the client made the request
    std::string requestHash;  ///< the request's signature; empty for the operator's writes (never a replay)
};

namespace WriteLog {

/// Outcome of Claim.
enum class Claim { Fresh, Replay, Failed };
/// Records the write inside the caller's transaction. Replay when the same player already sent the same
/// signature; Fresh otherwise (also for an empty signature, which is not recorded).
Claim ClaimWrite(Connection& db, const std::string& playerId, const WriteStamp& stamp, int64_t nowMs);

}  // namespace WriteLog
}  // namespace Nimbo
