// The HTTP client's lifetime: a request lives while in flight and until its callback ran, and no longer.
#include <gtest/gtest.h>

#include <memory>

#include "engine/web/InProcessTransport.h"
#include "server/HTTP.h"

namespace {

class HTTPRequestTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::WebRequests::SetTransport(transport); }
    void TearDown() override {
        Engine::WebRequests::SetTransport(nullptr);
        HTTP::ResponseCallbackDispatcher::Queue().Drain([](const auto&) {});
    }

    /// Sends a GET whose callback holds `payload` and counts its calls; returns a weak handle to the request.
    std::weak_ptr<HTTP::Request> SendHolding(const std::shared_ptr<int>& payload) {
        auto request = std::make_shared<HTTP::Request>("GET", "http://live.test/players");
        request->Send([this, payload](const std::shared_ptr<HTTP::Request>& done) {
            ++calls;
            lastStatus = done->response.status;
        });
        return request;  // the sender lets go at once, as the backend client does
    }

    std::shared_ptr<Engine::InProcessTransport> transport = std::make_shared<Engine::InProcessTransport>();
    int calls = 0;
    int lastStatus = -1;
};

TEST_F(HTTPRequestTest, AnAnsweredRequestRunsItsCallbackOnceThenIsFreed) {
    auto payload = std::make_shared<int>(1);
    std::weak_ptr<HTTP::Request> request = SendHolding(payload);
    std::weak_ptr<int> held = payload;
    payload.reset();
    ASSERT_FALSE(request.expired()) << "an in-flight request must stay alive without its sender";

    ASSERT_TRUE(transport->RespondNext(200, "{}"));
    EXPECT_EQ(calls, 0) << "callbacks run in the per-frame drain, never on the transport's thread";
    EXPECT_TRUE(request.lock()->IsDone());
    EXPECT_EQ(HTTP::ResponseCallbackDispatcher::DispatchNow(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastStatus, 200);
    EXPECT_TRUE(request.expired());
    EXPECT_TRUE(held.expired());
}

TEST_F(HTTPRequestTest, ARequestLeftUnansweredIsFreedWithItsTransport) {
    auto payload = std::make_shared<int>(1);
    std::weak_ptr<HTTP::Request> request = SendHolding(payload);
    std::weak_ptr<int> held = payload;
    payload.reset();
    ASSERT_EQ(transport->Pending().size(), 1u);

    Engine::WebRequests::SetTransport(nullptr);
    transport.reset();
    EXPECT_TRUE(request.expired()) << "the request and its engine request must not keep each other alive";
    EXPECT_TRUE(held.expired()) << "what the callback holds goes with it";
    EXPECT_EQ(HTTP::ResponseCallbackDispatcher::DispatchNow(), 0);
    EXPECT_EQ(calls, 0);
}

}  // namespace
