// The play gate in the shipped game: with the shipped force-connection settings and a player past their
// thresholds, an offline start (--airplane) shows the force-connection popup and no drop starts; once the
// connection is back the next start plays.
#include <gtest/gtest.h>

#include <string>

#include "core/SystemBuckets.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/SaveEdit.h"
#include "tests/engine/TempFolder.h"

namespace {

using ZDCore::BucketUseStats;

TEST(PlayGateTest, OfflinePastTheShippedThresholdsNoDropStartsUntilTheConnectionReturns) {
    BonkTest::TempFolder data("bonk-e2e-gate");
    const std::string dir = data.Path().string();
    BonkTest::EditSave(dir, [](ZDCore::SaveDataManager& store) {
        // the shipped document: from 3 boots, 3 sessions and 10 games
        store.SetInt(BucketUseStats::BOOT_COUNT, "", 3);
        store.SetInt(BucketUseStats::SESSION_COUNT, "", 3);
        store.SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, "", 10);
    });
    const std::vector<std::string> play = {"--headless", "--log", "--autoplay", "1", "--frames", "900", "--data-dir", dir};
    std::vector<std::string> offline = play;
    offline.push_back("--airplane");
    const BonkTest::GameRun blocked = BonkTest::RunGame(offline);
    EXPECT_EQ(blocked.exitCode, 0) << blocked.err.substr(0, 2000);
    EXPECT_NE(blocked.err.find("showing the force-connection popup"), std::string::npos) << blocked.err.substr(0, 4000);
    EXPECT_EQ(blocked.out.find("drop 1:"), std::string::npos) << blocked.out;

    const BonkTest::GameRun online = BonkTest::RunGame(play);
    EXPECT_EQ(online.exitCode, 0);
    EXPECT_NE(online.out.find("drop 1:"), std::string::npos) << online.out;
}

}  // namespace
