// The served records: the settings document and the cross-promotion list, from files, with stable ids and
// an "updated_on" that moves exactly when their content changes.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// The tests write content files into the server's data folder, make it read them at start or
// through admin/reload, and compare what clients receive with what was written. This list holds a
// complete ad, an entry without an id that must be left out, and an ad with status "empty" that is
// still served. ContentTest covers the settings, promotions and media files, while MediaCapTest
// restarts the same fixture with a small size limit.
const char* const PROMOTIONS = R"({
  "ads": [
    {"object_id": "ad-1", "location_id": "loc-1", "name": "first", "ad_index": 0, "video_url": "",
     "loop_count": 1, "status": "active", "actioned_url": "https://example.invalid/a", "backup_image_url": "a.png",
     "timer_ms": 5000},
    {"location_id": "loc-1", "name": "no id: skipped"},
    {"object_id": "ad-2", "location_id": "loc-1", "name": "second", "ad_index": 1, "status": "empty", "timer_ms": 2000}
  ],
  "locations": [
    {"object_id": "loc-1", "name": "Interstitial", "mute": true, "show_ads": true, "daily_reset": false,
     "custom_settings": {"adsBeforeFirst": 2, "adsBetween": 3, "loopList": true}}
  ]
})";

class ContentTest : public BackendTest {
protected:
    // The fixture calls this before it starts the server, so the files are there for the first
    // load.
    void PrepareFiles() override {
        ASSERT_TRUE(WriteFile(server.ContentDir() + "/cross_promotion.json", PROMOTIONS));
        // The explicit length gives the exact byte count, and the media test compares the served
        // body with the same 14 bytes.
        ASSERT_TRUE(WriteFile(server.ContentDir() + "/media/a.png", std::string("\x89PNG\r\n\x1a\n-bytes", 14)));
    }
    Answer Get(const NimboTestClient& client, const char* endpoint) const {
        Call call;
        call.endpoint = endpoint;
        return client.Do(call);
    }
    // The result is the HTTP status: 200 when the files were taken over, 500 when the settings
    // document does not parse.
    int Reload() const { return static_cast<int>(NimboTestClient::Admin(server.BaseUrl(), "POST", "admin/reload").status); }
};

TEST_F(ContentTest, SettingsDocumentIsTheSettingsHelper) {
    NimboTestClient client = Registered();
    const Answer answer = Get(client, "games-settings");
    // The document arrives under helper_objects, so hits is present but empty.
    EXPECT_TRUE(answer.resources.GetTable("hits")->empty());
    const JsonTable settings = SettingsOf(client);
    // The settings file holds neither object_id nor object_type; the server adds both to the
    // record.
    EXPECT_EQ(settings.GetString("object_id"), "settings");
    EXPECT_EQ(settings.GetString("object_type"), "game");
    EXPECT_EQ(settings.GetString("gameID"), "quibblet");
    EXPECT_EQ(settings.GetString("abGroup"), "test-group");
    EXPECT_EQ(settings.GetTable("gameplaySettings")->GetInt64("dayNightTime"), 90000);
    EXPECT_FLOAT_EQ(settings.GetTable("droppableSettings")->GetFloat("maxDropVelocity"), 50.5f);
    EXPECT_GT(settings.GetInt64("updated_on"), 0);
    // A second request must show the same time, which rules out stamping the record at the moment
    // it is served.
    EXPECT_EQ(SettingsOf(client).GetInt64("updated_on"), settings.GetInt64("updated_on"));
}

TEST_F(ContentTest, ChangedSettingsGetALaterUpdatedOn) {
    NimboTestClient client = Registered();
    const int64_t original = SettingsOf(client).GetInt64("updated_on");

    ASSERT_TRUE(WriteFile(server.SettingsPath(), R"({"gameID": "quibblet", "abGroup": "b"})"));
    ASSERT_EQ(Reload(), 200);
    const JsonTable changed = SettingsOf(client);
    EXPECT_EQ(changed.GetString("abGroup"), "b");
    // A reload replaces the document as a whole; a key missing from the new file must not linger
    // from the old one.
    EXPECT_FALSE(changed.Contains("gameplaySettings"));
    EXPECT_GT(changed.GetInt64("updated_on"), original);

    // The same content again keeps its time; a broken file keeps the last good document.
    ASSERT_EQ(Reload(), 200);
    EXPECT_EQ(SettingsOf(client).GetInt64("updated_on"), changed.GetInt64("updated_on"));
    // The text breaks off after a comma, so it is not valid JSON. The reload has to report that
    // and go on serving abGroup "b".
    ASSERT_TRUE(WriteFile(server.SettingsPath(), R"({"gameID": "quibblet", )"));
    EXPECT_EQ(Reload(), 500);
    EXPECT_EQ(SettingsOf(client).GetString("abGroup"), "b");
}

TEST_F(ContentTest, CrossPromotionFromTheContentFolder) {
    NimboTestClient client = Registered();
    const Answer answer = Get(client, "cross-promotion");
    ASSERT_EQ(answer.code, 200) << answer.raw;
    // This reference, like first below, points into answer, which therefore has to stay alive
    // until the last comparison.
    const JsonList& order = *answer.resources.GetList("order");
    // Three entries are in the file, but the one without an object_id is dropped; the other two
    // keep the file's order.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].GetString(), "ad-1");
    EXPECT_EQ(order[1].GetString(), "ad-2");
    const JsonTable& first = *answer.resources.GetTable("hits")->GetTable("ad-1");
    EXPECT_EQ(first.GetString("object_type"), "cross_promotion_ad");
    EXPECT_EQ(first.GetString("location_id"), "loc-1");
    EXPECT_EQ(first.GetInt64("timer_ms"), 5000);
    // Locations are not hits: they come as helper objects, keyed by the id that an ad names in its
    // location_id.
    const JsonTable* location = answer.resources.GetTable("helper_objects")->GetTable("loc-1");
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->GetString("object_type"), "cross_promotion_location");
    EXPECT_EQ(location->GetTable("custom_settings")->GetInt32("adsBetween"), 3);

    // An ad dropped from the file leaves the list; the others keep their times.
    ASSERT_TRUE(WriteFile(server.ContentDir() + "/cross_promotion.json",
                          R"({"ads": [{"object_id": "ad-1", "location_id": "loc-1", "name": "first", "ad_index": 0,
     "video_url": "", "loop_count": 1, "status": "active", "actioned_url": "https://example.invalid/a",
     "backup_image_url": "a.png", "timer_ms": 5000}], "locations": [{"object_id": "loc-1", "name": "Interstitial",
     "mute": true, "show_ads": true, "daily_reset": false, "custom_settings": {"adsBeforeFirst": 2, "adsBetween": 3,
     "loopList": true}}]})"));
    ASSERT_EQ(Reload(), 200);
    const Answer after = Get(client, "cross-promotion");
    ASSERT_EQ(after.resources.GetList("order")->size(), 1u);
    // The new file gives ad-1 the same values with different line breaks, so its time must follow
    // the content of the record and not the text of the file.
    EXPECT_EQ(after.resources.GetTable("hits")->GetTable("ad-1")->GetInt64("updated_on"), first.GetInt64("updated_on"));
}

TEST_F(ContentTest, MediaAreServedAndNothingElse) {
    const HttpResult image = NimboTestClient::Raw("GET", server.BaseUrl() + "content/a.png");
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.body, std::string("\x89PNG\r\n\x1a\n-bytes", 14));
    // The paths step out of the media folder by one level, by one level in percent-encoded form,
    // and by two levels.
    for (const char* path : {"content/../nimbo.db", "content/%2e%2e/nimbo.db", "content/../../nimbo.db.key"}) {
        const HttpResult escape = NimboTestClient::Raw("GET", server.BaseUrl() + path);
        EXPECT_NE(escape.status, 200) << path;
        // An SQLite database file begins with this text, so finding it in the body would mean that
        // the database had been sent.
        EXPECT_EQ(escape.body.find("SQLite format"), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace NimboTest

namespace NimboTest {
namespace {

// The two files sit on either side of the limit, one of exactly 1000 bytes and one of 1001, so an
// off-by-one in the comparison shows up. The second lies in a subfolder, which also checks that
// the scan at start goes below the media folder.
class MediaCapTest : public BackendTest {
protected:
    static constexpr std::size_t CAP = 1000;
    void PrepareFiles() override {
        ASSERT_TRUE(WriteFile(server.ContentDir() + "/media/at-cap.webm", std::string(CAP, 'a')));
        ASSERT_TRUE(WriteFile(server.ContentDir() + "/media/videos/over-cap.mp4", std::string(CAP + 1, 'b')));
    }
    // The limit is handed over on the command line, so the server and the file sizes above share
    // one constant.
    std::vector<std::string> ExtraArgs() const override { return {"--max-media-bytes", std::to_string(CAP)}; }
};

TEST_F(MediaCapTest, AFileOverTheCapIsNamedAtStartAndRefusedWholeOneAtTheCapIsServed) {
    const HttpResult atCap = NimboTestClient::Raw("GET", server.BaseUrl() + "content/at-cap.webm");
    // The limit is inclusive: a file of exactly CAP bytes is sent in full.
    EXPECT_EQ(atCap.status, 200);
    EXPECT_EQ(atCap.body, std::string(CAP, 'a'));
    const HttpResult over = NimboTestClient::Raw("GET", server.BaseUrl() + "content/videos/over-cap.mp4");
    EXPECT_EQ(over.status, 403);
    EXPECT_EQ(over.body.find("bbbb"), std::string::npos) << "no part of the file is sent";
    EXPECT_NE(over.body.find("media cap of 1000 bytes"), std::string::npos) << over.body;
    // The log is written out by its own thread: wait for the start's lines.
    std::string log = server.LastLog();
    // The wait is at most 200 rounds of 10 ms, about two seconds, and ends as soon as the line
    // appears.
    for (int i = 0; i < 200 && log.find("over-cap.mp4 is") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = server.LastLog();
    }
    EXPECT_NE(log.find("over-cap.mp4 is 1001 bytes, over the media cap of 1000 bytes"), std::string::npos) << log;
    // A file exactly at the limit gets no such line in the log.
    EXPECT_EQ(log.find("at-cap.webm is"), std::string::npos);
}

}  // namespace
}  // namespace NimboTest
