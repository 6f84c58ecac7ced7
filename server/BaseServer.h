#pragma once
// Request options and the base of the endpoint wrappers.
//
// BaseOptions writes the listing arguments every request carries ("limit" always; "sort_by", "hits_size",
// "order_size", "query_text", "filter_by" when set); an options subclass calls BaseOptions::UpdateArgs
// first and then adds its own keys. BaseServer gives each wrapper instance its own cancellation group:
// its type name followed by a process-wide instance counter ("ZDServer.Requests.PlayerServer0").
//
// Ownership: plain values; wrappers are owned by the service that uses them. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Json.h"
#include "server/QueueItem.h"

namespace ZDServer::Requests {

/// Listing arguments and queue settings of a request.
class BaseOptions {
public:
    virtual ~BaseOptions() = default;

    int32_t limit = 1000;
    int32_t hitsSize = -1;                     ///< written when ≥ 0
    int32_t orderSize = -1;                    ///< written when ≥ 0
    std::optional<std::string> sortBy = "new";
    std::optional<std::string> filterBy;
    std::optional<std::string> queryText;
    int64_t cacheTimeOut = 0;                  ///< ms
    std::optional<std::string> requestGroupId;
    bool ditchRequestIfCanceled = false;

    /// Writes the base keys into `args` (subclasses: call this first, then add their keys).
    virtual void UpdateArgs(ZDCore::Utils::JsonTable& args) const;
    /// A new table holding UpdateArgs' keys.
    ZDCore::Utils::JsonTable GetArgs() const {
        ZDCore::Utils::JsonTable args;
        UpdateArgs(args);
        return args;
    }
    /// The group to queue with ("" when none).
    std::string Group() const { return requestGroupId.value_or(""); }
};

/// Base of the endpoint wrappers.
class BaseServer {
public:
    /// `typeName` is the wrapper's full type name as the system prints it ("ZDServer.Requests.PlayerServer").
    explicit BaseServer(const std::string& typeName);
    virtual ~BaseServer() = default;
    /// This wrapper's cancellation group.
    const std::string& GetRequestGroup() const { return m_requestGroupId; }

protected:
    std::string m_requestGroupId;

private:
    static int32_t s_instanceCounter;
};

struct Request;

/// Queues `request` through the backend access object with no response timeout; answers the queue key, or
/// "" without a backend client (then no callback ever runs). Main thread.
std::string QueueThroughAccess(const Request& request, const std::string& group, Server::ErrorCallback error,
                               Server::ResponseCallback success, Server::ResponseCallback cache,
                               int64_t cacheTimeout);

}  // namespace ZDServer::Requests
