/*
 * Takes a parsed HTTP request to its handler and wraps the result in the answer envelope. Handle
 * splits the path, passes "admin" paths to the admin handler and gives the rest to HandleApi,
 * turning any exception into a 500. HandleApi finds the route, applies the faults set for the
 * endpoint, then runs ParsePayload, CheckTextLengths and, for player routes, Authenticate. Each
 * step relies on what the one before left in the ApiRequest, and the first error ends the chain
 * before the handler runs.
 */
#include "backend/Router.h"

#include <exception>

#include "backend/Envelope.h"
#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "engine/Clock.h"

namespace Nimbo {
namespace {

using ZDCore::Utils::JsonSerializer;

constexpr const char* GAME_ID = "quibblet";
// Endpoint, object and action, as HandleApi reads them.
constexpr int MAX_SEGMENTS = 3;

using Envelope::ErrorResponse;

// "/a/b/c" -> {"a", "b", "c"}; empty segments (doubled or trailing slashes) are dropped.
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    // `<=` is enough to end the loop: after the last segment `start` is one past the size.
    // "/a//b/" gives "a" and "b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// False alike for a missing key, a value that is not a string and an empty string.
bool NonEmptyText(const JsonTable& table, const char* key) {
    const JsonValue* v = table.Find(key);
    return v && v->IsString() && !v->AsString().empty();
}

// Reads the payload and its request data into `out`; the error answer when something is malformed.
std::optional<ApiError> ParsePayload(const HttpRequest& http, ApiRequest& out) {
    if (http.method == "GET") {
        // request_data goes straight to requestDataText (the largest value; nothing reads it from the payload).
        out.payload.Reserve(http.query.size());
        bool haveData = false;
        for (const auto& [key, value] : http.query) {
            if (key == "request_data") {
                // The first value wins when a query repeats a key, here and for the other keys
                // below.
                if (!haveData) out.requestDataText = std::string(value);
                haveData = true;
            } else if (!out.payload.Contains(key)) {
                out.payload.Set(std::string(key), JsonValue(value));
            }
        }
        if (!haveData) return ApiError{400, "\"request_data\" is missing"};
    } else {
        bool ok = false;
        JsonValue body = JsonSerializer::JsonDecode(http.body, ok);
        JsonTable* table = body.TryTable();
        if (!ok || !table) return ApiError{400, "the body is not a JSON object"};
        out.payload = std::move(*table);
        JsonValue* data = out.payload.Find("request_data");
        if (!data || !data->IsString()) return ApiError{400, "\"request_data\" is missing"};
        // The text is moved out before the entry is removed, as `data` points into the payload.
        // Removing it also keeps this text, which may be long, out of the check in
        // CheckTextLengths.
        out.requestDataText = std::move(data->AsString());
        out.payload.Remove("request_data");
    }
    const JsonValue* game = out.payload.Find("game_id");
    if (!game || !game->IsString()) return ApiError{400, "\"game_id\" is missing"};
    if (game->AsString() != GAME_ID) return ApiError{400, "unknown \"game_id\""};
    for (const char* key : {"install_id", "game_edition_id", "game_edition_version"}) {
        if (!NonEmptyText(out.payload, key)) return ApiError{400, std::string("\"") + key + "\" is missing"};
    }
    bool ok = false;
    // Decodes from the text without changing it: Authenticate verifies the signature over these
    // exact characters, and encoding the table again could yield others.
    JsonValue decoded = JsonSerializer::JsonDecode(out.requestDataText, ok);
    JsonTable* table = decoded.TryTable();
    if (!ok || !table) return ApiError{400, "\"request_data\" is not a JSON object"};
    out.requestData = std::move(*table);
    // Absent or null arguments are accepted and leave `args` empty.
    if (JsonValue* args = out.requestData.Find("args"); args && !args->IsNull()) {
        if (!args->IsTable()) return ApiError{400, "\"args\" must be a table"};
        out.args = std::move(args->AsTable());  // handlers read the arguments from ApiRequest::args only
    }
    return std::nullopt;
}

// The name of the first text (value or key, at any depth) longer than `limit` bytes, or nullptr. A text in a
// list is named by the list's key.
const ZDCore::Utils::JsonString* LongText(const JsonValue& value, const ZDCore::Utils::JsonString& name, std::size_t limit);
// Searches depth first and returns a pointer into the table, valid only while the table lives
// unchanged. A key that is too long is its own name.
const ZDCore::Utils::JsonString* LongText(const JsonTable& table, std::size_t limit) {
    for (const auto& [key, value] : table) {
        if (key.size() > limit) return &key;
        if (const ZDCore::Utils::JsonString* found = LongText(value, key, limit)) return found;
    }
    return nullptr;
}
const ZDCore::Utils::JsonString* LongText(const JsonValue& value, const ZDCore::Utils::JsonString& name, std::size_t limit) {
    if (value.IsString()) return value.AsString().size() > limit ? &name : nullptr;
    if (value.IsTable()) return LongText(value.AsTable(), limit);
    if (value.IsList()) {
        for (const JsonValue& item : value.AsList()) {
            // Reports the list's name even when the long text sits in a table inside the list,
            // because an item has no name of its own.
            if (LongText(item, name, limit)) return &name;
        }
    }
    return nullptr;
}

// The limit itself is allowed: with 1024, a text of 1024 bytes passes and one of 1025 is refused.
// `args` is checked separately because ParsePayload moved it out of requestData.
std::optional<ApiError> CheckTextLengths(const ApiRequest& request, std::size_t limit) {
    for (const JsonTable* table : {&request.payload, &request.requestData, &request.args}) {
        if (const ZDCore::Utils::JsonString* name = LongText(*table, limit)) {
            // The name may itself be the text that is too long, so the answer quotes at most 64
            // bytes of it.
            const std::string shown = name->size() > 64 ? name->substr(0, 64) + "..." : name->str();
            return ApiError{400, "\"" + shown + "\" is longer than " + std::to_string(limit) + " bytes"};
        }
    }
    return std::nullopt;
}

// Checks the signature; the error answer when the request is not a signed request of a registered player.
std::optional<ApiError> Authenticate(const HttpRequest& http, Auth& auth, ApiRequest& out) {
    const JsonValue* player = out.payload.Find("auth_player_id");
    const JsonValue* hash = out.payload.Find("request_data_hash");
    if (!player || !player->IsString() || player->AsString().empty() || !hash || !hash->IsString() ||
        hash->AsString().empty()) {
        return ApiError{401, "the request is not signed"};
    }
    // A GET has its payload from the URL already. For other methods the id may be in both places,
    // and the body's, which the signature is checked for, must agree with it.
    if (http.method != "GET") {
        const std::string_view* inUrl = http.Query("auth_player_id");
        if (inUrl && *inUrl != player->AsString()) return ApiError{400, "two different \"auth_player_id\" values"};
    }
    // One message for an unknown player and a wrong signature: the answer must not tell which ids exist.
    if (auth.Verify(player->AsString(), out.requestDataText, hash->AsString()) != Auth::Verdict::Ok) {
        return ApiError{401, "invalid signature"};
    }
    const std::string uri = out.requestData.GetString("uri");
    const std::string_view uriPath = std::string_view(uri).substr(0, uri.find('?'));
    // Compares endings, since the signed address may have a scheme and host in front: one ending
    // in "/users/7?a=1" is cut at "?" and matches the path "/users/7" but not "/users/8". The size
    // test comes first because the subtraction would wrap around for a shorter address.
    if (uriPath.size() < http.path.size() || uriPath.substr(uriPath.size() - http.path.size()) != http.path) {
        return ApiError{401, "the signed request is for another URL"};
    }
    // Set only after both the signature and the URL have matched, so on routes that skip
    // Authenticate it stays empty.
    out.playerId = player->AsString();
    out.requestHash = hash->AsString();
    return std::nullopt;
}

}  // namespace

// Routes are searched in the order they were added, so of two with the same method and endpoint
// the first one answers.
void Router::Add(std::string method, std::string endpoint, Access access, Handler handler) {
    m_routes.push_back({std::move(method), std::move(endpoint), access, std::move(handler)});
}

void Router::AddUnavailable(std::string endpoint) { m_unavailable.push_back(std::move(endpoint)); }

HttpResponse Router::Handle(const HttpRequest& request) const {
    try {
        const std::vector<std::string> segments = Split(request.path);
        if (segments.empty()) return ErrorResponse(404, "no such resource");
        // Comes before the segment limit, so admin paths may be deeper than the API's. Without an
        // admin handler the answer is the same as for an unknown path.
        if (segments[0] == "admin") {
            if (m_admin) return m_admin(request);
            return ErrorResponse(404, "no such resource");
        }
        if (segments.size() > MAX_SEGMENTS) return ErrorResponse(404, "no such resource");
        return HandleApi(request, segments);
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the client gets the plain 500 below.
        ZDCore::Debugger::Error(std::string("request failed: ") + e.what(), ZDCore::Subsystem::Server);
    } catch (...) {
        ZDCore::Debugger::Error("request failed", ZDCore::Subsystem::Server);
    }
    return ErrorResponse(500, "internal error");
}

HttpResponse Router::HandleApi(const HttpRequest& http, const std::vector<std::string>& segments) const {
    const std::string& endpoint = segments[0];
    // Checked before the routes, so a name listed here is refused even when a route for it exists.
    for (const std::string& name : m_unavailable) {
        if (name == endpoint) return ErrorResponse(404, "\"" + endpoint + "\" is not available on this server");
    }
    const Route* route = nullptr;
    bool endpointKnown = false;
    for (const Route& r : m_routes) {
        if (r.endpoint != endpoint) continue;
        // Remembers an endpoint that exists under another method, which makes the answer 405
        // instead of 404.
        endpointKnown = true;
        if (r.method == http.method) {
            route = &r;
            break;
        }
    }
    if (!route) return ErrorResponse(endpointKnown ? 405 : 404, endpointKnown ? "method not allowed" : "no such resource");

    // Taken only once a route has matched, so requests ending in 404 or 405 above do not draw on
    // the faults.
    const AppliedFaults faults = m_faults.Take(endpoint);
    HttpResponse response;
    response.delayMs = faults.delayMs;
    // A forced status answers before the payload is read, so the handler has no effect. The
    // assignment replaces the whole response, which is why the delay is set again.
    if (faults.status != 0) {
        response = ErrorResponse(faults.status, Envelope::Reason(faults.status));
        response.delayMs = faults.delayMs;
        return response;
    }

    ApiRequest request;
    request.method = std::string(http.method);
    request.endpoint = endpoint;
    if (segments.size() > 1) request.object = segments[1];
    if (segments.size() > 2) request.action = segments[2];
    request.nowMs = Engine::Clock::NowMs();
    request.clientAddress = std::string(http.remoteAddr);

    std::optional<ApiError> failure = ParsePayload(http, request);
    // Runs before the signature check, so a text that is too long gets its 400 even in an unsigned
    // request.
    if (!failure) failure = CheckTextLengths(request, m_maxText);
    if (!failure && route->access == Access::Player) failure = Authenticate(http, m_auth, request);
    ApiResult result = failure ? ApiResult(*failure) : route->handler(request);

    // Carried into error answers as well, so a handler's refusal still names the player; it is
    // empty when the request failed before or during Authenticate.
    response.playerId = request.playerId;
    if (const ApiError* error = std::get_if<ApiError>(&result)) {
        HttpResponse failed = ErrorResponse(error->status, error->message);
        // The delay applies to failures too, while `freeze` and `closeMidBody` act on successful
        // answers only.
        failed.delayMs = response.delayMs;
        failed.playerId = std::move(response.playerId);
        return failed;
    }
    ApiAnswer& answer = std::get<ApiAnswer>(result);
    if (faults.freeze) {
        // A prepared answer is shared by every request: the marker goes on a copy.
        JsonTable resources = answer.prepared ? answer.prepared->table : std::move(answer.resources);
        resources.Set("extra_data", JsonValue(JsonTable{{"freeze_requests", JsonValue(true)}}));
        answer.prepared = PreparedResources::Make(std::move(resources));
    } else if (!answer.prepared) {
        answer.prepared = PreparedResources::Make(std::move(answer.resources));
    }
    // Reads the clock again instead of using request.nowMs, so the time in the answer is that of
    // its completion, after the handler's work.
    response.body = Envelope::Success(answer.code, answer.message, answer.prepared->escaped, Engine::Clock::NowMs());
    response.closeMidBody = faults.closeMidBody;
    return response;
}

}  // namespace Nimbo
