// Signatures, ownership of records, malformed and oversized requests, and the admin token.
#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// The requests here are mostly damaged on purpose through Call::tamper or sent with Raw(), and the
// tests then check that the refused ones left nothing stored.
class SecurityTest : public BackendTest {};

// Re-signs the payload's request data after `edit` changed it, with `key`.
void Resign(JsonTable& payload, const std::string& key, const std::function<void(JsonTable&)>& edit) {
    // The request data travel as text, so they are parsed, edited and encoded again. They must
    // hold a JSON object, since edit receives it as a table.
    JsonValue data = NimboTestClient::Parse(payload.GetString("request_data"));
    edit(data.AsTable());
    const std::string text = NimboTestClient::Encode(data);
    // The text stored is the very text signed, so the signature fits the edited data and any
    // refusal must come from the key or the content.
    payload.Set("request_data", JsonValue(text));
    payload.Set("request_data_hash", JsonValue(NimboTestClient::Sign(key, text)));
}

TEST_F(SecurityTest, BadSignaturesAre401AndStoreNothing) {
    NimboTestClient alice = Registered();
    NimboTestClient bob = Registered();
    const std::string aliceKey = alice.creationKey;
    const std::string bobKey = bob.creationKey;
    // The address of the third request in the loop below, which matters for the case signed for
    // another URL.
    const std::string settingsUri = server.BaseUrl() + "games-settings";

    // A copy keeps alice's key, so the signature is well formed and only the id is unknown.
    NimboTestClient ghost = alice;  // alice's key, an id nobody registered
    ghost.playerId = std::string(24, '0');

    // A case that gives only a name and a hook leaves sender null. The pointer to ghost stays
    // valid because ghost is declared before the list and outlives it.
    struct Case {
        const char* name;
        std::function<void(JsonTable&)> tamper;
        const NimboTestClient* sender = nullptr;  // alice when null
    };
    const std::vector<Case> cases = {
        {"no signature", [](JsonTable& p) { p.Remove("request_data_hash"); }},
        {"no player id", [](JsonTable& p) { p.Remove("auth_player_id"); }},
        {"wrong signature", [](JsonTable& p) { p.Set("request_data_hash", JsonValue(std::string(44, 'A'))); }},
        {"another player's key", [&](JsonTable& p) { Resign(p, bobKey, [](JsonTable&) {}); }},
        {"unknown player", nullptr, &ghost},
        {"request data changed after signing",
         [](JsonTable& p) {
             JsonValue data = NimboTestClient::Parse(p.GetString("request_data"));
             // The same hook runs on the update, the upload and the GET, so it sets both country
             // and events to make sure that the signed text changes in each. The old hash is left
             // in place.
             data.AsTable()["args"].AsTable().Set("country", JsonValue("YY"));
             data.AsTable()["args"].AsTable().Set("events", JsonValue(JsonList{}));
             p.Set("request_data", JsonValue(NimboTestClient::Encode(data)));
         }},
        {"signed for another URL",
         [&](JsonTable& p) { Resign(p, aliceKey, [&](JsonTable& d) { d.Set("uri", JsonValue(settingsUri)); }); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the unknown player case brings its own sender; it has no hook, and Payload() skips
        // an empty one.
        const NimboTestClient& sender = c.sender ? *c.sender : alice;
        Call update = UpdateCall(alice.playerId, JsonTable{{"country", JsonValue("XX")}});
        update.tamper = c.tamper;
        const Answer put = sender.Do(update);
        // The refusal must show both in the HTTP status and in the code of the error envelope.
        EXPECT_EQ(put.httpStatus, 401);
        EXPECT_EQ(put.code, 401) << put.raw;
        EXPECT_FALSE(put.success);

        Call upload;
        upload.method = "POST";
        upload.endpoint = "analytics_events";
        upload.args = JsonTable{{"events", JsonValue(JsonList{JsonValue(JsonTable{{"event_type", JsonValue("x")}})})}};
        upload.tamper = c.tamper;
        EXPECT_EQ(sender.Do(upload).httpStatus, 401);

        Call get;
        get.endpoint = "games-settings";
        get.tamper = c.tamper;
        // In that case the signed URL is the settings address, which is exactly where this GET
        // goes. Its signature is therefore right and 401 cannot be expected.
        if (std::string(c.name) != "signed for another URL") {
            EXPECT_EQ(sender.Do(get).httpStatus, 401);
        }
    }
    // Read with alice's untouched client: an empty country shows that neither "XX" nor "YY" was
    // stored.
    EXPECT_EQ(FirstHit(alice.GetSelf()).GetString("country"), "");
    // The default of -1 tells a missing counter apart from a real 0.
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(-1), 0);
    EXPECT_EQ(Stats()["analytics_batches"].GetInt64(-1), 0);
}

TEST_F(SecurityTest, AnotherPlayersRecordIs403) {
    NimboTestClient alice = Registered();
    NimboTestClient bob = Registered();

    Call read;
    read.endpoint = "users";
    read.object = bob.playerId;
    read.args = SelfArgs(bob.playerId);
    // Both players sign correctly with their own keys, so the answer is 403, a matter of
    // ownership, and not 401.
    EXPECT_EQ(alice.Do(read).httpStatus, 403);
    // The id in the URL and the ids in the arguments have to be checked separately; here only the
    // latter is foreign.
    read.object = alice.playerId;  // own URL, someone else's id in the arguments
    read.args = SelfArgs(bob.playerId);
    EXPECT_EQ(alice.Do(read).httpStatus, 403);

    const Answer refused = alice.Do(UpdateCall(bob.playerId, JsonTable{{"country", JsonValue("XX")}}));
    EXPECT_EQ(refused.httpStatus, 403);
    EXPECT_EQ(refused.code, 403);
    // Bob reads his own record, which the refused update must have left alone.
    EXPECT_EQ(FirstHit(bob.GetSelf()).GetString("country"), "");
}

TEST_F(SecurityTest, MalformedRequestsAre400) {
    NimboTestClient client = NewClient();
    Call registration;
    registration.method = "POST";
    registration.endpoint = "users";
    // A registration needs no signature, so none of the edits below can fail for a broken one.
    // Each case spoils this valid payload in one respect.
    const JsonTable good = client.Payload(registration);
    const std::string url = server.BaseUrl() + "users";

    struct Case {
        const char* name;
        std::function<void(JsonTable&)> edit;  // null: send `raw` instead
        const char* raw;
    };
    const std::vector<Case> cases = {
        {"not JSON", nullptr, "{\"install_id\": "},
        {"not an object", nullptr, "[1, 2, 3]"},
        {"empty body", nullptr, ""},
        {"no request_data", [](JsonTable& p) { p.Remove("request_data"); }, nullptr},
        {"request_data not JSON", [](JsonTable& p) { p.Set("request_data", JsonValue("{oops")); }, nullptr},
        {"request_data not text", [](JsonTable& p) { p.Set("request_data", JsonValue(JsonTable{})); }, nullptr},
        {"args not a table",
         [](JsonTable& p) { p.Set("request_data", JsonValue(R"({"args": 5, "time": 1, "uri": "x"})")); }, nullptr},
        {"another game", [](JsonTable& p) { p.Set("game_id", JsonValue("othergame")); }, nullptr},
        {"no game", [](JsonTable& p) { p.Remove("game_id"); }, nullptr},
        {"no install id", [](JsonTable& p) { p.Remove("install_id"); }, nullptr},
        {"groups not a table", [](JsonTable& p) { p.Set("client_ab_groups", JsonValue("A")); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with a hook have a null raw text, and building a string from null is not allowed.
        std::string body = c.raw ? c.raw : "";
        if (c.edit) {
            // Edited as a copy, so that the damage of one case does not carry over into the next.
            JsonTable payload = good;
            c.edit(payload);
            body = NimboTestClient::Encode(JsonValue(payload));
        }
        // Raw() sends the body as it stands; Send() would build a proper payload around it.
        const Answer answer = NimboTestClient::Decode(NimboTestClient::Raw("POST", url, body));
        EXPECT_EQ(answer.httpStatus, 400) << answer.raw;
        EXPECT_EQ(answer.code, 400);
        EXPECT_FALSE(answer.message.empty());
    }
    // Several of these bodies are nearly complete registrations, so the count shows that none
    // created a player on the way to its error.
    EXPECT_EQ(Stats()["players"].GetInt64(-1), 0);

    // A GET without its query payload.
    EXPECT_EQ(NimboTestClient::Raw("GET", server.BaseUrl() + "games-settings").status, 400);
}

TEST_F(SecurityTest, OversizedBodyIs413) {
    NimboTestClient client = Registered();
    // 2 << 20 is 2,097,152 characters of padding. The text is well-formed JSON, so its size is
    // what has to be refused.
    const std::string huge = "{\"pad\": \"" + std::string(2 << 20, 'x') + "\"}";
    const Answer answer =
        NimboTestClient::Decode(NimboTestClient::Raw("POST", server.BaseUrl() + "analytics_events", huge,
                                                     {"Content-Type: application/json"}));
    // The request carries neither player nor signature, so 413 instead of 401 shows that the size
    // is judged first. The client must also receive this answer rather than a dropped connection.
    EXPECT_EQ(answer.httpStatus, 413);
    EXPECT_EQ(answer.code, 413) << answer.raw;
    EXPECT_EQ(client.GetSelf().code, 200) << "the server keeps serving";
}

TEST_F(SecurityTest, UnknownEndpointIs404) {
    NimboTestClient client = Registered();
    Call unknown;
    unknown.endpoint = "no-such-endpoint";
    // The call is signed by a registered player, so authentication cannot be what refuses it.
    EXPECT_EQ(client.Do(unknown).code, 404);
}

TEST_F(SecurityTest, AdminRoutesNeedTheToken) {
    const std::string url = server.BaseUrl() + "admin/stats";
    // A missing token and a wrong one are refused alike, for reading as well as for setting
    // faults.
    EXPECT_EQ(NimboTestClient::Raw("GET", url).status, 401);
    EXPECT_EQ(NimboTestClient::Raw("GET", url, {}, {"X-Admin-Token: wrong-token"}).status, 401);
    EXPECT_EQ(NimboTestClient::Raw("POST", server.BaseUrl() + "admin/faults", R"({"status": 503})").status, 401);
    // With the right token the same route answers, which shows that the refusals above were due to
    // the token.
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "GET", "admin/stats").status, 200);
}

}  // namespace
}  // namespace NimboTest
