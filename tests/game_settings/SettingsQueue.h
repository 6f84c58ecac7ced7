#pragma once
// What the settings tests read from the backend client's queue.
#include <cstdint>

#include "server/Server.h"

namespace BonkTest {

/// The cache timeout (ms) of the settings request waiting in `server`'s queue, or -1 when none waits.
inline int64_t QueuedSettingsCacheTimeout(ZDServer::Server::Server& server) {
    for (auto& [key, item] : server.GetRequestQueue())
        if (item && item->request.endpoint == "games-settings" &&
            item->status == ZDServer::Server::QueueStatus::NEW_REQUEST)
            return item->cacheTimeout;
    return -1;
}

}  // namespace BonkTest
