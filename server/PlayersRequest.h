#pragma once
// The "users" requests: registration, fetching the player, and updates of the player record.
//
// Registration (CreateUser) is a POST allowed before the player exists (forceDoRequest); its answer first
// goes through the new-user hook, which the backend client sets to "store the player id and creation key
// from this answer", and only then to the caller, so the identity is stored before anyone sees the player.
//
// Ownership: static builders; options are plain values. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "server/BaseServer.h"
#include "server/QueueItem.h"

namespace ZDServer::Server {
class Server;
}

namespace ZDServer::Player {
class Acquisition;
}

namespace ZDServer::Requests {

using Server::ErrorCallback;
using Server::ResponseCallback;

/// GET "users"/id: adds "player_ids".
class UsersOptions : public BaseOptions {
public:
    explicit UsersOptions(std::vector<std::string> playerIDs) : m_playerIDs(std::move(playerIDs)) {}
    void UpdateArgs(JsonTable& args) const override;

private:
    std::vector<std::string> m_playerIDs;
};

/// PUT "users"/id: each key only when not empty.
class UpdateOptions : public BaseOptions {
public:
    UpdateOptions(std::string countryCode, std::string facebookAuthCode, std::string businessToken, std::string name,
                  std::string facebookID, std::string notificationToken, std::string advertisingID,
                  std::string vendorID);
    void UpdateArgs(JsonTable& args) const override;

    std::string countryCode, facebookAuthCode, businessToken, name, facebookID, notificationToken, advertisingID,
        vendorID;
};

/// PUT "users"/id with "acquisition" = the record's table form.
class UpdatePlayerAcquisitionDataOptions : public BaseOptions {
public:
    UpdatePlayerAcquisitionDataOptions(std::string playerID, std::shared_ptr<Player::Acquisition> acquisition);
    void UpdateArgs(JsonTable& args) const override;

    std::string playerID;
    std::shared_ptr<Player::Acquisition> acquisition;
};

/// POST "users"/"facebook-authenticate": its own payload table.
class FBAuthOptions : public BaseOptions {
public:
    FBAuthOptions(std::string authPlayerId, std::string facebookId, std::string businessToken, std::string authToken,
                  std::string installId, std::string locale, std::string gameId, std::string gameEditionId,
                  std::string gameEditionVersion);
    /// {"auth_player_id", "facebook_id", "facebook_business_token", "facebook_auth_code", "install_id",
    /// "locale", "game_id", "game_edition_id", "game_edition_version"}.
    JsonTable GetPayload() const;

    std::string authPlayerId, facebookId, businessToken, authToken, installId, locale, gameId, gameEditionId,
        gameEditionVersion;
};

/// The "users" request builders. Static only.
class PlayersRequest {
public:
    /// Registers this install: POST "users" with {"locale", "client_ab_groups" (when given), "vendor_id"};
    /// queued directly on `server` (group "", cache timeout 0, no response timeout). Answers the queue key.
    static std::string CreateUser(Server::Server& server, const std::string& locale, ErrorCallback errorCallback,
                                  ResponseCallback successCallback, ResponseCallback cacheCallback,
                                  const std::optional<JsonTable>& abGroupHashTable);
    /// GET "users"/authPlayerID with the options' arguments; ignores the freeze; queued on `server`.
    static std::string GetUsers(Server::Server& server, const std::string& authPlayerID,
                                const BaseOptions& requestOptions, ErrorCallback errorCallback,
                                ResponseCallback successCallback, ResponseCallback cacheCallback);
    /// PUT "users"/authPlayerID with the options' arguments, through the backend access object.
    static std::string UpdateUser(const std::string& authPlayerID, const BaseOptions& requestOptions,
                                  ErrorCallback errorCallback, ResponseCallback successCallback,
                                  ResponseCallback cacheCallback);
    /// PUT "users"/the options' player id with the acquisition record.
    static std::string UpdatePlayerAcquisitionData(const UpdatePlayerAcquisitionDataOptions& options,
                                                   ErrorCallback errorCallback, ResponseCallback successCallback);
    /// POST "users"/"facebook-authenticate" with the options' payload.
    static std::string FacebookaAuthenticate(const FBAuthOptions& options, ErrorCallback errorCallback,
                                             ResponseCallback successCallback, ResponseCallback cacheCallback);
    /// Sets the hook run with a successful registration answer before the caller's callback.
    static void SetNewUserCreatedServerCallback(ResponseCallback callback);
    /// Where the registration's "vendor_id" comes from (the core's device identity once it runs; by
    /// default the upper-case MD5 of the engine's device identifier).
    static void SetVendorIdProvider(std::function<std::string()> provider);
    /// The vendor id the registration sends.
    static std::string GetVendorId();
};

}  // namespace ZDServer::Requests
