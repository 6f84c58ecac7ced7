#pragma once
// The backend client's static events.
//   NewPlayer(player)           a new player was registered (after its identity was stored)
//   ServerRecievedCountryCode() a player record arrived whose country differs from the previous one
// Subscribers run synchronously, in subscription order, on the main thread (see core/Event.h).
#include <memory>

#include "core/Event.h"

namespace ZDServer::Player {
class Player;
}

namespace ZDServer::Events {

/// The event hub (static only).
struct ServerEvents {
    static inline ZDCore::Event<const std::shared_ptr<Player::Player>&> NewPlayer;
    static inline ZDCore::Event<> ServerRecievedCountryCode;
};

}  // namespace ZDServer::Events
