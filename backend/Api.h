#pragma once
// What an endpoint handler receives and answers, once the router has parsed the payload and checked the
// signature. Handlers never see HTTP; the router turns their answers into the answer envelope.
//
// A request's payload (the client's wire format):
//   install_id, game_id ("quibblet"), game_edition_id, game_edition_version, auth_resource_variant,
//   utc_offset, request_data (JSON text of {"args": table, "time": epoch ms, "uri": URL prefix}),
//   request_data_hash (Base64 HMAC-SHA256 of the request_data text, keyed with the creation key) and
//   auth_player_id, plus endpoint-specific top-level keys (registration: locale, client_ab_groups,
//   vendor_id). GET carries it in the query string (every value a string), other methods as a JSON body.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "core/Json.h"

namespace Nimbo {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

/// One parsed, authenticated (unless the route is public) request.
struct ApiRequest {
    std::string method;
    std::string endpoint;  ///< first path segment ("users")
    std::string object;    ///< second path segment, or empty
    std::string action;    ///< third path segment, or empty
    JsonTable payload;     ///< the payload but "request_data" (GET: every value is a string)
    JsonTable requestData; ///< the decoded request_data (its "args" moved out into `args`)
    JsonTable args;        ///< requestData's "args" (empty when absent or null)
    std::string requestDataText;  ///< the payload's request_data exactly as received (what the signature covers)
    std::string playerId;         ///< the authenticated player; empty on a public route
    std::string requestHash;      ///< the verified signature; empty on a public route
    int64_t nowMs = 0;            ///< server time of arrival, epoch ms
    std::string clientAddress;    ///< the client's address (rate limits)

    /// The request data's "time": epoch ms when the client made the request (a queued request keeps it
    /// however late it is sent). The arrival time when the request data carry none.
    int64_t RequestTime() const {
        const JsonValue* time = requestData.Find("time");
        return time && time->IsInteger() ? time->AsInt64() : nowMs;
    }
};

/// A resource table with its text form already escaped for the envelope, made once for answers that many
/// players receive unchanged (the settings document, the promotion list).
struct PreparedResources {
    JsonTable table;
    std::string escaped;  ///< the table's JSON text, escaped as the contents of a JSON string

    /// Encodes and escapes the table.
    static std::shared_ptr<const PreparedResources> Make(JsonTable table);
};

/// A success answer: the inner status code (200, 201, 203 or 205) and the resource table.
struct ApiAnswer {
    int code = 200;
    std::string message = "OK";
    JsonTable resources;                                ///< used when `prepared` is null
    std::shared_ptr<const PreparedResources> prepared;  ///< a shared, pre-encoded resource table
};

/// A failure: the HTTP status (also the envelope's "status") and its message.
struct ApiError {
    int status = 500;
    std::string message;
};

/// What a handler returns.
using ApiResult = std::variant<ApiAnswer, ApiError>;

/// Shorthand for handlers.
inline ApiResult Fail(int status, std::string message) { return ApiError{status, std::move(message)}; }

}  // namespace Nimbo
