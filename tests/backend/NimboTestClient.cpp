/*
 * Turns a Call into a signed HTTP request and the reply into an Answer. Send() has Payload() build
 * and sign the request data, puts the result in the query for GET or in a JSON body otherwise, and
 * hands it to Raw(), which does the transfer; Decode() then unwraps the envelope. Register() has
 * to succeed first for calls to carry an id and a signature, since it fills playerId and
 * creationKey. Raw() opens its own curl handle for each request, so threads can work at once with
 * separate clients.
 */
#include "tests/backend/NimboTestClient.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/JsonSerializer.h"
#include "tests/backend/ServerProcess.h"

namespace NimboTest {
namespace {

using ZDCore::Utils::JsonSerializer;

// libcurl's global set-up is not safe to race from many threads; do it once before any test runs.
const bool g_curlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;

// libcurl may deliver a body in several pieces, so each is appended. Returning any other number
// than the bytes received would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Form encoding, as the game's client writes queries: a space becomes "+", other bytes outside the
// unreserved set "%XX".
std::string Escape(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string percent = escaped ? escaped : "";
    curl_free(escaped);
    std::string out;
    for (std::size_t i = 0; i < percent.size(); ++i) {
        // Runs after escaping, when a literal "+" has already become "%2B" and cannot be mistaken
        // for a space. "a%20b" becomes "a+b": the step of 2 and the loop's own increment pass the
        // three characters.
        if (percent.compare(i, 3, "%20") == 0) {
            out += '+';
            i += 2;
        } else {
            out += percent[i];
        }
    }
    return out;
}

// "a non-string value as its text form"; null as "null".
std::string QueryText(const JsonValue& v) {
    // Strings go out bare; through Encode() they would gain JSON quotes.
    if (v.IsString()) return v.AsString();
    if (v.IsNull()) return "null";
    return NimboTestClient::Encode(v);
}

}  // namespace

NimboTestClient::NimboTestClient(std::string baseUrl) : m_baseUrl(std::move(baseUrl)) {}

std::string NimboTestClient::Sign(const std::string& key, const std::string& message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &length);
    // Base64 gives 4 characters for every 3 bytes begun: the 32 bytes of SHA-256 need 4 * ((32 +
    // 2) / 3) = 44. EVP_EncodeBlock also writes a closing zero, which falls on the string's own
    // terminator.
    std::string out(4 * ((length + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(length));
    return out;
}

std::string NimboTestClient::UrlPrefix(const Call& call) const {
    std::string url = m_baseUrl + call.endpoint;
    // Empty parts are left out with their slash, so the URL never gets an empty segment from them.
    if (!call.object.empty()) url += "/" + call.object;
    if (!call.action.empty()) url += "/" + call.action;
    return url;
}

JsonTable NimboTestClient::Payload(const Call& call) const {
    const JsonTable requestData{{"args", JsonValue(call.args)},
                                {"time", JsonValue(call.time)},
                                {"uri", JsonValue(UrlPrefix(call))}};
    // Encoded once, and this same text is both signed and sent. Encoding it a second time for
    // either use could change bytes and break the signature.
    const std::string requestDataText = Encode(JsonValue(requestData));
    JsonTable payload{{"install_id", JsonValue(installId)},
                      {"game_id", JsonValue("quibblet")},
                      {"game_edition_id", JsonValue("android")},
                      {"game_edition_version", JsonValue("1.1.5.1182")},
                      {"auth_resource_variant", JsonValue()},
                      {"utc_offset", JsonValue(int64_t{0})},
                      {"request_data", JsonValue(requestDataText)}};
    // Before registration there is no key, so the payload goes out without a signature.
    if (!creationKey.empty()) payload.Set("request_data_hash", JsonValue(Sign(creationKey, requestDataText)));
    if (!playerId.empty()) payload.Set("auth_player_id", JsonValue(playerId));
    // Written after signing, so these keys can replace any set above but do not alter the signed
    // text.
    for (const auto& [key, value] : call.unAuthPayload) payload.Set(key, value);
    // Last of all, so the hook sees the signature too. A hook that changes request_data must sign
    // again itself if the signature is to match.
    if (call.tamper) call.tamper(payload);
    return payload;
}

HttpResult NimboTestClient::Send(const Call& call) const {
    const JsonTable payload = Payload(call);
    if (call.method == "GET") {
        // This handle serves only Escape(); Raw() opens another for the transfer.
        CURL* curl = curl_easy_init();
        std::string query;
        for (const auto& [key, value] : payload) {
            if (!query.empty()) query += "&";
            query += Escape(curl, key) + "=" + Escape(curl, QueryText(value));
        }
        curl_easy_cleanup(curl);
        return Raw("GET", UrlPrefix(call) + "?" + query);
    }
    std::string url = UrlPrefix(call);
    // The id is repeated in the URL next to the body. The signed "uri" is the bare prefix, without
    // this query.
    if (!playerId.empty()) url += "?auth_player_id=" + playerId;
    return Raw(call.method, url, Encode(JsonValue(payload)), {"Content-Type: application/json"});
}

bool NimboTestClient::Register(const std::string& locale) {
    Call call;
    call.method = "POST";
    call.endpoint = "users";
    call.args = JsonTable{{"limit", JsonValue(1000)}, {"sort_by", JsonValue("new")}};
    call.unAuthPayload = JsonTable{{"locale", JsonValue(locale)},
                                   {"client_ab_groups", JsonValue(JsonTable{{"test_one", JsonValue("A")}})},
                                   {"vendor_id", JsonValue("VENDOR")}};
    const Answer answer = Do(call);
    // Points into answer, which must therefore outlive its use.
    const JsonList* order = answer.resources.GetList("order");
    // On this path the id and key keep their former values; past it both are overwritten, even
    // when one turns out empty and the result is false.
    if (answer.code != 201 || !order || order->empty()) return false;
    playerId = (*order)[0].GetString();
    creationKey = answer.resources.GetString("creation_key");
    return !playerId.empty() && !creationKey.empty();
}

Answer NimboTestClient::GetSelf() const {
    Call call;
    call.endpoint = "users";
    call.object = playerId;
    call.args = JsonTable{{"limit", JsonValue(1000)}, {"sort_by", JsonValue("new")},
                          {"player_ids", JsonValue(JsonList{JsonValue(playerId)})}};
    return Do(call);
}

HttpResult NimboTestClient::Raw(const std::string& method, const std::string& url, const std::string& body,
                                const std::vector<std::string>& headers, const std::string& caFile) {
    HttpResult result;
    if (!g_curlReady) return result;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    // Appending returns the list's head. curl keeps the pointer without copying, so the list is
    // freed only after the transfer.
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET" || !body.empty()) {
        // curl does not copy the body either; the caller's string outlives the call. The explicit
        // size allows zero bytes inside and an empty body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    if (method == "GET") curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Keeps curl from using signals for timeouts, which is needed when several threads send at
    // once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without this curl would resolve "/../" itself and the server would not see the path as
    // written.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    result.curlCode = curl_easy_perform(curl);
    // The status stays 0 when the connection failed before any response.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return result;
}

HttpResult NimboTestClient::Admin(const std::string& baseUrl, const std::string& method, const std::string& path,
                                  const std::string& body) {
    return Raw(method, baseUrl + path, body,
               {std::string("X-Admin-Token: ") + ServerProcess::ADMIN_TOKEN, "Content-Type: application/json"});
}

Answer NimboTestClient::Decode(const HttpResult& result) {
    Answer answer;
    answer.httpStatus = result.status;
    answer.raw = result.body;
    const JsonValue outer = Parse(result.body);
    // The success envelope holds JSON inside a JSON string, so it is parsed twice: {"response":
    // "{\"status\": {\"code\": 201}}"} gives code 201.
    if (const JsonValue* response = outer.Find("response"); response && response->IsString()) {
        const JsonValue inner = Parse(response->AsString());
        // Success says only that the inner text was a table; the code still has to be checked.
        answer.success = inner.IsTable();
        answer.code = inner["status"]["code"].GetInt32(-1);
        answer.message = inner["status"]["message"].GetString();
        if (const JsonTable* resources = inner["resources"].TryTable()) answer.resources = *resources;
        answer.time = inner["time"].GetInt64();
    } else if (outer.Find("message")) {
        answer.code = outer["status"].GetInt32(-1);
        answer.message = outer["message"].GetString();
    }
    return answer;
}

// A value that cannot be encoded gives empty text rather than an error.
std::string NimboTestClient::Encode(const JsonValue& value) { return JsonSerializer::JsonEncode(value).value_or(""); }

JsonValue NimboTestClient::Parse(const std::string& text) { return JsonSerializer::JsonDecode(text); }

}  // namespace NimboTest
