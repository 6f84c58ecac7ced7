/*
 * Builds the body text of answers. A success nests one JSON document as an escaped string inside
 * another, so PreparedResources::Make escapes a resource table up front and Success splices such
 * text in as it stands. Failures go through Error and ErrorResponse and stay plain JSON without
 * the nesting. Both the fixed pieces and the tables pass through EscapeForString, which keeps the
 * spliced parts consistent.
 */
#include "backend/Envelope.h"

#include "backend/Api.h"
#include "core/JsonSerializer.h"

namespace Nimbo {

using ZDCore::Utils::JsonSerializer;

std::shared_ptr<const PreparedResources> PreparedResources::Make(JsonTable table) {
    auto prepared = std::make_shared<PreparedResources>();
    // Has to run before the move below, which empties the table. A table that cannot be encoded is
    // sent as "{}", so the outer document stays well formed.
    prepared->escaped = Envelope::EscapeForString(JsonSerializer::JsonEncode(JsonValue(table)).value_or("{}"));
    prepared->table = std::move(table);
    return prepared;
}

namespace Envelope {

std::string EscapeForString(std::string_view text) {
    // Encodes the text as a JSON string and drops the two quotes: a"b encodes to "a\"b" and leaves
    // a\"b. The fallback is itself a pair of quotes, so size() - 2 cannot drop below zero.
    std::string quoted = JsonSerializer::JsonEncode(JsonValue(text)).value_or("\"\"");
    return quoted.substr(1, quoted.size() - 2);
}

std::string Success(int code, std::string_view message, std::string_view escapedResources, int64_t timeMs) {
    // The inner document, written the way the kit's codec writes (", " between members), and escaped piece
    // by piece: escaping is per character, so the pieces concatenate to the escape of the whole.
    static const std::string head = EscapeForString("{\"status\":{\"code\":");
    static const std::string afterCode = EscapeForString(", \"message\":");
    static const std::string beforeResources = EscapeForString("}, \"resources\":");
    static const std::string beforeTime = EscapeForString(", \"time\":");
    static const std::string tail = EscapeForString("}");
    // The message as a JSON string, escaped once more for the outer string. Plain text ("OK", "Updated")
    // needs no escaping of its own, which spares two encodes per answer.
    bool plain = true;
    // Bytes from 0x80 up fail this test whether char is signed (negative, so below 0x20) or
    // unsigned (not below 0x7F), so non-ASCII text takes the full encode.
    for (char c : message) plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    const std::string escapedMessage =
        plain ? "\\\"" + std::string(message) + "\\\""
              : EscapeForString(JsonSerializer::JsonEncode(JsonValue(message)).value_or("\"\""));

    std::string out;
    out.reserve(64 + head.size() + escapedMessage.size() + escapedResources.size());
    out += "{\"response\":\"";
    out += head;
    out += std::to_string(code);
    out += afterCode;
    out += escapedMessage;
    out += beforeResources;
    // Must arrive escaped exactly once: raw JSON would end the outer string at its first quote.
    out += escapedResources;
    out += beforeTime;
    out += std::to_string(timeMs);
    out += tail;
    out += "\"}";
    return out;
}

std::string Error(int status, std::string_view message) {
    JsonTable body{{"status", JsonValue(status)}, {"message", JsonValue(message)}};
    return JsonSerializer::JsonEncode(JsonValue(std::move(body))).value_or("{}");
}

HttpResponse ErrorResponse(int status, std::string_view message) {
    HttpResponse response;
    response.status = status;
    response.body = Error(status, message);
    return response;
}

std::string_view Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        // Not the standard phrase for 203, so do not replace this table with a stock one.
        case 203: return "Updated";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 421: return "Misdirected Request";
        case 423: return "Locked";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

}  // namespace Envelope
}  // namespace Nimbo
