#pragma once
// "users": registration (POST, public), the player's own record (GET with "player_ids", with its consent
// record as a helper object when one exists) and updates of its fields (PUT).
//
// Registration payload (top-level keys beside the common ones): "locale", "client_ab_groups" (test id ->
// group letter), "vendor_id". Its answer: the new player as the first hit (and in "order"), and the
// player's signing key as "creation_key" in the resources; the key is never sent again.
// PUT args: "country", "push_notification_token", "advertising_id", "vendor_id", "facebook_business_token",
// "facebook_id", "name" (texts) and "acquisition" (a table, appended to the player's list); other args are
// ignored. Each field is written in the order of the requests' "time" (see PlayerStore): a PUT older than
// the field's last write, or a PUT applied before, leaves it as it is and answers the current record.
//
// Ownership: borrows the stores and Auth. Thread-safe.
#include "backend/Api.h"
#include "backend/Auth.h"
#include "backend/Storage/ConsentStore.h"
#include "backend/Storage/PlayerStore.h"

namespace Nimbo {

/// The players endpoint.
class UsersHandler {
public:
    UsersHandler(PlayerStore& players, ConsentStore& consents, Auth& auth)
        : m_players(players), m_consents(consents), m_auth(auth) {}

    /// A player as the client receives it (record type "player").
    static JsonTable PlayerTable(const PlayerRow& player);

    /// POST "users": registers a new player.
    ApiResult Register(const ApiRequest& request);
    /// GET "users"/id.
    ApiResult Get(const ApiRequest& request);
    /// PUT "users"/id.
    ApiResult Update(const ApiRequest& request);

private:
    PlayerStore& m_players;
    ConsentStore& m_consents;
    Auth& m_auth;
};

}  // namespace Nimbo
