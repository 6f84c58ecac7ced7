// The backend client is not part of this build yet: requests are dropped and no player is known.
#include "core/access/ServerAccess.h"

namespace ZDCore {

Umbrella::ServerAccess::ServerAccess(ZDServer::Server::Server* server,
                                     ZDServer::ClientAB::ClientABTestSystem* clientABTestSystem)
    : m_server(server), m_clientABTestSystem(clientABTestSystem) {}

std::string Umbrella::ServerAccess::AddRequest(const ZDServer::Requests::Request&, const std::string&, ErrorCallback,
                                               ResponseCallback, ResponseCallback, int64_t, float) {
    return {};
}
void Umbrella::ServerAccess::WriteOutCache() {}
bool Umbrella::ServerAccess::GetHasAuthPlayer() const { return false; }
std::string Umbrella::ServerAccess::GetPlayerID() const { return {}; }
bool Umbrella::ServerAccess::GetIsLiveEnvironment() const { return false; }
std::string Umbrella::ServerAccess::GetClientABGroupIDFromTestID(const std::string&) const { return {}; }

}  // namespace ZDCore
