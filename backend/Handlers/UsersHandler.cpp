/*
 * Turns requests about players into store calls, and stored rows back into JSON answers. Each
 * request method checks the address and the argument types before it touches a store, so a refused
 * request changes nothing. Success answers all start from PlayerAnswer; registration then adds the
 * signing key and reading adds the consent record. Reading and updating require the addressed
 * object to be the requesting player itself.
 */
#include "backend/Handlers/UsersHandler.h"

#include "backend/Handlers/GdprHandler.h"
#include "backend/Ids.h"
#include "core/JsonSerializer.h"

namespace Nimbo {
namespace {

using ZDCore::Utils::JsonSerializer;

// Bounds the retries in Register: five taken ids in a row end in a 500 instead of an endless loop.
constexpr int MAX_ID_DRAWS = 5;

// The fallback stands in when the value cannot be encoded; callers pass "{}", so the stored text
// still decodes to a table.
std::string Encode(const JsonValue& value, const char* fallback) {
    return JsonSerializer::JsonEncode(value).value_or(fallback);
}

// An optional text argument: absent or null -> nullopt; a text -> it; anything else is a bad request.
bool TextArg(const JsonTable& args, const char* key, std::optional<std::string>& out, std::string& error) {
    const JsonValue* v = args.Find(key);
    // `out` stays nullopt here, so an explicit null counts as "not sent" and cannot clear a field,
    // while an empty text is handed on as a value.
    if (!v || v->IsNull()) return true;
    if (!v->IsString()) {
        error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = v->AsString();
    return true;
}

// "hits" is keyed by object id, with "order" listing the ids beside it. "helper_objects" starts as
// an empty table so that the key is present even when there is nothing to add.
ApiAnswer PlayerAnswer(int code, const char* message, const PlayerRow& player) {
    ApiAnswer answer;
    answer.code = code;
    answer.message = message;
    answer.resources = JsonTable{{"hits", JsonValue(JsonTable{{player.objectId, JsonValue(UsersHandler::PlayerTable(player))}})},
                                 {"order", JsonValue(JsonList{JsonValue(player.objectId)})},
                                 {"helper_objects", JsonValue::MakeTable()}};
    return answer;
}

}  // namespace

JsonTable UsersHandler::PlayerTable(const PlayerRow& p) {
    // Stored text that decodes to anything but a list becomes an empty list, so the client can
    // rely on the type; the groups below get the same treatment as a table.
    JsonValue acquisition = JsonSerializer::JsonDecode(p.acquisitionJson);
    if (!acquisition.IsList()) acquisition = JsonValue::MakeList();
    JsonValue groups = JsonSerializer::JsonDecode(p.clientAbGroupsJson);
    if (!groups.IsTable()) groups = JsonValue::MakeTable();
    // "pristine_player" is derived, not stored: a row created at 1000 and still stamped 1000 gives
    // true, one updated at 1500 gives false.
    return JsonTable{
        {"object_id", JsonValue(p.objectId)},
        {"object_type", JsonValue("player")},
        {"deleted_on", JsonValue(0)},
        {"created_on", JsonValue(p.createdOn)},
        {"updated_on", JsonValue(p.updatedOn)},
        {"country", JsonValue(p.country)},
        {"push_notification_token", JsonValue(p.pushNotificationToken)},
        {"status", JsonValue(p.status)},
        {"last_active", JsonValue(p.lastActive)},
        {"player_type", JsonValue(p.playerType)},
        {"acquisition", std::move(acquisition)},
        {"record_analytics", JsonValue(true)},
        {"advertising_id", JsonValue(p.advertisingId)},
        {"vendor_id", JsonValue(p.vendorId)},
        {"pristine_player", JsonValue(p.updatedOn == p.createdOn)},
        {"facebook_business_token", JsonValue(p.facebookBusinessToken)},
        {"locale", JsonValue(p.locale)},
        {"client_ab_groups", std::move(groups)},
    };
}

ApiResult UsersHandler::Register(const ApiRequest& request) {
    // Registration addresses the collection, as the new id is drawn here and not chosen by the
    // client.
    if (!request.object.empty()) return Fail(404, "no such resource");
    const JsonTable& payload = request.payload;
    std::optional<std::string> locale, vendorId;
    std::string error;
    if (!TextArg(payload, "locale", locale, error) || !TextArg(payload, "vendor_id", vendorId, error)) {
        return Fail(400, error);
    }
    const JsonValue* groups = payload.Find("client_ab_groups");
    if (groups && !groups->IsNull() && !groups->IsTable()) return Fail(400, "\"client_ab_groups\" must be a table");

    PlayerRow player;
    player.installId = payload.GetString("install_id");
    player.gameEditionId = payload.GetString("game_edition_id");
    player.gameEditionVersion = payload.GetString("game_edition_version");
    player.locale = locale.value_or("");
    player.vendorId = vendorId.value_or("");
    player.clientAbGroupsJson = (groups && groups->IsTable()) ? Encode(*groups, "{}") : "{}";
    // One clock value for all three stamps: PlayerTable compares the first two for equality, so
    // separate readings could make a new player look already changed.
    player.createdOn = player.updatedOn = player.lastActive = request.nowMs;

    for (int draw = 0; draw < MAX_ID_DRAWS; ++draw) {
        auto id = Ids::NewObjectId();
        if (!id) break;
        player.objectId = *id;
        const auto result = m_players.Insert(player);
        // Only a taken id is worth another draw; a failed insert or a failed draw leaves the loop
        // for the 500 below.
        if (result == PlayerStore::InsertResult::IdTaken) continue;
        if (result == PlayerStore::InsertResult::Failed) break;
        // Runs only after the insert succeeded, so Auth is not told of an id that was refused.
        m_auth.NoteRegistered(player.objectId);
        ApiAnswer answer = PlayerAnswer(201, "Created", player);
        answer.resources.Set("creation_key", JsonValue(m_auth.CreationKeyFor(player.objectId)));
        return answer;
    }
    return Fail(500, "cannot register the player");
}

ApiResult UsersHandler::Get(const ApiRequest& request) {
    if (request.object.empty() || !request.action.empty()) return Fail(404, "no such resource");
    if (request.object != request.playerId) return Fail(403, "a player may read only its own record");
    // The list may be absent, null, empty or repeat the player's own id; a single foreign id
    // refuses the whole request.
    if (const JsonValue* ids = request.args.Find("player_ids"); ids && !ids->IsNull()) {
        if (!ids->IsList()) return Fail(400, "\"player_ids\" must be a list");
        for (const JsonValue& id : ids->AsList()) {
            if (!id.IsString()) return Fail(400, "\"player_ids\" must be a list of texts");
            if (id.AsString() != request.playerId) return Fail(403, "a player may read only its own record");
        }
    }
    // Noted before the lookup, so the row read next can already reflect this visit.
    m_players.NoteSeen(request.playerId, request.nowMs);
    auto player = m_players.Find(request.playerId);
    if (!player) return Fail(404, "no such player");

    ApiAnswer answer = PlayerAnswer(200, "OK", *player);
    if (auto consent = m_consents.Find(request.playerId)) {
        // Takes the place of the empty table from PlayerAnswer; without a consent record that
        // empty table stays.
        answer.resources.Set("helper_objects",
                             JsonValue(JsonTable{{consent->objectId, JsonValue(GdprHandler::RecordTable(*consent))}}));
    }
    return answer;
}

ApiResult UsersHandler::Update(const ApiRequest& request) {
    if (request.object.empty() || !request.action.empty()) return Fail(404, "no such resource");
    if (request.object != request.playerId) return Fail(403, "a player may change only its own record");
    const JsonTable& args = request.args;
    PlayerUpdate update;
    std::string error;
    // The chain stops at the first argument of a wrong type, so `error` names that one and none of
    // the valid fields are written either.
    if (!TextArg(args, "country", update.country, error) ||
        !TextArg(args, "push_notification_token", update.pushNotificationToken, error) ||
        !TextArg(args, "advertising_id", update.advertisingId, error) ||
        !TextArg(args, "vendor_id", update.vendorId, error) ||
        !TextArg(args, "facebook_business_token", update.facebookBusinessToken, error) ||
        !TextArg(args, "facebook_id", update.facebookId, error) || !TextArg(args, "name", update.name, error)) {
        return Fail(400, error);
    }
    if (const JsonValue* acquisition = args.Find("acquisition"); acquisition && !acquisition->IsNull()) {
        if (!acquisition->IsTable()) return Fail(400, "\"acquisition\" must be a table");
        // Carries only the one entry that was sent; joining it to the existing list is left to the
        // store.
        update.appendAcquisitionJson = Encode(*acquisition, "{}");
    }
    // A write older than what the record holds, or one applied before, still answers the current record as
    // a success: the client keeps whichever copy is newer.
    const auto result = m_players.Update(request.playerId, update, WriteStamp{request.RequestTime(), request.requestHash},
                                         request.nowMs);
    if (result.outcome == PlayerStore::UpdateOutcome::Unknown) return Fail(404, "no such player");
    // The player is known at this point, so a result without a row means the write failed, not a
    // wrong id.
    if (!result.player) return Fail(500, "cannot store the player");
    return PlayerAnswer(203, "Updated", *result.player);
}

}  // namespace Nimbo
