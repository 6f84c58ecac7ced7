// Analytics uploads: stored exactly once per (player, signature), validated before anything is stored.
#include <atomic>
#include <thread>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// These tests send analytics uploads through registered clients and compare the server's event and
// batch counters with what should have been stored. A repeated Call carries the same time and
// arguments, which makes it a resend; a different time or another player makes it a new upload.
class AnalyticsTest : public BackendTest {};

Call Upload(int events, int64_t time) { return AnalyticsUpload(events, time); }

TEST_F(AnalyticsTest, ResentUploadIsStoredOnce) {
    NimboTestClient alice = Registered();
    const Call upload = Upload(3, 1700000000123);
    const Answer first = alice.Do(upload);
    ASSERT_EQ(first.code, 201) << first.raw;
    const Answer resent = alice.Do(upload);
    EXPECT_EQ(resent.code, 201) << "a resend is answered as a success";
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(), 3);
    EXPECT_EQ(Stats()["analytics_batches"].GetInt64(), 1);

    // A new upload, and the same request data from another player (another signature), are stored.
    EXPECT_EQ(alice.Do(Upload(2, 1700000000999)).code, 201);
    NimboTestClient bob = Registered();
    EXPECT_EQ(bob.Do(upload).code, 201);
    // The resend adds nothing, so the events are 3 + 2 + 3 = 8 in three batches.
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(), 8);
    EXPECT_EQ(Stats()["analytics_batches"].GetInt64(), 3);
}

TEST_F(AnalyticsTest, ConcurrentResendsStoreOnce) {
    NimboTestClient alice = Registered();
    const Call upload = Upload(5, 1700000005000);
    std::vector<std::thread> senders;
    std::atomic<int> successes{0};
    // Eight threads send the same upload at once. Each must be told it succeeded, yet the total
    // stays at 5 events, not 40.
    for (int i = 0; i < 8; ++i) {
        senders.emplace_back([&] {
            if (alice.Do(upload).code == 201) ++successes;
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(successes.load(), 8);
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(), 5);
}

TEST_F(AnalyticsTest, MalformedUploadStoresNothing) {
    NimboTestClient alice = Registered();
    // In the third entry a valid event comes before one without a type, so storing events as they
    // are read would leave one behind.
    const std::vector<JsonTable> badArgs = {
        JsonTable{},
        JsonTable{{"events", JsonValue("not a list")}},
        JsonTable{{"events", JsonValue(JsonList{JsonValue(JsonTable{{"event_type", JsonValue("ok")}}),
                                                JsonValue(JsonTable{{"parameters", JsonValue(JsonTable{})}})})}},
        JsonTable{{"events", JsonValue(JsonList{JsonValue(JsonTable{{"event_type", JsonValue("x")},
                                                                     {"parameters", JsonValue(3)}})})}},
    };
    int64_t time = 1;
    for (const JsonTable& args : badArgs) {
        // A new time for each case keeps one refusal from being taken for a resend of another.
        Call call = Upload(0, ++time);
        call.args = args;
        EXPECT_EQ(alice.Do(call).code, 400) << NimboTestClient::Encode(JsonValue(args));
    }
    // The fallback of -1 makes a missing counter fail instead of reading as zero.
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(-1), 0);
    EXPECT_EQ(Stats()["analytics_batches"].GetInt64(-1), 0);
}

}  // namespace
}  // namespace NimboTest
