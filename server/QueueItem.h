#pragma once
// The request queue's entries: one queued request with every caller's callbacks.
//
// Ownership: a QueueItem is shared (std::shared_ptr) between the queue map and the routines working on it
// (sending, time-out, response), so a routine still finds its item after the map was cleared.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Json.h"
#include "engine/Routine.h"
#include "server/Request.h"

namespace ZDServer::Server {

class ResponseObjectHandler;

/// An answer handed to callers. Shared: the answer store keeps it too.
using ResponsePtr = std::shared_ptr<ResponseObjectHandler>;
/// Called with an answer (finished and cache callbacks). Main thread.
using ResponseCallback = std::function<void(const ResponsePtr&)>;
/// Called with an error table {"code", "status"[, "resources"]}. Main thread.
using ErrorCallback = std::function<void(const ZDCore::Utils::JsonTable&)>;

/// State of a queued request. An item is active unless FINISHED, ERROR, CANCELED or TIMEOUT; the tick
/// sends NEW_REQUEST, REPEAT and REFRESH items.
enum class QueueStatus : int32_t {
    NEW_REQUEST = 0,
    IN_PROGRESS = 1,
    CANCELED = 2,
    TIMEOUT = 3,
    ERROR = 4,
    REPEAT = 5,
    FINISHED = 6,
    REFRESH = 7,
};

/// True unless the status is FINISHED, ERROR, CANCELED or TIMEOUT.
inline bool IsActive(QueueStatus status) {
    return status != QueueStatus::FINISHED && status != QueueStatus::ERROR && status != QueueStatus::CANCELED &&
           status != QueueStatus::TIMEOUT;
}

/// One caller's interest in a queued item. Any callback may be empty.
struct QueueCallbacks {
    ResponseCallback finished;  ///< the answer, on success (or a fresh stored answer)
    ErrorCallback error;        ///< the error table, on failure or time-out
    ResponseCallback cache;     ///< a stale stored answer, at queue time
    std::string group;          ///< cancellation group (CancelGroupRequest)
};

/// One queued request.
struct QueueItem {
    QueueStatus status = QueueStatus::NEW_REQUEST;
    std::string uri;                    ///< the URL prefix while queued, the full URL once sent
    Requests::Request request;
    float responseTimeout = -1.f;       ///< seconds; not above 0 = none
    int64_t cacheTimeout = 0;           ///< ms: how old a stored answer may be and still count as fresh
    std::vector<QueueCallbacks> callbacks;  ///< in the order added
    std::string cacheKey;               ///< the queue key
    bool ditchRequestIfCanceled = false;
    int numRetries = 0;
    Engine::RoutineHandle timeoutRoutine;  ///< the response time-out routine, when one runs
};

/// Shared handle of a queue item.
using QueueItemPtr = std::shared_ptr<QueueItem>;

}  // namespace ZDServer::Server
