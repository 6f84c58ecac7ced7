/*
 * Serves the admin routes: Handle checks the peer and the token, then picks a route by path and
 * method. The routes work on the stores and handlers borrowed through Parts and keep no state of
 * their own. Request bodies are read through BodyTable, and successes leave through Ok, which adds
 * "ok": true, while failures use the error envelope. Routes that change something check their
 * input first, so a rejected request changes nothing.
 */
#include "backend/Handlers/AdminHandler.h"

#include "backend/Handlers/EconomyHandler.h"

#include "backend/Envelope.h"
#include "backend/Handlers/AdminAnalyticsEvents.h"
#include "backend/Handlers/GdprHandler.h"
#include "backend/Handlers/UsersHandler.h"
#include "backend/Ids.h"
#include "backend/Storage/EconomyStore.h"
#include "core/Crypto.h"
#include "core/JsonSerializer.h"
#include "engine/Clock.h"

namespace Nimbo {
namespace {

using ZDCore::Utils::JsonSerializer;

// The largest wait a Delay fault may ask for, one minute. The error text in ArmFaults repeats the
// number, so change both together.
constexpr int MAX_DELAY_MS = 60000;

// The economy part of a player's export: the three records as the client sees them and the applied
// mutations.
JsonTable EconomyTable(const EconomyState& state, const std::string& playerId, const std::vector<LoggedMutation>& log) {
    JsonTable table;
    // The type names double as the keys of the export, so each record appears under the name its
    // store uses.
    for (const char* type : {EconomyStore::BANK, EconomyStore::INVENTORY, EconomyStore::HISTORY})
        table.Set(type, JsonValue(EconomyHandler::RecordTable(state, playerId, type)));
    JsonList mutations;
    for (const LoggedMutation& m : log) {
        mutations.emplace_back(JsonTable{{"mutation_index", JsonValue(m.mutationIndex)},
                                         {"object_type", JsonValue(m.objectType)},
                                         {"code", JsonValue(m.code)},
                                         {"amount", JsonValue(m.amount)},
                                         {"description", JsonValue(m.description)},
                                         {"applied_on", JsonValue(m.appliedOn)}});
    }
    table.Set("mutations", JsonValue(std::move(mutations)));
    return table;
}

HttpResponse Ok(JsonTable body) {
    body.Set("ok", JsonValue(true));
    HttpResponse response;
    response.body = JsonSerializer::JsonEncode(JsonValue(std::move(body))).value_or("{}");
    return response;
}

std::optional<JsonTable> BodyTable(const HttpRequest& request) {
    bool ok = false;
    JsonValue body = JsonSerializer::JsonDecode(request.body, ok);
    // Text that does not decode and valid JSON of another shape, such as [1], both give nullopt,
    // so callers need one check for either.
    if (!ok || !body.IsTable()) return std::nullopt;
    return std::move(body.AsTable());
}

}  // namespace

HttpResponse AdminHandler::Handle(const HttpRequest& request) {
    // The peer is checked before the token, so a remote caller gets 403 whether or not its token
    // is right.
    if (!request.FromLoopback()) return Envelope::ErrorResponse(403, "admin routes answer only on this machine");
    const std::string_view* token = request.Header("X-Admin-Token");
    // The null check must come first, as a request without the header has nothing to compare.
    if (!token || !ZDCore::Utils::Crypto::ConstantTimeEquals(*token, m_token)) return Envelope::ErrorResponse(401, "admin token required");

    const std::string_view path = request.path;
    const std::string_view method = request.method;
    if (path == "/admin/faults") {
        if (method == "POST") return ArmFaults(request);
        if (method == "GET") return Ok(JsonTable{{"faults", JsonValue(m_parts.faults.Describe())}});
        if (method == "DELETE") {
            m_parts.faults.Clear();
            return Ok({});
        }
        return Envelope::ErrorResponse(405, "method not allowed");
    }
    // From here on a known path with the wrong method falls through to the final 404; only the
    // faults and player routes answer 405.
    if (path == "/admin/stats" && method == "GET") return Stats();
    if (path == "/admin/reload" && method == "POST") return Reload();
    if (path == "/admin/consent" && method == "POST") return SetConsent(request);
    // substr cuts its length to what is there, so a path shorter than the prefix simply fails to
    // match. "/admin/players/ab" gives the id "ab"; an empty id, or one with a further slash such
    // as "ab/x", is answered 404.
    if (constexpr std::string_view players = "/admin/players/"; path.substr(0, players.size()) == players) {
        const std::string id(path.substr(players.size()));
        if (id.empty() || id.find('/') != std::string::npos) return Envelope::ErrorResponse(404, "no such admin route");
        if (method == "GET") return ExportPlayer(id);
        if (method == "DELETE") return ErasePlayer(id);
        return Envelope::ErrorResponse(405, "method not allowed");
    }
    if (path == AdminAnalyticsEvents::PATH && method == "GET") return AdminAnalyticsEvents::List(m_parts.database, request);
    return Envelope::ErrorResponse(404, "no such admin route");
}

HttpResponse AdminHandler::ArmFaults(const HttpRequest& request) {
    auto body = BodyTable(request);
    if (!body) return Envelope::ErrorResponse(400, "the body is not a JSON object");
    // Holds the endpoint and count shared by every fault in the request. Each fault gets its own
    // copy and so its own countdown. With count 2, status 503 and freeze_requests, the first two
    // matching calls answer 503 and the next two are frozen, because Take leaves Freeze alone
    // while a status applies.
    Fault base;
    base.endpoint = body->GetString("endpoint", "*");
    base.remaining = body->GetInt32("count", 1);
    if (base.endpoint.empty() || base.remaining < 1) return Envelope::ErrorResponse(400, "\"endpoint\" and a \"count\" of at least 1");

    // Faults are gathered here and armed only after the whole body has passed, so a bad "delay_ms"
    // does not leave a status fault behind.
    std::vector<Fault> armed;
    if (const JsonValue* status = body->Find("status")) {
        Fault f = base;
        f.kind = FaultKind::Status;
        f.status = status->GetInt32(0);
        // The message below spells out the list in IsAllowedStatus, so keep the two in step.
        // FaultSwitches::Add does not check the status itself.
        if (!status->IsInteger() || !FaultSwitches::IsAllowedStatus(f.status)) {
            return Envelope::ErrorResponse(400, "\"status\" is one of 202, 421, 423, 426, 428, 503");
        }
        armed.push_back(f);
    }
    if (body->GetBool("freeze_requests")) {
        Fault f = base;
        f.kind = FaultKind::Freeze;
        armed.push_back(f);
    }
    if (const JsonValue* delay = body->Find("delay_ms")) {
        Fault f = base;
        f.kind = FaultKind::Delay;
        // The fallback of -1 lies outside the range, so a value that cannot be read is refused and
        // not taken as no delay. An explicit 0 is accepted.
        f.delayMs = delay->GetInt32(-1);
        if (!delay->IsInteger() || f.delayMs < 0 || f.delayMs > MAX_DELAY_MS) {
            return Envelope::ErrorResponse(400, "\"delay_ms\" is 0 to 60000");
        }
        armed.push_back(f);
    }
    if (body->GetBool("close_mid_body")) {
        Fault f = base;
        f.kind = FaultKind::CloseMidBody;
        armed.push_back(f);
    }
    if (armed.empty()) return Envelope::ErrorResponse(400, "name a fault: status, freeze_requests, delay_ms or close_mid_body");
    for (Fault& f : armed) m_parts.faults.Add(std::move(f));
    // Lists everything armed now, including faults left from earlier requests.
    return Ok(JsonTable{{"faults", JsonValue(m_parts.faults.Describe())}});
}

HttpResponse AdminHandler::SetConsent(const HttpRequest& request) {
    auto body = BodyTable(request);
    if (!body) return Envelope::ErrorResponse(400, "the body is not a JSON object");
    const std::string playerId = body->GetString("player_id");
    // Consent is stored only for a player that exists; an empty id is refused without asking the
    // store.
    if (playerId.empty() || !m_parts.players.Exists(playerId)) return Envelope::ErrorResponse(404, "no such player");
    std::vector<ConsentElement> elements;
    std::string error;
    if (!GdprHandler::ParseConsentList(body->Find("consent_list"), true, elements, error)) return Envelope::ErrorResponse(400, error);
    // Overwrite lets the operator's entries win whatever device times are stored. The id maker is
    // passed as a function and yields an empty string when no id can be made.
    auto record = m_parts.consents.Apply(playerId, elements, ConsentStore::Policy::Overwrite, nullptr, Engine::Clock::NowMs(),
                                         [] { return Ids::NewObjectId().value_or(std::string()); });
    if (!record) return Envelope::ErrorResponse(500, "cannot store the consent");
    return Ok(JsonTable{{"record", JsonValue(GdprHandler::RecordTable(*record))}});
}

HttpResponse AdminHandler::Reload() {
    const int64_t now = Engine::Clock::NowMs();
    std::string error;
    // Runs in this order and stops at the first failure, whose error text becomes the answer.
    // Parts reloaded before that point are not rolled back here. Without an economy handler the
    // last step is skipped and counts as success.
    if (!m_parts.settings.Reload(now, error) || !m_parts.crossPromotion.Reload(now, error) ||
        (m_parts.economy && !m_parts.economy->Reload(now, error)))
        return Envelope::ErrorResponse(500, error);
    return Ok({});
}

HttpResponse AdminHandler::ExportPlayer(const std::string& playerId) {
    auto player = m_parts.players.Find(playerId);
    if (!player) return Envelope::ErrorResponse(404, "no such player");
    auto consent = m_parts.consents.Find(playerId);
    JsonList events;
    for (const StoredAnalyticsEvent& e : m_parts.analytics.EventsOf(playerId)) {
        JsonValue parameters;
        // Stored as JSON text, so it is decoded to nest in the export as a table; an event without
        // parameters shows null.
        if (e.event.parametersJson) parameters = JsonSerializer::JsonDecode(*e.event.parametersJson);
        events.emplace_back(JsonTable{{"event_type", JsonValue(e.event.eventType)},
                                      {"parameters", std::move(parameters)},
                                      {"device_time_ms", JsonValue(e.event.deviceTimeMs)},
                                      {"cumulative_session_time", JsonValue(e.event.cumulativeSessionTime)},
                                      {"order", JsonValue(e.event.order)},
                                      {"force_record", JsonValue(e.forceRecord)},
                                      {"received_on", JsonValue(e.receivedOn)}});
    }
    std::optional<EconomyState> economy;
    std::vector<LoggedMutation> mutations;
    // A false return means the read failed. A player without an economy is a success that leaves
    // the optional unset, and is exported as null below.
    if (!m_parts.economyStore.Export(playerId, economy, mutations)) return Envelope::ErrorResponse(500, "cannot read the economy");
    // Starts from the record the client sees, then sets further fields on it that the export must
    // also show.
    JsonTable playerTable = UsersHandler::PlayerTable(*player);
    playerTable.Set("install_id", JsonValue(player->installId));
    playerTable.Set("game_edition_id", JsonValue(player->gameEditionId));
    playerTable.Set("game_edition_version", JsonValue(player->gameEditionVersion));
    playerTable.Set("facebook_id", JsonValue(player->facebookId));
    playerTable.Set("name", JsonValue(player->name));
    return Ok(JsonTable{{"player", JsonValue(std::move(playerTable))},
                        {"consent_record", consent ? JsonValue(GdprHandler::RecordTable(*consent)) : JsonValue()},
                        {"analytics_events", JsonValue(std::move(events))},
                        {"economy", economy ? JsonValue(EconomyTable(*economy, playerId, mutations)) : JsonValue()}});
}

HttpResponse AdminHandler::ErasePlayer(const std::string& playerId) {
    if (!m_parts.players.Exists(playerId)) return Envelope::ErrorResponse(404, "no such player");
    // The existence check above keeps an unknown player (404) apart from a failed erase (500).
    // Forget runs only after the erase succeeded, so a failed one leaves the player's
    // authentication as it was.
    if (!m_parts.players.Erase(playerId)) return Envelope::ErrorResponse(500, "cannot erase the player");
    m_parts.auth.Forget(playerId);
    return Ok(JsonTable{{"erased", JsonValue(playerId)}});
}

HttpResponse AdminHandler::Stats() {
    // Each figure comes from its own call with no lock held across them, so under load they can
    // belong to slightly different moments.
    return Ok(JsonTable{{"players", JsonValue(m_parts.players.Count())},
                        {"consent_records", JsonValue(m_parts.consents.Count())},
                        {"analytics_events", JsonValue(m_parts.analytics.CountEvents())},
                        {"analytics_batches", JsonValue(m_parts.analytics.CountBatches())},
                        {"writes_committed", JsonValue(m_parts.database.WritesCommitted())}});
}

}  // namespace Nimbo
