#pragma once
// Client A/B test assignment, as far as this build has it: no test definitions are configured yet, so a
// new player gets no groups (AssignGroups answers nullopt, the registration sends no "client_ab_groups")
// and every test id reads back as no group. The definitions asset and the weighted choice join here.
//
// Ownership: owned by Bootstrap for the process. Main thread.
#include <optional>
#include <string>

#include "core/Json.h"

namespace ZDServer::Server {
class ServerInterface;
}

namespace ZDServer::ClientAB {

/// Client-side A/B groups.
class ClientABTestSystem {
public:
    /// Keeps the backend configuration (which will supply the test definitions).
    void Initialise(Server::ServerInterface* configuration) { m_configuration = configuration; }
    /// Groups for a new player: test id → group letter; nullopt when none was assigned (always, for now).
    std::optional<ZDCore::Utils::JsonTable> AssignGroups() { return std::nullopt; }
    /// The stored group of a test ("" for an empty id or when none is stored).
    std::string GetGroupIDFromTestID(const std::string& optimusID) const {
        (void)optimusID;
        return {};
    }

private:
    Server::ServerInterface* m_configuration = nullptr;
};

}  // namespace ZDServer::ClientAB
