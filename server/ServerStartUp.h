#pragma once
// The start-up step of the backend client: the client A/B test system, the backend client itself (from the
// scene's server configuration), the Server slot of the Umbrella, then the player handler, which registers
// this install or fetches its player. The backend client sees pause and quit at its place in the order.
#include <memory>

#include "core/StartUp.h"

namespace ZDServer {
namespace Server {
class Server;
}
namespace ClientAB {
class ClientABTestSystem;
}
namespace Player {
class PlayerHandler;
}

/// The backend client's step. Ownership: owns the A/B test system, the backend client and the player handler.
class ServerStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the table and the log.
    static constexpr const char* NAME = "Server";

    ServerStartUp();
    ~ServerStartUp() override;

    void Run(ZDCore::Bootstrap& bootstrap) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    /// The backend client (nullptr before the step ran).
    Server::Server* GetServer() const { return m_server.get(); }
    /// The client A/B test system.
    ClientAB::ClientABTestSystem* GetClientABTestSystem() const { return m_clientABTestSystem.get(); }
    /// The player handler.
    Player::PlayerHandler* GetPlayerHandler() const { return m_playerHandler.get(); }

private:
    std::unique_ptr<ClientAB::ClientABTestSystem> m_clientABTestSystem;
    std::unique_ptr<Server::Server> m_server;
    std::unique_ptr<Player::PlayerHandler> m_playerHandler;
};

/// Adds the backend client's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDServer
