// Registration, the player's own record, updates, and the consent record that rides with the player.
#include <chrono>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// Wall-clock milliseconds since the Unix epoch. It has to be system_clock: the value is compared
// with a time reported by another process, and steady_clock has no shared starting point.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class UsersTest : public BackendTest {};

// Registers by hand instead of through Registered(), so the raw registration answer can be
// checked, and then acts as the new player with the id and key taken from that answer.
TEST_F(UsersTest, RegistrationThenSignedGetThenPut) {
    NimboTestClient client = NewClient();
    Call registration;
    registration.method = "POST";
    registration.endpoint = "users";
    registration.unAuthPayload = JsonTable{{"locale", JsonValue("de")},
                                           {"client_ab_groups", JsonValue(JsonTable{{"t1", JsonValue("B")}})},
                                           {"vendor_id", JsonValue("VENDOR-1")}};
    const Answer created = client.Do(registration);
    ASSERT_EQ(created.code, 201) << created.raw;
    // The result code travels in the answer itself: a registration reports 201 there while the
    // HTTP status is 200.
    EXPECT_EQ(created.httpStatus, 200);
    EXPECT_LE(std::abs(created.time - NowMs()), 60000);
    const std::string id = created.resources.GetList("order")->at(0).GetString();
    const std::string key = created.resources.GetString("creation_key");
    const JsonTable player = FirstHit(created);
    EXPECT_EQ(player.GetString("object_id"), id);
    EXPECT_EQ(player.GetString("object_type"), "player");
    EXPECT_EQ(player.GetString("locale"), "de");
    EXPECT_EQ(player.GetString("vendor_id"), "VENDOR-1");
    EXPECT_EQ(key.size(), 44u);
    // The requests from here on are made as this player, so both values must be set before
    // GetSelf.
    client.playerId = id;
    client.creationKey = key;

    const Answer fetched = client.GetSelf();
    ASSERT_EQ(fetched.code, 200) << fetched.raw;
    EXPECT_EQ(FirstHit(fetched).GetString("object_id"), id);
    EXPECT_EQ(FirstHit(fetched).GetTable("client_ab_groups")->GetString("t1"), "B");
    EXPECT_FALSE(fetched.resources.Contains("creation_key"));
    // Searches the whole raw text, so the key is also caught under another name or nested deeper,
    // where the Contains check would miss it.
    EXPECT_EQ(fetched.raw.find(key), std::string::npos) << "the creation key is handed out only at registration";
    const int64_t firstUpdate = FirstHit(fetched).GetInt64("updated_on");

    Call update = UpdateCall(id, JsonTable{{"limit", JsonValue(1000)}, {"country", JsonValue("DE")},
                                           {"advertising_id", JsonValue("AD-HASH")}});
    const Answer updated = client.Do(update);
    ASSERT_EQ(updated.code, 203) << updated.raw;
    EXPECT_EQ(FirstHit(updated).GetString("country"), "DE");
    EXPECT_EQ(FirstHit(updated).GetString("advertising_id"), "AD-HASH");
    EXPECT_GT(FirstHit(updated).GetInt64("updated_on"), firstUpdate);

    // A second update in the same millisecond still moves updated_on, so the client's store takes it.
    update.args = JsonTable{{"push_notification_token", JsonValue("PUSH")}};
    // Only args was replaced, so this call no longer carries country. The read below must still
    // return "DE", which shows that an update merges its fields into the record rather than
    // replacing it.
    const Answer again = client.Do(update);
    EXPECT_GT(FirstHit(again).GetInt64("updated_on"), FirstHit(updated).GetInt64("updated_on"));

    const JsonTable now = FirstHit(client.GetSelf());
    EXPECT_EQ(now.GetString("country"), "DE");
    EXPECT_EQ(now.GetString("push_notification_token"), "PUSH");
}

TEST_F(UsersTest, BadUpdateFieldsAre400AndChangeNothing) {
    NimboTestClient client = Registered();
    Call update = UpdateCall(client.playerId, {});
    // Each round has one field of the wrong type: a number for country, then a string for
    // acquisition, which is an object when reported properly.
    for (JsonTable args : {JsonTable{{"country", JsonValue(49)}}, JsonTable{{"acquisition", JsonValue("x")}}}) {
        args.Set("name", JsonValue("changed"));
        update.args = args;
        EXPECT_EQ(client.Do(update).code, 400);
    }
    // An empty country also rules out the number having been stored as the text "49".
    EXPECT_EQ(FirstHit(client.GetSelf()).GetString("country"), "");
}

TEST_F(UsersTest, ConsentRecordRidesWithThePlayer) {
    NimboTestClient client = Registered();
    // helper_objects is expected in the answer even before any consent is given, as an empty
    // table.
    EXPECT_TRUE(client.GetSelf().resources.GetTable("helper_objects")->empty());

    auto consent = [&](const char* id, const char* status, int64_t deviceTime) {
        return client.Do(ConsentCall(id, status, deviceTime));
    };
    // Reads the status back through a fresh GET, so it tests what was stored and not what the
    // consent call answered. The marker strings stand in for ASSERT_*, which GoogleTest allows
    // only in functions returning void, and they show up in the failure message of the caller's
    // EXPECT_EQ.
    auto heldStatus = [&](const std::string& consentId) {
        const Answer self = client.GetSelf();
        const JsonTable* helpers = self.resources.GetTable("helper_objects");
        if (!helpers || helpers->size() != 1) return std::string("<no record>");
        const JsonTable& record = helpers->ValueAt(0).AsTable();
        EXPECT_EQ(record.GetString("object_type"), "gdpr_consent_record");
        // The helper table is keyed by the record's own id.
        EXPECT_EQ(record.GetString("object_id"), helpers->KeyAt(0));
        for (const JsonValue& e : *record.GetList("consents")) {
            if (e["consent_id"].GetString() == consentId) return e["status"].GetString();
        }
        return std::string("<no consent>");
    };

    const Answer first = consent("v1", "consented", 200);
    ASSERT_EQ(first.code, 203) << first.raw;
    EXPECT_EQ(FirstHit(first).GetString("object_type"), "gdpr_consent_record");
    ASSERT_EQ(consent("device_constent", "refused", 200).code, 203);
    EXPECT_EQ(heldStatus("v1"), "consented");
    EXPECT_EQ(heldStatus("device_constent"), "refused");

    // A late resend of an older answer does not undo the newer one; a newer answer replaces it.
    EXPECT_EQ(consent("v1", "refused", 100).code, 203);
    // The resend carried device time 100 against the held 200: answered 203 like a success, but
    // not applied.
    EXPECT_EQ(heldStatus("v1"), "consented");
    // Repeats the held answer with its own device time, 200, to read the record's updated_on from
    // the reply. The answer made at 300 must then raise it.
    const int64_t before = FirstHit(consent("v1", "consented", 200)).GetInt64("updated_on");
    const Answer newer = consent("v1", "refused", 300);
    EXPECT_GT(FirstHit(newer).GetInt64("updated_on"), before);
    EXPECT_EQ(heldStatus("v1"), "refused");

    // Only the operator sets other statuses.
    EXPECT_EQ(consent("v1", "admin_revoked", 400).code, 400);
    // Device time 1 is far older than the held 300, yet the status takes effect: the newest-wins
    // rule of the player's own calls does not hold back the operator.
    const std::string body = R"({"player_id": ")" + client.playerId +
                             R"(", "consent_list": [{"consent_id": "v1", "status": "admin_revoked", "device_time": 1}]})";
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "POST", "admin/consent", body).status, 200);
    EXPECT_EQ(heldStatus("v1"), "admin_revoked");
}

}  // namespace
}  // namespace NimboTest
