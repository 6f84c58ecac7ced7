/*
 * Turns registration, fetch, update and Facebook login calls into Request records on the "users"
 * endpoint and queues them. The UpdateArgs overrides add their own keys after the base class's.
 * CreateUser and GetUsers queue on the server they are given, while the other calls go through
 * QueueThroughAccess and take no server. Two process-wide slots are shared by all callers: the
 * vendor id provider is read while a registration is built, the new-user hook when its answer
 * arrives. A provider must therefore be set before CreateUser runs for its id to be sent.
 */
#include "server/PlayersRequest.h"

#include "core/Crypto.h"
#include "core/Umbrella.h"
#include "core/access/ServerAccess.h"
#include "engine/SystemInfo.h"
#include "server/Player.h"
#include "server/Server.h"

namespace ZDServer::Requests {

namespace {
// A function-local static is built on first use, so the setter works even during static
// initialisation of another source file. The slot stays empty until it is set.
ResponseCallback& NewUserHook() {
    static ResponseCallback hook;
    return hook;
}
std::function<std::string()>& VendorIdProvider() {
    static std::function<std::string()> provider;
    return provider;
}
// An empty string counts as not given and its key is left out. An update with only the country
// "DE" therefore adds "country" and none of the other seven keys, and an empty value is never sent
// through here.
void SetIfNotEmpty(JsonTable& args, const char* key, const std::string& value) {
    if (!value.empty()) args.Set(key, value);
}
}  // namespace

void UsersOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList ids;
    for (const auto& id : m_playerIDs) ids.emplace_back(id);
    args.Set("player_ids", std::move(ids));
}

// Eight strings in a row share one type, so two swapped arguments still compile and end up under
// the wrong keys.
UpdateOptions::UpdateOptions(std::string countryCode_, std::string facebookAuthCode_, std::string businessToken_,
                             std::string name_, std::string facebookID_, std::string notificationToken_,
                             std::string advertisingID_, std::string vendorID_)
    : countryCode(std::move(countryCode_)), facebookAuthCode(std::move(facebookAuthCode_)),
      businessToken(std::move(businessToken_)), name(std::move(name_)), facebookID(std::move(facebookID_)),
      notificationToken(std::move(notificationToken_)), advertisingID(std::move(advertisingID_)),
      vendorID(std::move(vendorID_)) {}

void UpdateOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    SetIfNotEmpty(args, "country", countryCode);
    SetIfNotEmpty(args, "facebook_auth_code", facebookAuthCode);
    SetIfNotEmpty(args, "facebook_id", facebookID);
    SetIfNotEmpty(args, "facebook_business_token", businessToken);
    SetIfNotEmpty(args, "name", name);
    SetIfNotEmpty(args, "push_notification_token", notificationToken);
    SetIfNotEmpty(args, "advertising_id", advertisingID);
    SetIfNotEmpty(args, "vendor_id", vendorID);
}

UpdatePlayerAcquisitionDataOptions::UpdatePlayerAcquisitionDataOptions(std::string playerID_,
                                                                       std::shared_ptr<Player::Acquisition> acquisition_)
    : playerID(std::move(playerID_)), acquisition(std::move(acquisition_)) {}

void UpdatePlayerAcquisitionDataOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // The key is set even without a record: a null pointer becomes an empty table instead of being
    // dereferenced.
    args.Set("acquisition", acquisition ? JsonValue(acquisition->GenerateHashTable()) : JsonValue::MakeTable());
}

FBAuthOptions::FBAuthOptions(std::string authPlayerId_, std::string facebookId_, std::string businessToken_,
                             std::string authToken_, std::string installId_, std::string locale_, std::string gameId_,
                             std::string gameEditionId_, std::string gameEditionVersion_)
    : authPlayerId(std::move(authPlayerId_)), facebookId(std::move(facebookId_)),
      businessToken(std::move(businessToken_)), authToken(std::move(authToken_)), installId(std::move(installId_)),
      locale(std::move(locale_)), gameId(std::move(gameId_)), gameEditionId(std::move(gameEditionId_)),
      gameEditionVersion(std::move(gameEditionVersion_)) {}

// Unlike UpdateOptions, all nine keys are written, with empty strings where a value is missing.
JsonTable FBAuthOptions::GetPayload() const {
    return JsonTable{{"auth_player_id", authPlayerId},   {"facebook_id", facebookId},
                     {"facebook_business_token", businessToken}, {"facebook_auth_code", authToken},
                     {"install_id", installId},          {"locale", locale},
                     {"game_id", gameId},                {"game_edition_id", gameEditionId},
                     {"game_edition_version", gameEditionVersion}};
}

std::string PlayersRequest::CreateUser(Server::Server& server, const std::string& locale, ErrorCallback errorCallback,
                                       ResponseCallback successCallback, ResponseCallback cacheCallback,
                                       const std::optional<JsonTable>& abGroupHashTable) {
    Request request = Request::Make("POST", "users", JsonTable{});
    request.forceDoRequest = true;
    JsonTable payload;
    payload.Set("locale", locale);
    // No groups means no key, whereas an empty table that was given is still sent.
    if (abGroupHashTable) payload.Set("client_ab_groups", *abGroupHashTable);
    payload.Set("vendor_id", GetVendorId());
    request.unAuthPayload = std::move(payload);
    // The new-user interrupt: the identity is stored before the caller hears of the player.
    ResponseCallback finished = [success = std::move(successCallback)](const Server::ResponsePtr& answer) {
        // The hook is looked up when the answer arrives, so one set after queueing still runs. It
        // also runs when the caller passed no success callback; the cache callback bypasses it.
        if (const ResponseCallback& hook = NewUserHook()) hook(answer);
        if (success) success(answer);
    };
    return server.QueueRequest(std::move(request), "", std::move(errorCallback), std::move(finished),
                               std::move(cacheCallback), 0, -1.f);
}

std::string PlayersRequest::GetUsers(Server::Server& server, const std::string& authPlayerID,
                                     const BaseOptions& requestOptions, ErrorCallback errorCallback,
                                     ResponseCallback successCallback, ResponseCallback cacheCallback) {
    // The id forms the path, while the ids in "player_ids" come separately from the options;
    // nothing here compares the two.
    Request request = Request::Make("GET", "users", requestOptions.GetArgs(), authPlayerID);
    request.cacheToDisk = false;
    request.ignoreFrozenRequestsFlag = true;
    return server.QueueRequest(std::move(request), requestOptions.Group(), std::move(errorCallback),
                               std::move(successCallback), std::move(cacheCallback), requestOptions.cacheTimeOut, -1.f);
}

std::string PlayersRequest::UpdateUser(const std::string& authPlayerID, const BaseOptions& requestOptions,
                                       ErrorCallback errorCallback, ResponseCallback successCallback,
                                       ResponseCallback cacheCallback) {
    Request request = Request::Make("PUT", "users", requestOptions.GetArgs(), authPlayerID);
    request.cacheToDisk = false;
    return QueueThroughAccess(request, requestOptions.Group(), std::move(errorCallback), std::move(successCallback),
                              std::move(cacheCallback), requestOptions.cacheTimeOut);
}

std::string PlayersRequest::UpdatePlayerAcquisitionData(const UpdatePlayerAcquisitionDataOptions& options,
                                                        ErrorCallback errorCallback, ResponseCallback successCallback) {
    // The id goes only into the path, since this option class does not add it to the arguments.
    // With the empty cache callback, a stale stored answer is reported to nobody.
    Request request = Request::Make("PUT", "users", options.GetArgs(), options.playerID);
    return QueueThroughAccess(request, options.Group(), std::move(errorCallback), std::move(successCallback), {},
                              options.cacheTimeOut);
}

std::string PlayersRequest::FacebookaAuthenticate(const FBAuthOptions& options, ErrorCallback errorCallback,
                                                  ResponseCallback successCallback, ResponseCallback cacheCallback) {
    // The empty object id puts the action straight after the endpoint. FBAuthOptions adds nothing
    // to the signed arguments: its login fields travel in unAuthPayload.
    Request request = Request::Make("POST", "users", options.BaseOptions::GetArgs(), "", "facebook-authenticate");
    request.unAuthPayload = options.GetPayload();
    return QueueThroughAccess(request, "", std::move(errorCallback), std::move(successCallback),
                              std::move(cacheCallback), options.cacheTimeOut);
}

// There is one slot: a new callback replaces the old one, and an empty one switches the hook off.
void PlayersRequest::SetNewUserCreatedServerCallback(ResponseCallback callback) { NewUserHook() = std::move(callback); }

void PlayersRequest::SetVendorIdProvider(std::function<std::string()> provider) {
    VendorIdProvider() = std::move(provider);
}

std::string PlayersRequest::GetVendorId() {
    // A provider that is set has the last word, even if it answers an empty string; the hash of
    // the device identifier is used only when none is set.
    if (const auto& provider = VendorIdProvider()) return provider();
    return ZDCore::Utils::Encryption::CalculateMD5Hash(Engine::SystemInfo::DeviceUniqueIdentifier());
}

}  // namespace ZDServer::Requests
