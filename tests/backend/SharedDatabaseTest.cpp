// Two servers on one PostgreSQL database, as behind a load balancer: what one stores the other serves, and the
// exactly-once and newest-wins rules hold across them.
#include <atomic>
#include <thread>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

class SharedDatabaseTest : public BackendTest {
protected:
    void SetUp() override {
        if (!UsingPostgres()) GTEST_SKIP() << "servers share a database on PostgreSQL (the .postgres run)";
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        other.database = server.database;
        other.secret = server.secret;  // the same server secret: creation keys verify on both
        ASSERT_TRUE(WriteFile(other.SettingsPath(), TEST_SETTINGS));
        ASSERT_TRUE(other.Start()) << other.LastLog();
    }
    void TearDown() override {
        if (other.Running()) {
            EXPECT_EQ(other.Stop(), 0) << other.LastLog();
        }
        BackendTest::TearDown();
    }
    /// The same player, talking to the other server.
    NimboTestClient OnOther(const NimboTestClient& client) const {
        NimboTestClient moved(other.BaseUrl());
        moved.installId = client.installId;
        moved.playerId = client.playerId;
        moved.creationKey = client.creationKey;
        return moved;
    }

    TempDir otherDir;
    ServerProcess other{otherDir.Path()};
};

TEST_F(SharedDatabaseTest, PlayerRegisteredOnOneIsSignedAndServedByTheOther) {
    NimboTestClient alice = Registered();
    ASSERT_EQ(alice.Do(UpdateCall(alice.playerId, JsonTable{{"country", JsonValue("PT")}})).code, 203);
    const NimboTestClient there = OnOther(alice);
    const Answer self = there.GetSelf();
    ASSERT_EQ(self.code, 200) << self.raw;
    EXPECT_EQ(FirstHit(self).GetString("country"), "PT");
    EXPECT_EQ(SettingsOf(there).GetInt64("updated_on"), SettingsOf(alice).GetInt64("updated_on"))
        << "both serve one version of the settings document";
}

TEST_F(SharedDatabaseTest, SameUploadToBothIsStoredOnce) {
    NimboTestClient alice = Registered();
    const NimboTestClient there = OnOther(alice);
    // Behind a load balancer both servers get the very same bytes (one URL, so one signature).
    Call upload = AnalyticsUpload(4, 1760000000000);
    const JsonTable payload = alice.Payload(upload);
    upload.tamper = [&payload](JsonTable& p) { p = payload; };
    std::vector<std::thread> senders;
    std::atomic<int> successes{0};
    for (int i = 0; i < 8; ++i) {
        senders.emplace_back([&, i] {
            if ((i % 2 ? there : alice).Do(upload).code == 201) ++successes;
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(successes.load(), 8);
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(), 4);
    EXPECT_EQ(Stats()["analytics_batches"].GetInt64(), 1);
}

TEST_F(SharedDatabaseTest, ConcurrentConflictingWritesThroughBothLeaveTheNewest) {
    NimboTestClient alice = Registered();
    const NimboTestClient there = OnOther(alice);
    constexpr int WRITES = 40;
    constexpr int64_t T = 1760000000000;
    // Each write sets the country to its own number; sent from 8 threads, alternating servers, in an order
    // unrelated to their times. The newest (highest time) must be what stays.
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            for (int i = w; i < WRITES; i += 8) {
                const int n = (i * 17) % WRITES;  // a permutation of 0..WRITES-1
                Call put = UpdateCall(alice.playerId, JsonTable{{"country", JsonValue("C" + std::to_string(n))}});
                put.time = T + n;
                if ((w % 2 ? there : alice).Do(put).code != 203) ++failures;
            }
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string newest = "C" + std::to_string(WRITES - 1);
    EXPECT_EQ(FirstHit(alice.GetSelf()).GetString("country"), newest);
    EXPECT_EQ(FirstHit(there.GetSelf()).GetString("country"), newest);
}

}  // namespace
}  // namespace NimboTest
