// Local notifications: cancelled at start and on resume, the settings' list scheduled on pause, and the
// one-off notification in whole seconds.
#include "core/LocalPushNotification.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/LocalNotifications.h"

using Platform::LocalNotifications;
using ZDCore::LocalPushNotification;
using ZDCore::PushNotificationInfo;

namespace {

class LocalPushNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalNotifications::SetShowOnDesktop(false);
        LocalNotifications::Reset();
    }
    // Runs even when an ASSERT leaves a test early, so logging switched on there does not carry
    // over.
    void TearDown() override { Engine::Log::SetEnabled(false); }
};

TEST_F(LocalPushNotificationTest, OneNotificationIsScheduledInWholeSecondsAndLogged) {
    LocalPushNotification push;
    push.Initialise();
    EXPECT_EQ(LocalNotifications::CancelAllCount(), 1);
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    // The delay goes in as milliseconds and is cut, not rounded: 90999 gives 90 seconds, where
    // rounding would give 91.
    int id = push.SendLocalPushNotification(90999, "Money!", "Your crane earned $1,200", "offline");
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(LocalNotifications::Scheduled().size(), 1u);
    EXPECT_EQ(LocalNotifications::Scheduled()[0].id, id);
    EXPECT_EQ(LocalNotifications::Scheduled()[0].delaySeconds, 90);
    EXPECT_EQ(LocalNotifications::Scheduled()[0].body, "Your crane earned $1,200");
    EXPECT_NE(log.find("Set NOTIFICATION 90"), std::string::npos) << log;
    EXPECT_NE(log.find("Notification Send with ID: " + std::to_string(id)), std::string::npos) << log;
}

TEST_F(LocalPushNotificationTest, PauseSchedulesTheSettingsListAndResumeCancelsEverything) {
    LocalPushNotification push;
    push.Initialise();
    push.DoOnApplicationPause(true);  // no settings: nothing
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    push.SetNotificationsSource([] {
        // Delays are milliseconds here too: 3600000 is expected back as 3600 seconds.
        return std::vector<PushNotificationInfo>{{3600000, "Push.Title", "Push.Body"}, {86400000, "A", "B"}};
    });
    push.DoOnApplicationPause(true);
    auto scheduled = LocalNotifications::Pending();
    // Fatal on a mismatch, since the next lines index both entries.
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].delaySeconds, 3600);
    EXPECT_EQ(scheduled[1].delaySeconds, 86400);
    push.DoOnApplicationPause(false);
    EXPECT_TRUE(LocalNotifications::Pending().empty());
}

}  // namespace
