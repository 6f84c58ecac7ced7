// Use statistics: boot bookkeeping (first start, update, later starts), sessions and their accumulated
// time, the session event's threshold and its visible-UI names, plays, and running without a store.
#include "core/UseStatsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SaveDataManager.h"
#include "core/SystemBuckets.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "tests/core/KitFixture.h"

using Bucket = ZDCore::BucketUseStats;
using ZDCore::SaveDataManager;
using ZDCore::UseStatsManager;

namespace {

// Drives the use statistics through process starts, sessions and plays over a real save store,
// with a fake clock that moves only when a test advances it. `Boot()` makes a fresh manager over
// the same store, so calling it twice stands for two process starts. DoOnApplicationPause(false)
// opens a session and DoOnApplicationPause(true) closes it, and the clock is advanced in between
// to give the session its length. The session event and the search for visible UI are also tested
// directly through static functions, which need no manager or store.
class UseStatsManagerTest : public BonkTest::KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // over a store that did not initialise.
        ASSERT_TRUE(m_store.Initialise(nullptr));
    }
    /// A new process start over the same store contents.
    std::unique_ptr<UseStatsManager> Boot() {
        auto stats = std::make_unique<UseStatsManager>();
        // The manager reads and writes this store after Initialise too, so it must not outlive the
        // fixture; the tests keep theirs in local variables.
        stats->Initialise(&m_store);
        return stats;
    }
    SaveDataManager m_store;
};

TEST_F(UseStatsManagerTest, FirstStartRecordsInstallTimeBootsAndVersions) {
    auto stats = Boot();
    const std::string version = Engine::Application::Version();
    EXPECT_EQ(stats->GetInstallTime(), START_MS);
    EXPECT_EQ(stats->GetNumberOfBoots(), 1);
    // The total boot count starts at 1, but the count for this version starts at 0. The default of
    // -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(m_store.GetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", -1), 0);
    EXPECT_EQ(m_store.GetString(Bucket::CURRENT_INSTALL_VERSION, "", ""), version);
    EXPECT_EQ(m_store.GetString(Bucket::ORIGINAL_INSTALL_VERSION, "", ""), version);
    EXPECT_FALSE(stats->GetHasBeenUpdated());
    EXPECT_EQ(stats->GetNumberOfSessions(), 0);
    // Starting up opens no session. The first resume does, which is why the count goes from 0 to 1
    // only here.
    stats->DoOnApplicationPause(false);
    EXPECT_EQ(stats->GetNumberOfSessions(), 1);

    Engine::Clock::AdvanceFakeMs(60000);
    // The second start finds the same version in the store, so it takes the ordinary path: total
    // boots go from 1 to 2, this version's boots from 0 to 1, and the install time stays as it
    // was.
    auto again = Boot();
    EXPECT_EQ(again->GetInstallTime(), START_MS);  // kept
    EXPECT_EQ(again->GetNumberOfBoots(), 2);
    EXPECT_EQ(m_store.GetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", -1), 1);
    EXPECT_EQ(again->GetTimeSinceInstallTime(), 60000);
}

TEST_F(UseStatsManagerTest, StartAfterAnUpdateResetsThisVersionsCountsAndKeepsTheOriginal) {
    // The seeded version must differ from what Application::Version() answers, because that
    // difference is what makes the next start count as an update.
    m_store.SetString(Bucket::CURRENT_INSTALL_VERSION, "", "1.0.9.900");
    m_store.SetString(Bucket::ORIGINAL_INSTALL_VERSION, "", "1.0.9.900");
    m_store.SetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", 6);
    m_store.SetInt(Bucket::SESSION_COUNT_THIS_VERSION, "", 9);
    m_store.SetInt(Bucket::BOOT_COUNT, "", 6);
    auto stats = Boot();
    // Both per-version counts fall back to 0, from 6 and 9, while the total carries on from 6 to
    // 7.
    EXPECT_EQ(m_store.GetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", -1), 0);
    EXPECT_EQ(m_store.GetInt(Bucket::SESSION_COUNT_THIS_VERSION, "", -1), 0);
    EXPECT_EQ(stats->GetNumberOfBoots(), 7);
    EXPECT_EQ(m_store.GetString(Bucket::ORIGINAL_INSTALL_VERSION, "", ""), "1.0.9.900");
    EXPECT_EQ(m_store.GetString(Bucket::CURRENT_INSTALL_VERSION, "", ""), Engine::Application::Version());
    EXPECT_TRUE(stats->GetHasBeenUpdated());
}

TEST_F(UseStatsManagerTest, SessionsAccumulateTheirTimeAndOnlyLongOnesAreReported) {
    // Time left by earlier runs, so the sums below show that sessions are added to the stored
    // value and do not replace it: 500 + 800 = 1300.
    m_store.SetLong(Bucket::ACCUMULATIVE_SESSION_TIME, "", 500);
    auto stats = Boot();
    stats->DoOnApplicationPause(false);

    Engine::Clock::AdvanceFakeMs(800);
    stats->DoOnApplicationPause(true);
    EXPECT_EQ(stats->GetLastSessionFinishedTimeStamp(), START_MS + 800);
    EXPECT_EQ(m_store.GetLong(Bucket::ACCUMULATIVE_SESSION_TIME, "", 0), 1300);
    EXPECT_FALSE(stats->GetLastSessionEvent().has_value());  // 800 ms: no event

    Engine::Clock::AdvanceFakeMs(60000);  // time in the background does not count
    stats->DoOnApplicationPause(false);
    EXPECT_EQ(stats->GetSessionStartTime(), START_MS + 60800);
    Engine::Clock::AdvanceFakeMs(10000);
    // The session still open is included: 1300 stored plus 10000 running gives 11300 ms. The
    // seconds getter drops the remainder and answers 11.
    EXPECT_EQ(stats->GetAccumulativeSessionTime(), 11300);
    EXPECT_EQ(stats->GetAccumulativeSessionTimeSeconds(), 11);
    // Closes the second session after 10 s and opens the third at the same instant, as the clock
    // does not move between the two calls. The third then lasts 20 s, which brings the stored
    // total to 1300 + 10000 + 20000.
    stats->DoOnApplicationPause(true);
    stats->DoOnApplicationPause(false);
    Engine::Clock::AdvanceFakeMs(20000);
    stats->DoOnApplicationPause(true);
    EXPECT_EQ(m_store.GetLong(Bucket::ACCUMULATIVE_SESSION_TIME, "", 0), 1300 + 30000);
    EXPECT_EQ(stats->GetNumberOfSessions(), 3);
    EXPECT_EQ(m_store.GetInt(Bucket::SESSION_COUNT_THIS_VERSION, "", 0), 3);

    ASSERT_TRUE(stats->GetLastSessionEvent().has_value());
    const auto& params = *stats->GetLastSessionEvent();
    ASSERT_EQ(params.size(), 4u);  // no core UI canvas: no UI names
    // The event describes only the session that closed last, so it starts where the second one
    // ended: 60800 ms for the first session and the background time, plus 10000 ms for the second.
    const int64_t start = START_MS + 60800 + 10000, end = start + 20000;
    EXPECT_EQ(params[0].name, "start_time");
    EXPECT_EQ(params[0].value, ZDCore::Utils::JsonValue(start));
    EXPECT_EQ(params[1].name, "end_time");
    EXPECT_EQ(params[1].value, ZDCore::Utils::JsonValue(end));
    EXPECT_EQ(params[2].name, "session_length");
    EXPECT_EQ(params[2].value, ZDCore::Utils::JsonValue(int64_t{20000}));
    EXPECT_EQ(params[3].name, "ad_showing");
    EXPECT_EQ(params[3].value, ZDCore::Utils::JsonValue(false));
}

TEST_F(UseStatsManagerTest, TheSessionEventNeedsMoreThanASecond) {
    struct Case {
        int64_t length;
        bool sent;
    };
    // The limit is exclusive: 1000 ms gives no event and 1001 ms gives one.
    for (const Case& c : {Case{0, false}, Case{999, false}, Case{1000, false}, Case{1001, true}, Case{3600000, true}}) {
        auto params = UseStatsManager::BuildSessionEvent(START_MS, START_MS + c.length, true, nullptr, {});
        EXPECT_EQ(params.has_value(), c.sent) << c.length;
    }
}

TEST_F(UseStatsManagerTest, TheSessionEventNamesTheTopMostVisiblePopUpAndScreen) {
    Engine::App app;
    Engine::GameObject* root = Engine::GameObject::Create("CoreCanvas");
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->SetSortingLayerValue(0);
    canvas->SetSortingOrder(0);
    auto child = [&](const std::string& name, int layer, int order, bool ownCanvas) {
        Engine::GameObject* o = Engine::GameObject::Create(name, &root->transform());
        // Without its own canvas a child takes the root's layer and order, and the `layer` and
        // `order` arguments are ignored.
        if (ownCanvas) {
            auto* c = o->AddComponent<Engine::Canvas>();
            c->SetSortingLayerValue(layer);
            c->SetSortingOrder(order);
        }
        return o;
    };
    child("StartScreen", 0, 0, false);        // draws in the root canvas (0, 0)
    child("GameScreen", 0, 5, true);          // a screen above it
    child("PopUpInfo", 2, 0, true);
    child("PopUpRating", 2, 0, true);         // ties PopUpInfo: the later child is visited first and stays
    // Layer is compared before order, so (1, 9) loses to the pop-ups at (2, 0) despite its higher
    // order.
    child("PopUpLow", 1, 9, true);
    // Would beat everything at (9, 9) if inactive objects were counted. The test below accepts its
    // name as a pop-up, so being inactive is all that keeps it out.
    child("HiddenPopUp", 9, 9, true)->SetActive(false);
    // `rfind` with position 0 can match only at the start, which makes this a prefix test.
    auto isPopUp = [](const Engine::GameObject& o) { return o.name().rfind("PopUp", 0) == 0 || o.name() == "HiddenPopUp"; };

    auto params = UseStatsManager::BuildSessionEvent(START_MS, START_MS + 5000, false, canvas, isPopUp);
    ASSERT_TRUE(params.has_value());
    ASSERT_EQ(params->size(), 6u);
    EXPECT_EQ((*params)[4].name, "pop_up_name");
    EXPECT_EQ((*params)[4].value, ZDCore::Utils::JsonValue("PopUpRating"));
    EXPECT_EQ((*params)[5].name, "screen_name");
    EXPECT_EQ((*params)[5].value, ZDCore::Utils::JsonValue("GameScreen"));

    // without a popup test every child is a screen
    std::optional<ZDCore::VisibleAnalyticItem> popUp, screen;
    // Pop-ups now compete as screens, so the winner moves from GameScreen at (0, 5) to PopUpRating
    // at (2, 0).
    UseStatsManager::FindBestVisible(*canvas, {}, popUp, screen);
    EXPECT_FALSE(popUp.has_value());
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->itemName, "PopUpRating");
    EXPECT_EQ(screen->layerValue, 2);
}

TEST_F(UseStatsManagerTest, PlaysCountThisBootAndInTotal) {
    m_store.SetInt(Bucket::TOTAL_NUMBER_OF_PLAYS, "", 10);
    auto stats = Boot();
    stats->RecordANewPlay();
    stats->RecordANewPlay();
    // This boot's count starts from zero in the new manager, while the total continues from the
    // stored 10 to 12.
    EXPECT_EQ(stats->GetNumberOfPlaysThisBoot(), 2);
    EXPECT_EQ(stats->GetTotalNumberOfPlays(), 12);
    // Written after the start-up, so the getter must read the store when it is called and not a
    // copy taken in Initialise.
    m_store.SetInt(Bucket::INTERSTITIALS_WATCHED, "", 4);
    EXPECT_EQ(stats->GetInterstitialsWatched(), 4);
}

TEST_F(UseStatsManagerTest, WithoutAStoreCountersReadZeroAndNothingBreaks) {
    UseStatsManager stats;
    stats.Initialise(nullptr);
    stats.DoOnApplicationPause(false);
    stats.RecordANewPlay();
    Engine::Clock::AdvanceFakeMs(4000);
    stats.DoOnApplicationPause(true);
    EXPECT_EQ(stats.GetNumberOfBoots(), 0);
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
    EXPECT_EQ(stats.GetTotalNumberOfPlays(), 0);
    // Plays of this boot are counted in the manager itself, so they survive the missing store; the
    // total, which lives in the store, reads 0.
    EXPECT_EQ(stats.GetNumberOfPlaysThisBoot(), 1);
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 4000);  // the running session still counts
    EXPECT_FALSE(stats.GetHasBeenUpdated());
    // The event depends on the session's length alone: 4000 ms is over the one-second limit, store
    // or no store.
    EXPECT_TRUE(stats.GetLastSessionEvent().has_value());
}

}  // namespace
