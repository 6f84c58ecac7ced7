#pragma once
// A test client that builds requests exactly as the game's backend client does (URL prefix, payload,
// signature, GET query / JSON body) and reads the answer envelopes, over libcurl. The signature is computed
// here with OpenSSL directly, independently of the server's code.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/Json.h"

namespace NimboTest {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

/// A raw HTTP exchange.
struct HttpResult {
    long status = 0;       ///< HTTP status; 0 when none arrived
    std::string body;
    int curlCode = 0;      ///< CURLcode of the transfer (0 = complete)
};

/// A decoded answer: the success envelope's contents, or the error envelope's.
struct Answer {
    long httpStatus = 0;
    bool success = false;    ///< a {"response": text} envelope was decoded
    int code = 0;            ///< success: status.code; error: the envelope's "status"
    std::string message;
    JsonTable resources;
    int64_t time = 0;
    std::string raw;         ///< the body as received
};

/// One call, as the game's `Request` describes it.
struct Call {
    std::string method = "GET";
    std::string endpoint;
    std::string object;
    std::string action;
    JsonTable args;
    JsonTable unAuthPayload;  ///< extra top-level payload keys, written over the others
    int64_t time = 1700000000000;  ///< RequestData.time; the same call twice gives the same signature
    /// Runs on the finished payload just before it is sent (to forge or break a request).
    std::function<void(JsonTable&)> tamper;
};

/// The game's side of the wire, for one install.
class NimboTestClient {
public:
    /// `baseUrl` ends in "/".
    explicit NimboTestClient(std::string baseUrl);

    std::string installId = "test-install-id";
    std::string playerId;     ///< empty until registered
    std::string creationKey;  ///< empty until registered

    /// Base64 HMAC-SHA256 of the message keyed with the key (what the client's Crypto.GetHMAC gives).
    static std::string Sign(const std::string& key, const std::string& message);

    /// Base URL + endpoint [/ object] [/ action].
    std::string UrlPrefix(const Call& call) const;
    /// The payload table of a call (signed when a creation key is known).
    JsonTable Payload(const Call& call) const;
    /// Sends a call as the client does.
    HttpResult Send(const Call& call) const;
    /// Sends and decodes.
    Answer Do(const Call& call) const { return Decode(Send(call)); }

    /// POST "users" as the first start does; keeps the id and the key. False when it did not succeed.
    bool Register(const std::string& locale = "en");
    /// GET "users"/playerId with "player_ids" = [playerId].
    Answer GetSelf() const;

    /// A plain HTTP request (method, full URL, body, headers "Name: value").
    static HttpResult Raw(const std::string& method, const std::string& url, const std::string& body = {},
                          const std::vector<std::string>& headers = {}, const std::string& caFile = {});
    /// An admin request with the fixture's token.
    static HttpResult Admin(const std::string& baseUrl, const std::string& method, const std::string& path,
                            const std::string& body = {});
    /// Decodes either envelope.
    static Answer Decode(const HttpResult& result);
    /// JSON text of a value (the kit's codec).
    static std::string Encode(const JsonValue& value);
    /// Decoded JSON text (null on failure).
    static JsonValue Parse(const std::string& text);

private:
    std::string m_baseUrl;
};

}  // namespace NimboTest
