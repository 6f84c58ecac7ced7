#pragma once
// The backend client's access object: queue a request, write the cache, the authenticated player, the
// environment and client A/B groups. Without a backend client requests are dropped (empty queue key),
// the player is unknown and the groups are empty.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Json.h"
#include "core/Umbrella.h"

namespace ZDCore {

/// Backend access. Ownership: owned by the Umbrella; refers to services owned by Bootstrap.
class Umbrella::ServerAccess {
public:
    /// Called with an answer (finished and cache callbacks). Main thread.
    using ResponseCallback = std::function<void(const std::shared_ptr<ZDServer::Server::ResponseObjectHandler>&)>;
    /// Called with an error table {"code", "status"[, "resources"]}. Main thread.
    using ErrorCallback = std::function<void(const Utils::JsonTable&)>;

    /// Wraps the backend client and the A/B test system (either may be null).
    ServerAccess(ZDServer::Server::Server* server, ZDServer::ClientAB::ClientABTestSystem* clientABTestSystem);

    /// Queues `request`; answers its queue key at once ("" without a backend client, no callback runs).
    /// `cacheTimeout` in ms, `responseTimeout` in seconds.
    std::string AddRequest(const ZDServer::Requests::Request& request, const std::string& groupId,
                           ErrorCallback errorCallback, ResponseCallback finishedCallback, ResponseCallback cacheCallback,
                           int64_t cacheTimeout, float responseTimeout);
    /// Writes the backend cache out (not forced).
    void WriteOutCache();
    /// True when an authenticated player id is stored.
    bool GetHasAuthPlayer() const;
    /// The authenticated player id ("" when none).
    std::string GetPlayerID() const;
    /// True when the backend client talks to the live environment.
    bool GetIsLiveEnvironment() const;
    /// The group assigned to client A/B test `testID` ("" when none).
    std::string GetClientABGroupIDFromTestID(const std::string& testID) const;

    /// The backend client, or nullptr.
    ZDServer::Server::Server* GetServer() const { return m_server; }
    /// The A/B test system, or nullptr.
    ZDServer::ClientAB::ClientABTestSystem* GetClientABTestSystem() const { return m_clientABTestSystem; }

private:
    ZDServer::Server::Server* m_server;
    ZDServer::ClientAB::ClientABTestSystem* m_clientABTestSystem;
};

}  // namespace ZDCore
