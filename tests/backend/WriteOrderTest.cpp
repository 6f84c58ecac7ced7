// Writes that cannot be rolled back or replayed, reads that do not write, a player's export and erasure, and
// the online backup.
#include <chrono>
#include <thread>

#include <sqlite3.h>

#include "backend/Storage/Migrations.h"
#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

class WriteOrderTest : public BackendTest {};

constexpr int64_t T = 1760000000000;  // a request time; the cases below count from it
constexpr int64_t DAY = 24LL * 3600 * 1000;

// An update with an explicit request time, so that a test decides which write counts as newer,
// whatever the order of arrival or the clock.
Call Put(const std::string& playerId, JsonTable args, int64_t time) {
    Call call = UpdateCall(playerId, std::move(args));
    call.time = time;
    return call;
}

// Applies writes made at T and T + 1000, then sends three that must lose: T again, T + 1000 again,
// and an unseen one at T + 500. The second shows that an equal time does not count as newer.
TEST_F(WriteOrderTest, OlderAndReplayedPutsDoNotRollTheRecordBack) {
    NimboTestClient alice = Registered();
    const std::string id = alice.playerId;
    const Call oldPut = Put(id, JsonTable{{"country", JsonValue("AA")}}, T);
    const Call newPut = Put(id, JsonTable{{"country", JsonValue("BB")}}, T + 1000);
    ASSERT_EQ(alice.Do(oldPut).code, 203);
    const Answer applied = alice.Do(newPut);
    ASSERT_EQ(FirstHit(applied).GetString("country"), "BB");
    // The baseline for the cases below: a write that is ignored must not move updated_on either,
    // or clients would take the record for a changed one.
    const int64_t updatedOn = FirstHit(applied).GetInt64("updated_on");

    struct Case {
        const char* name;
        Call call;
    };
    const Case cases[] = {
        {"the older PUT captured earlier, replayed", oldPut},
        {"the newer PUT replayed", newPut},
        {"a new PUT made before the newer one, arriving after it", Put(id, JsonTable{{"country", JsonValue("CC")}}, T + 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = alice.Do(c.call);
        EXPECT_EQ(answer.code, 203) << "answered with the current record, as a success";
        EXPECT_EQ(FirstHit(answer).GetString("country"), "BB");
        EXPECT_EQ(FirstHit(answer).GetInt64("updated_on"), updatedOn) << "nothing changed";
        // Asks again with a GET, so a correct reply to the PUT cannot hide a wrong stored value.
        EXPECT_EQ(FirstHit(alice.GetSelf()).GetString("country"), "BB");
    }
}

// Write order is kept for each field, not for the record as a whole.
TEST_F(WriteOrderTest, LateQueuedWritesStillApplyToWhatNothingNewerWrote) {
    NimboTestClient alice = Registered();
    const std::string id = alice.playerId;
    // The client sends its single-field updates together: they may arrive in any order, and a request queued
    // on the device for days still applies to the fields no newer request wrote.
    ASSERT_EQ(alice.Do(Put(id, JsonTable{{"push_notification_token", JsonValue("PUSH-2")}}, T + 2 * DAY)).code, 203);
    // Arrives second but was made a day before the token update. With one time for the whole
    // record it would be dropped, although nothing newer wrote country.
    ASSERT_EQ(alice.Do(Put(id, JsonTable{{"country", JsonValue("DE")}}, T + DAY)).code, 203);
    // One request, two outcomes: advertising_id has no earlier write and is taken at T, while
    // PUSH-1 loses to the token written at T + 2 days.
    const Answer late = alice.Do(Put(id, JsonTable{{"advertising_id", JsonValue("AD")},
                                                   {"push_notification_token", JsonValue("PUSH-1")}}, T));
    const JsonTable player = FirstHit(late);
    EXPECT_EQ(player.GetString("advertising_id"), "AD");
    EXPECT_EQ(player.GetString("country"), "DE");
    EXPECT_EQ(player.GetString("push_notification_token"), "PUSH-2") << "the newer token stays";

    // Acquisition reports are a list: each is kept once, a replay adds nothing.
    const Call acquisition = Put(id, JsonTable{{"acquisition", JsonValue(JsonTable{{"source", JsonValue("ad")}})}}, T);
    // Made at T, older than the token and country writes, and still kept: a list entry is added
    // and does not compete with newer values.
    ASSERT_EQ(alice.Do(acquisition).code, 203);
    ASSERT_EQ(alice.Do(acquisition).code, 203);
    const JsonTable self = FirstHit(alice.GetSelf());
    // The pointer leads into self, so self has to be a named variable that outlives it.
    const JsonList* list = self.GetList("acquisition");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]["source"].GetString(), "ad");
}

// Consents at T and T + 1000, then the first one again. The replay must be answered with the
// refusal still in place.
TEST_F(WriteOrderTest, ReplayedConsentChangesNothing) {
    NimboTestClient alice = Registered();
    const Call consent = ConsentCall("v1", "consented", T);
    const int64_t updatedOn = FirstHit(alice.Do(consent)).GetInt64("updated_on");
    const Call refusal = ConsentCall("v1", "refused", T + 1000);
    ASSERT_EQ(alice.Do(refusal).code, 203);
    const Answer replayed = alice.Do(consent);
    EXPECT_EQ(replayed.code, 203);
    const JsonTable record = FirstHit(replayed);
    ASSERT_NE(record.GetList("consents"), nullptr);
    EXPECT_EQ((*record.GetList("consents"))[0]["status"].GetString(), "refused");
    // updatedOn dates from before the refusal, so a greater value shows that the replay was
    // answered with the current record and not with the first answer repeated.
    EXPECT_GT(FirstHit(replayed).GetInt64("updated_on"), updatedOn);
}

TEST_F(WriteOrderTest, ReadsDoNotWrite) {
    NimboTestClient alice = Registered();
    // Taken before the pause and the reads, so that the last check can demand a strictly later
    // last_active.
    const int64_t before = FirstHit(alice.GetSelf()).GetInt64("last_active");
    // Let the registration's own bookkeeping settle, then read many times within the flush interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const int64_t writesBefore = Stats()["writes_committed"].GetInt64(-1);
    const auto start = std::chrono::steady_clock::now();
    // -1 means not read yet: the first read sets the value that the other 99 must repeat.
    int64_t updatedOn = -1;
    for (int i = 0; i < 100; ++i) {
        const JsonTable self = FirstHit(alice.GetSelf());
        if (updatedOn < 0) updatedOn = self.GetInt64("updated_on");
        EXPECT_EQ(self.GetInt64("updated_on"), updatedOn) << "a read is no change of the record";
    }
    const int64_t writes = Stats()["writes_committed"].GetInt64(-1) - writesBefore;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // The cast drops fractions, and the 2 covers them and a flush falling at either edge. Reads
    // taking 0.4 s allow 0 + 2 writes and reads taking 2.7 s allow 2 + 2, while a write for each
    // read would give 100.
    EXPECT_LE(writes, seconds.count() + 2) << "100 reads cost the once-a-second bookkeeping write, not one write each";
    // The reads are still noted: last_active moved (shown at once, written with the next flush).
    EXPECT_GT(FirstHit(alice.GetSelf()).GetInt64("last_active"), before);
}

TEST_F(WriteOrderTest, AdminExportsThenErasesAllOfAPlayersData) {
    NimboTestClient alice = Registered();
    // Bob is the control: his data must survive when alice's is erased.
    NimboTestClient bob = Registered();
    ASSERT_EQ(alice.Do(Put(alice.playerId, JsonTable{{"country", JsonValue("FR")}}, T)).code, 203);
    ASSERT_EQ(alice.Do(ConsentCall("v1", "consented", T)).code, 203);
    ASSERT_EQ(alice.Do(AnalyticsUpload(2, T)).code, 201);
    ASSERT_EQ(bob.Do(AnalyticsUpload(1, T)).code, 201);
    const std::string path = "admin/players/" + alice.playerId;

    const HttpResult exported = NimboTestClient::Admin(server.BaseUrl(), "GET", path);
    ASSERT_EQ(exported.status, 200) << exported.body;
    const JsonValue data = NimboTestClient::Parse(exported.body);
    EXPECT_EQ(data["player"]["object_id"].GetString(), alice.playerId);
    EXPECT_EQ(data["player"]["country"].GetString(), "FR");
    EXPECT_EQ(data["player"]["install_id"].GetString(), alice.installId);
    EXPECT_EQ(data["consent_record"]["consents"][0]["consent_id"].GetString(), "v1");
    ASSERT_EQ(data["analytics_events"].AsList().size(), 2u);
    EXPECT_EQ(data["analytics_events"][1]["parameters"]["level"].GetInt32(), 1);
    EXPECT_EQ(exported.body.find(alice.creationKey), std::string::npos) << "no signing key in an export";

    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "DELETE", path).status, 200);
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "GET", path).status, 404);
    // A second erasure reports 404, so it can be told apart from one that removed something.
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "DELETE", path).status, 404);
    // This checks the HTTP status and not the code in the answer: the request is turned away
    // before any player record is served.
    EXPECT_EQ(alice.GetSelf().httpStatus, 401) << "an erased player's signatures no longer verify";
    const JsonValue stats = Stats();
    // The counts are absolute, so they rely on a database holding only this test's players: two
    // registered less one erased leaves 1, and 2 + 1 events less alice's two leaves 1.
    EXPECT_EQ(stats["players"].GetInt64(), 1);
    EXPECT_EQ(stats["consent_records"].GetInt64(), 0);
    EXPECT_EQ(stats["analytics_events"].GetInt64(), 1) << "only bob's event is left";
    EXPECT_EQ(bob.GetSelf().code, 200);
}

TEST_F(WriteOrderTest, OnlineBackupRestoresToAServingCopy) {
    if (UsingPostgres()) GTEST_SKIP() << "the backup subcommand copies SQLite files (PostgreSQL: pg_dump)";
    NimboTestClient alice = Registered();
    ASSERT_EQ(alice.Do(Put(alice.playerId, JsonTable{{"country", JsonValue("NL")}}, T)).code, 203);
    const std::string copy = dir.Path() + "/copy/nimbo.db";
    // Written only because WriteFile creates the folder. The backup's target folder then exists
    // while the target file itself does not.
    ASSERT_TRUE(WriteFile(copy + ".unused", ""));
    std::string err;
    // While the server runs.
    ASSERT_EQ(RunServerOnce({"backup", "--db", server.database, "--out", copy}, err), 0) << err;
    // Without --out the command is a usage error, exit status 2.
    EXPECT_EQ(RunServerOnce({"backup", "--db", server.database}, err), 2);
    // A PostgreSQL URL is refused with the same status, and the message, checked next, must point
    // to pg_dump.
    EXPECT_EQ(RunServerOnce({"backup", "--db", "postgresql:///x", "--out", copy}, err), 2);
    EXPECT_NE(err.find("pg_dump"), std::string::npos) << err;

    ServerProcess restored(dir.Path() + "/copy");
    // Set before Start, which picks a database only when none is given. The data folder is the
    // copy's own folder, so the second server shares no files with the first, which is still
    // running.
    restored.database = copy;
    ASSERT_TRUE(WriteFile(restored.SettingsPath(), TEST_SETTINGS));
    ASSERT_TRUE(restored.Start()) << restored.LastLog();
    NimboTestClient again = alice;
    // The new client knows only the restored server's address, so alice's identity is carried over
    // field by field.
    again = NimboTestClient(restored.BaseUrl());
    again.installId = alice.installId;
    again.playerId = alice.playerId;
    again.creationKey = alice.creationKey;
    const Answer self = again.GetSelf();
    // Success needs more than copied rows: the creation key issued by the original server must
    // verify on the copy as well.
    ASSERT_EQ(self.code, 200) << self.raw;
    EXPECT_EQ(FirstHit(self).GetString("country"), "NL");
    EXPECT_EQ(restored.Stop(), 0);
}

}  // namespace
}  // namespace NimboTest

namespace NimboTest {
namespace {

// A database file as the first schema left it (version 1, rows in it) is brought up to date in place and
// served: its players still sign, their consents keep their order.
TEST_F(WriteOrderTest, FirstSchemaFileIsUpgradedInPlace) {
    if (UsingPostgres()) GTEST_SKIP() << "the upgrade of a SQLite file";
    // The fixture's own server is started again below on the old file, so its first run has to end
    // cleanly before that.
    ASSERT_EQ(server.Stop(), 0);
    TempDir old;
    const std::string file = old.Path() + "/nimbo.db";
    const std::string id = "0123456789abcdef01234567";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Builds the old file from the first migration step plus rows. The inserts without column
    // names fit only that schema's columns. user_version = 1 records that step 0 is done, so the
    // server has to apply just the later ones. 'zeta' goes in before 'alpha' on purpose: the order
    // given then differs from alphabetical order, and the check below can tell them apart.
    const std::string rows =
        std::string(Nimbo::Migrations::Step(0, Nimbo::SqlDialect::Sqlite)) +
        "INSERT INTO players (object_id, install_id, game_edition_id, game_edition_version, country, created_on, "
        "updated_on, last_active) VALUES ('" + id + "', 'old-install', 'android', '1.0', 'SE', 1, 2, 3);"
        "INSERT INTO consent_records VALUES ('rec', '" + id + "', 1, 2);"
        "INSERT INTO consents VALUES ('rec', 'zeta', 'consented', 5);"
        "INSERT INTO consents VALUES ('rec', 'alpha', 'refused', 6);"
        "PRAGMA user_version = 1;";
    ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the server starts, so the test holds no connection to the file while it is
    // upgraded.
    sqlite3_close(db);
    // The server secret the old server kept beside the file, so the test knows the player's creation key.
    const std::string secret(64, 'a');
    // The file ends in a newline, but the creation key below is computed without it, so the server
    // must leave the newline out for the signature to match.
    ASSERT_TRUE(WriteFile(file + ".key", secret + "\n"));

    server.database = file;
    ASSERT_TRUE(server.Start()) << server.LastLog();
    NimboTestClient client = NewClient();
    client.playerId = id;
    // Derives the key from the secret and the player id, since this player never registered
    // through the server and was never handed one. The text must match the server's own derivation
    // exactly, including the newline inside it.
    client.creationKey = NimboTestClient::Sign(secret, "nimbo creation key\n" + id);
    const Answer self = client.GetSelf();
    ASSERT_EQ(self.code, 200) << self.raw;
    EXPECT_EQ(FirstHit(self).GetString("country"), "SE");
    const JsonTable& record = self.resources.GetTable("helper_objects")->ValueAt(0).AsTable();
    EXPECT_EQ((*record.GetList("consents"))[0]["consent_id"].GetString(), "zeta") << "first given, first listed";
    // And the new write order applies to it: an old request does not roll the country back.
    ASSERT_EQ(client.Do(Put(id, JsonTable{{"country", JsonValue("NO")}}, T + 10)).code, 203);
    // T is 10 ms older than the write just applied, so the answer still shows "NO".
    EXPECT_EQ(FirstHit(client.Do(Put(id, JsonTable{{"country", JsonValue("SE")}}, T))).GetString("country"), "NO");
}

}  // namespace
}  // namespace NimboTest
