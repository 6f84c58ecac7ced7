// The admin fault switches the client's tests rely on.
#include <chrono>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// Arms one-shot or counted faults on a live test server through its admin route, then checks
// through a registered client what the following answers look like. Each test registers first and
// arms afterwards, so registration cannot use up the fault. Most tests finish with a normal
// request, which shows that the fault is spent or cleared.
class FaultsTest : public BackendTest {
protected:
    Answer GetSettings(const NimboTestClient& client) const {
        Call call;
        call.endpoint = "games-settings";
        return client.Do(call);
    }
};

TEST_F(FaultsTest, StatusFaultsAnswerTheNextCalls) {
    NimboTestClient client = Registered();
    // 202 is in the list although it is a 2xx status: as a fault it must still decode as not
    // successful.
    for (int status : {202, 421, 423, 426, 428, 503}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(ArmFault(R"({"endpoint": "games-settings", "count": 2, "status": )" + std::to_string(status) + "}"));
        // Sent while both faulted answers are still due, so it also shows that a call to another
        // endpoint does not use up the count.
        EXPECT_EQ(client.GetSelf().code, 200) << "other endpoints are not affected";
        for (int i = 0; i < 2; ++i) {
            const Answer faulted = GetSettings(client);
            EXPECT_EQ(faulted.httpStatus, status);
            EXPECT_EQ(faulted.code, status);
            EXPECT_FALSE(faulted.success);
        }
        // With count 2, the third call is normal again, so the next status starts with nothing
        // armed.
        EXPECT_EQ(GetSettings(client).code, 200);
    }
}

TEST_F(FaultsTest, FreezeMarksTheNextAnswer) {
    NimboTestClient client = Registered();
    ASSERT_TRUE(ArmFault(R"({"freeze_requests": true})"));
    const Answer frozen = client.GetSelf();
    ASSERT_EQ(frozen.code, 200);
    // Must stop the test on null, since the next line dereferences the table.
    ASSERT_NE(frozen.resources.GetTable("extra_data"), nullptr) << frozen.raw;
    EXPECT_TRUE(frozen.resources.GetTable("extra_data")->Contains("freeze_requests"));
    EXPECT_EQ(FirstHit(frozen).GetString("object_id"), client.playerId) << "the answer itself is intact";
    EXPECT_FALSE(GetSettings(client).resources.Contains("extra_data"));
}

TEST_F(FaultsTest, CloseMidBodyCutsTheAnswer) {
    NimboTestClient client = Registered();
    Call call;
    call.endpoint = "games-settings";
    // Taken before arming, as the full length to compare the cut body with.
    const HttpResult whole = client.Send(call);
    ASSERT_TRUE(ArmFault(R"({"endpoint": "games-settings", "close_mid_body": true})"));
    const HttpResult cut = client.Send(call);
    EXPECT_NE(cut.curlCode, 0);
    EXPECT_LT(cut.body.size(), whole.body.size());
    EXPECT_EQ(client.Send(call).curlCode, 0);
}

TEST_F(FaultsTest, DelayHoldsTheAnswer) {
    NimboTestClient client = Registered();
    ASSERT_TRUE(ArmFault(R"({"endpoint": "users", "delay_ms": 300})"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.GetSelf().code, 200);
    // Only a lower bound, so a slow machine cannot fail it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(FaultsTest, ClearingAndBadRequests) {
    NimboTestClient client = Registered();
    // The count of 100 far exceeds the calls made here, so the later 200 can only come from the
    // DELETE.
    ASSERT_TRUE(ArmFault(R"({"status": 503, "count": 100})"));
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "DELETE", "admin/faults").status, 200);
    EXPECT_EQ(GetSettings(client).code, 200);
    // In order: a status of 200, a zero count, an endpoint with no effect named, a negative delay,
    // and text that does not parse.
    for (const char* bad : {R"({"status": 200})", R"({"status": 503, "count": 0})", R"({"endpoint": "users"})",
                            R"({"delay_ms": -5})", "not json"}) {
        EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "POST", "admin/faults", bad).status, 400) << bad;
    }
}

}  // namespace
}  // namespace NimboTest
