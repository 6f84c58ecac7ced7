// What the settings service installs into the core services, seen through the game's real main scene:
// the play gate's force-connection thresholds, the notifications scheduled on pause, and the web images'
// disk cache time-out, all from the shipped settings document. No hook is installed by the test.
#include <gtest/gtest.h>

#include "core/Bootstrap.h"
#include "core/SystemBuckets.h"
#include "core/WebImage.h"
#include "core/ui/PopUpForceConnection.h"
#include "engine/World.h"
#include "platform/LocalNotifications.h"
#include "platform/NetworkSettings.h"
#include "tests/ui/ScreensFixture.h"

namespace {

using ZDCore::BucketUseStats;

class ShippedHooksTest : public BonkTest::ScreensFixture {};

TEST_F(ShippedHooksTest, InAirplaneModePastTheShippedThresholdsNoDropStartsUntilTheConnectionReturns) {
    LoadGame();
    WaitForStartScreen();
    // the shipped document: enabled from 3 boots, 3 sessions and 10 games
    Zandor::SetInt(BucketUseStats::BOOT_COUNT, 3);
    Zandor::SetInt(BucketUseStats::SESSION_COUNT, 3);
    Zandor::SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, 10);
    Platform::NetworkSettings::SetAirplaneModeOn(true);
    BonkTest::EventLog events;

    TapWhenClickable(GameScreens::Names::START_BUTTON);
    EXPECT_NE(Engine::FindObjectOfType<ZDCore::PopUpForceConnection>(), nullptr);
    Frames(120);
    EXPECT_EQ(events.Count("GameStarted"), 0);
    EXPECT_NE(CurrentStartScreen(), nullptr);

    Platform::NetworkSettings::SetAirplaneModeOn(false);
    ASSERT_LE(FramesUntil([] { return Engine::FindObjectOfType<ZDCore::PopUpForceConnection>() == nullptr; }, 300), 300);
    TapWhenClickable(GameScreens::Names::START_BUTTON);
    EXPECT_EQ(events.Count("GameStarted"), 1);
}

TEST_F(ShippedHooksTest, PausingSchedulesTheShippedNotificationsAndImagesKeepTheShippedTimeOut) {
    LoadGame();
    Frames(2);
    EXPECT_EQ(ZDCore::WebImage::GetCacheTimeoutSeconds(), 86400);  // "imageCacheTimeout" 86400000 ms

    ZDCore::Bootstrap::Instance()->OnApplicationPause(true);
    const auto pending = Platform::LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].delaySeconds, 86400);
    EXPECT_EQ(pending[1].delaySeconds, 259200);
    EXPECT_EQ(pending[0].title, Zandor::GetLocalisedText("Notifications.ReminderDayTitle"));
    EXPECT_FALSE(pending[0].title.empty());
    EXPECT_NE(pending[0].title, "Notifications.ReminderDayTitle");
    ZDCore::Bootstrap::Instance()->OnApplicationPause(false);
    EXPECT_TRUE(Platform::LocalNotifications::Pending().empty());
}

}  // namespace
