// A real quit ends the session as a pause does: the game stopped by SIGTERM leaves its session-finished
// time stamp on disk, and the next start, some minutes later, offers the offline earnings.
#include <gtest/gtest.h>

#include <string>

#include "core/SystemBuckets.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/SaveEdit.h"
#include "tests/engine/TempFolder.h"

namespace {

using ZDCore::BucketUseStats;

TEST(OfflineEarningsAfterQuitTest, SigtermStoresTheSessionEndAndTheNextStartOffersTheTimeAway) {
    BonkTest::TempFolder data("bonk-e2e-quit");
    const std::string dir = data.Path().string();
    // Long enough for the slowest build (a sanitizer run) to be past its start-up and playing when the
    // signal comes; a signal before the handlers exist simply ends the process.
    const BonkTest::GameRun first = BonkTest::RunGame({"--headless", "--data-dir", dir}, 1500);
    ASSERT_EQ(first.exitCode, 0) << first.err;

    int64_t stamp = 0;
    BonkTest::EditSave(dir, [&](ZDCore::SaveDataManager& store) {
        stamp = store.GetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP, "", 0);
        // ten minutes away: move the session's end back instead of waiting
        store.SetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP, "", stamp - 10 * 60 * 1000);
    });
    ASSERT_GT(stamp, 0) << "the quit stored no session-finished time stamp";

    const BonkTest::GameRun second = BonkTest::RunGame({"--headless", "--autoplay", "1", "--seed", "1", "--data-dir", dir});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("offline earnings: $10 offered"), std::string::npos) << second.out;
}

}  // namespace
