// Forwards to the backend client and the client A/B test system; each answers its default when absent.
#include "core/access/ServerAccess.h"

#include "server/ClientABTestSystem.h"
#include "server/Server.h"

namespace ZDCore {

// Either pointer may be null, and each is tested on its own, so one system can be missing while
// the other still answers.
Umbrella::ServerAccess::ServerAccess(ZDServer::Server::Server* server,
                                     ZDServer::ClientAB::ClientABTestSystem* clientABTestSystem)
    : m_server(server), m_clientABTestSystem(clientABTestSystem) {}

std::string Umbrella::ServerAccess::AddRequest(const ZDServer::Requests::Request& request, const std::string& groupId,
                                               ErrorCallback errorCallback, ResponseCallback finishedCallback,
                                               ResponseCallback cacheCallback, int64_t cacheTimeout,
                                               float responseTimeout) {
    // Without a server the returned key is empty and none of the callbacks runs, not even the
    // error one.
    if (!m_server) return {};
    // QueueRequest takes the request by value, so signing fills in a copy and the caller's object
    // stays unchanged.
    return m_server->QueueRequest(request, groupId, std::move(errorCallback), std::move(finishedCallback),
                                  std::move(cacheCallback), cacheTimeout, responseTimeout);
}

void Umbrella::ServerAccess::WriteOutCache() {
    // False asks for a write that is not threaded.
    if (m_server) m_server->WriteOutCache(false);
}

bool Umbrella::ServerAccess::GetHasAuthPlayer() const {
    // False means either no server or an identity whose player id is still empty.
    return m_server && !m_server->GetAuthDetails().authPlayerId.empty();
}

std::string Umbrella::ServerAccess::GetPlayerID() const {
    return m_server ? m_server->GetAuthDetails().authPlayerId : std::string();
}

bool Umbrella::ServerAccess::GetIsLiveEnvironment() const { return m_server && m_server->IsCurrentEnvironmentLive(); }

std::string Umbrella::ServerAccess::GetClientABGroupIDFromTestID(const std::string& testID) const {
    // A test without a group and an absent system both give an empty string, so callers cannot
    // tell them apart.
    return m_clientABTestSystem ? m_clientABTestSystem->GetGroupIDFromTestID(testID).value_or("") : std::string();
}

}  // namespace ZDCore
