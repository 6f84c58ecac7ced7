#pragma once
// The player's "users" calls, with their answers turned into delegate calls: every success reaches
// HandlePlayer (or PlayerCreated for a registration) with the first hit as a Player, every error Error().
//
// Ownership: owned by the PlayerHandler; the delegate outlives it. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "core/Json.h"
#include "server/BaseServer.h"
#include "server/QueueItem.h"

namespace ZDServer::Server {
class Server;
}
namespace ZDServer::Player {
class Player;
class Acquisition;
}  // namespace ZDServer::Player

namespace ZDServer::Requests {

/// The player's endpoint wrapper.
class PlayerServer : public BaseServer {
public:
    /// Where the answers go.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// A player record arrived (fetch or update); `player` may be null when the answer had none.
        virtual void HandlePlayer(const std::shared_ptr<Player::Player>& player, const Server::ResponsePtr& answer) = 0;
        /// The registration succeeded with this player.
        virtual void PlayerCreated(const std::shared_ptr<Player::Player>& player) = 0;
        /// A call failed.
        virtual void Error() = 0;
    };

    explicit PlayerServer(IDelegate* delegate);
    /// Answers still in flight after this wrapper is gone reach nobody.
    ~PlayerServer() override { *m_alive = false; }

    /// GET "users"/id with "player_ids" = [id].
    void GetPlayer(Server::Server& server, const std::string& authPlayerID);
    /// Registers with the device's language code and the client A/B groups.
    void CreatePlayer(Server::Server& server, const std::optional<ZDCore::Utils::JsonTable>& clientABGroups);
    /// PUT the country.
    void UpdatePlayer(const std::string& authPlayerID, const std::string& countryCode);
    /// PUT the (hashed) advertising id.
    void UpdatePlayerAdvertisingID(const std::string& authPlayerID, const std::string& advertisingID);
    /// PUT the push token.
    void UpdatePlayerNotificationToken(const std::string& authPlayerID, const std::string& token);
    /// PUT the vendor id.
    void UpdatePlayerVendorID(const std::string& authPlayerID, const std::string& vendorID);
    /// PUT the acquisition record; its answers go nowhere.
    void UpdateAcquisition(const std::string& playerID, const std::shared_ptr<Player::Acquisition>& acquisition);

private:
    void Update(const std::string& authPlayerID, std::string country, std::string token, std::string advertisingID,
                std::string vendorID);
    Server::ResponseCallback OnPlayer();
    Server::ErrorCallback OnError();

    IDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ZDServer::Requests
