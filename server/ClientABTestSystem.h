#pragma once
// Client-side A/B test assignment. At registration every test (with an id, assigning players, and no
// stored group yet) gets a weighted random group from the engine's random stream (so a seed gives the
// same groups); the group's clientID is stored in the save store under "AB_TEST_GROUP" with the test id
// as sub-key, and the registration sends test id → group letter ("A" for the first group, ...). Groups
// stored by an earlier registration that never completed are sent again with the next one.
//
// Ownership: owned by the backend client's start-up step for the process; borrows the definitions from the
// backend configuration. Main thread.
#include <optional>
#include <string>

#include "core/Json.h"
#include "server/ClientABTest.h"

namespace ZDServer::Server {
class ServerInterface;
}

namespace ZDServer::ClientAB {

/// Client-side A/B groups.
class ClientABTestSystem {
public:
    static constexpr const char* AB_TEST_GROUP = "AB_TEST_GROUP";

    /// Keeps the definitions the backend configuration supplies (none without one).
    void Initialise(Server::ServerInterface* configuration);
    /// Uses `definitions` directly (null: none).
    void Initialise(const ClientABTestScriptable* definitions) { m_clientAB = definitions; }
    /// Groups for the registration: test id → group letter; nullopt when there is nothing to send.
    std::optional<ZDCore::Utils::JsonTable> AssignGroups();
    /// Draws a group of `test`: answers its clientID and sets `groupID` to its letter. The draw is in
    /// [0, sum of weights]; the first group whose running sum reaches it wins, and a draw that float
    /// rounding left beyond the last running sum takes the last group with a weight. A test without
    /// groups answers nullopt.
    static std::optional<std::string> SelectGroupForTest(const ClientABTest& test, std::string& groupID);
    /// The stored group of a test (nullopt for an empty id or when none is stored).
    std::optional<std::string> GetGroupIDFromTestID(const std::string& optimusID) const;

private:
    const ClientABTestScriptable* m_clientAB = nullptr;
};

}  // namespace ZDServer::ClientAB
