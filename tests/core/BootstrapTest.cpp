// Start-up: the sequence and its order, one start-up component per process, the game's objects coming
// alive last with their saved state ready, the pause/resume/quit orders, the memory warning, the
// storage-permission question, and a save store that refuses its buckets.
#include "core/Bootstrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/DeviceSettingsManager.h"
#include "core/LocalPushNotification.h"
#include "core/SaveDataManager.h"
#include "core/SystemBuckets.h"
#include "core/UseStatsManager.h"
#include "core/Zandor.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "platform/LocalNotifications.h"
#include "platform/Permissions.h"
#include "tests/core/StartUpFixture.h"

using Engine::Preferences;
using ZDCore::Bootstrap;
using ZDCore::BucketUseStats;
using ZDCore::CoreEvents;
using ZDCore::Umbrella;

namespace {

// Adds nothing to the shared fixture; it only gives these tests their suite name. BuildMainScene,
// Frames, Restart, ReloadPreferences and m_app are inherited, and each test must build a scene
// before it uses the services.
class BootstrapTest : public BonkTest::StartUpFixture {};

TEST_F(BootstrapTest, TheSequenceRunsInOrderLogsEachStepAndFillsTheCoreSlot) {
    // The expected list is written out in full, so adding, removing or moving a step has to be
    // matched here on purpose.
    EXPECT_EQ(Bootstrap::StartUpStepNames(),
              (std::vector<std::string>{"SaveDataManager", "UseStatsManager", "AppDelegateLoudspeaker",
                                        "DeviceSettingsManager", "LocalPushNotification", "CoreUI",
                                        "NetworkSettingsManager", "CoreUmbrella", "Server", "Localisation",
                                        "GameSettings", "Analytics", "Ads", "GDPR", "CrossPromotion", "Market", "Rating", "Audio", "Haptics", "SceneExecutionOrder"}));
    // Logging has to be on and stderr captured before the scene is built, because the steps run
    // and log inside BuildMainScene, before any frame.
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    MainScene scene = BuildMainScene();
    std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t at = 0;
    for (const std::string& name : Bootstrap::StartUpStepNames()) {
        // Each search starts where the previous step was found, so a step logged too early is not
        // found and fails as if it were missing.
        std::size_t found = log.find("start-up: " + name, at);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order in:\n" << log;
        at = found;
    }

    EXPECT_EQ(Bootstrap::Instance(), scene.bootstrap);
    Umbrella& u = Umbrella::Instance();
    ASSERT_NE(u.Core(), nullptr);
    // The same service can be reached through the locator and through the start-up object.
    // Comparing the pointers shows that both hand out one instance, not two that would drift
    // apart.
    EXPECT_EQ(u.Core()->GetSaveDataManager(), scene.bootstrap->GetSaveDataManager());
    EXPECT_EQ(u.Core()->GetUseStats(), scene.bootstrap->GetUseStatsManager());
    EXPECT_EQ(u.Core()->GetDeviceSettingsManager(), scene.bootstrap->GetDeviceSettingsManager());
    ASSERT_NE(u.CrossPromotion(), nullptr);  // the cross-promotion step filled its slot
    EXPECT_NE(u.CrossPromotion()->GetDisplay(), nullptr);
    ASSERT_NE(u.Ads(), nullptr);
    EXPECT_NE(u.Ads()->GetAdsManager(), nullptr);
    ASSERT_NE(u.Server(), nullptr);
    EXPECT_NE(u.Server()->GetServer(), nullptr);  // the backend client's own step filled its slot
    EXPECT_NE(scene.bootstrap->FindStep("Server"), nullptr);
    EXPECT_EQ(scene.bootstrap->FindStep("NoSuchStep"), nullptr);

    // the service objects: named, beside the start-up object, kept across scene loads
    for (const char* name : {"AppDelegateLoudspeaker", "DeviceSettingsManager", "AdsManager"}) {
        Engine::GameObject* o = m_app->world().Find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->sceneHandle(), Engine::SURVIVING_SCENE_HANDLE) << name;
    }
    // The start-up object itself must outlive a scene load as well, since Bootstrap::Instance and
    // the services it holds are used after the first scene is gone.
    EXPECT_EQ(scene.root->sceneHandle(), Engine::SURVIVING_SCENE_HANDLE);
    // Switching on the game's objects is the last step, so an active object here means that the
    // sequence ran to its end.
    EXPECT_TRUE(scene.gameObjects[0]->activeSelf());
}

TEST_F(BootstrapTest, ASecondStartUpComponentRemovesItselfAndInitialisesNothingTwice) {
    MainScene first = BuildMainScene();
    Frames(1);
    ZDCore::SaveDataManager* store = first.bootstrap->GetSaveDataManager();
    ASSERT_EQ(store->GetInt(BucketUseStats::BOOT_COUNT, "", 0), 1);
    // The baseline is taken after a frame, once the first start has settled, so that the later
    // difference comes from the second scene alone.
    const int objectsBefore = m_app->world().objectCount();

    MainScene second = BuildMainScene();  // the first scene loaded again
    // The second root is destroyed during the next frame. A weak reference can still be asked
    // about it afterwards, where the plain pointer in second.root would dangle.
    Engine::WeakRef<Engine::GameObject> secondRoot = second.root;
    Frames(1);
    EXPECT_FALSE(secondRoot.IsAlive());
    EXPECT_EQ(Bootstrap::Instance(), first.bootstrap);
    EXPECT_EQ(Umbrella::Instance().Core()->GetSaveDataManager(), store);
    // Still 1: a second pass through the statistics step would have counted another boot in the
    // same process.
    EXPECT_EQ(store->GetInt(BucketUseStats::BOOT_COUNT, "", 0), 1);
    // only the second scene's own game object is left of it; no second set of service objects
    EXPECT_EQ(m_app->world().objectCount(), objectsBefore + 1);
}

TEST_F(BootstrapTest, GameObjectsComeAliveLastAndReadSavedValuesInTheirAwake) {
    {
        // This store plays the previous run. It lives in its own scope, so it is gone before
        // start-up creates the real one.
        ZDCore::SaveDataManager store;
        BonkTest::TestSaveDataInterface del;
        ASSERT_TRUE(store.Initialise(&del));
        store.SetInt("test_int", "", 41);
        store.SetList<int>("test_list", "", {3, 6});
        store.Save();
    }
    // Rereads the preferences after the Save above, so the values that start-up finds have really
    // been through the file.
    ReloadPreferences();
    std::vector<std::string> seen;
    BuildMainScene(2, [&](MainScene& scene) {
        // The hooks are set in the callback because the Awakes run inside BuildMainScene; set on
        // the returned scene they would come too late.
        scene.gameObjects[0]->GetComponent<BonkTest::AwakeProbe>()->onAwake = [&] {
            // Every default is -1, so a store that was not ready would show up in the text. The
            // expected "first:41:2:1" is the saved 41, the two entries of {3, 6}, and a boot count
            // of 1, which shows that the statistics had counted this boot before the first Awake.
            seen.push_back("first:" + std::to_string(Zandor::GetInt("test_int", -1)) + ":" +
                           std::to_string(Zandor::GetList<int>("test_list").size()) + ":" +
                           std::to_string(Zandor::GetInt("stats_boot_count", -1)));
            Zandor::SetInt("test_int", 42);
        };
        scene.gameObjects[1]->GetComponent<BonkTest::AwakeProbe>()->onAwake = [&] {
            // Reading 42 instead of 41 proves two things: the objects wake in list order, and a
            // value set in one Awake is visible in the next.
            seen.push_back("second:" + std::to_string(Zandor::GetInt("test_int", -1)));
        };
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"first:41:2:1", "second:42"}));

    // the facade's increment on a key never written starts from 0 and stores the sum
    EXPECT_EQ(Zandor::IncrementAndSetInt("test_int", "never_written", 3), 3);
    // The sub-key is stored apart from the plain "test_int", which holds 42 at this point; mixing
    // the two up would have given 45 above.
    EXPECT_EQ(Zandor::GetInt("test_int", -1, "never_written"), 3);
    // Without an amount the increment is 1, so 3 becomes 4.
    EXPECT_EQ(Zandor::IncrementAndSetInt("test_int", "never_written"), 4);
}

TEST_F(BootstrapTest, AnEmptyEntryInTheExecutionOrderIsReportedAndTheRestSwitchedOn) {
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    MainScene scene = BuildMainScene(2, [](MainScene& s) {
        // The null goes in at index 1, making the list object, null, object. That is why the log
        // names entry 1 and why the second real object is looked up at index 2 below.
        s.gameObjects.insert(s.gameObjects.begin() + 1, nullptr);
    });
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("entry 1 of the scene execution order is empty"), std::string::npos) << log;
    EXPECT_TRUE(scene.gameObjects[0]->activeSelf());
    EXPECT_TRUE(scene.gameObjects[2]->activeSelf());
}

TEST_F(BootstrapTest, PauseAndResumeRunInTheirOrderWithStatisticsInTheSameFlush) {
    MainScene scene = BuildMainScene();
    Frames(1);
    std::vector<std::string> order;
    // Subscribing after start-up places these handlers around the kit's own pause work, and the
    // values they record show what had been done by the time each one ran.
    CoreEvents::highPriorityOnApplicationPause.Subscribe(this, [&](bool p) {
        order.push_back(p ? "high:pause" : "high:resume");
        // nothing of this pause is stored yet
        order.push_back("stamp=" + std::to_string(Zandor::GetLong("stats_session_finished_time_stamp", 0)));
    });
    CoreEvents::lowPriorityOnApplicationPause.Subscribe(this, [&](bool p) {
        order.push_back(p ? "low:pause" : "low:resume");
        order.push_back("notifications=" + std::to_string(Platform::LocalNotifications::CancelAllCount()));
    });
    // The fake clock moves 5000 ms before the pause, which fixes both the expected time stamp,
    // START_MS + 5000, and the session length, 5000.
    Engine::Clock::AdvanceFakeMs(5000);
    m_app->SetPaused(true);
    // the store flushed inside the pause: a fresh read of the file holds the pause's time stamp
    ReloadPreferences();
    // A second store reads the file independently; asking the running store would also pass if the
    // values were only in memory.
    ZDCore::SaveDataManager onDisk;
    BonkTest::TestSaveDataInterface del;
    ASSERT_TRUE(onDisk.Initialise(&del));
    EXPECT_EQ(onDisk.GetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP, "", 0), START_MS + 5000);
    EXPECT_EQ(onDisk.GetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, "", 0), 5000);

    m_app->SetPaused(false);
    const int cancelsAtStart = 1;  // LocalPushNotification::Initialise
    // On pause the high handler sees stamp=0, since the statistics are written after it; on resume
    // it sees the stamp left by the pause. The cancel count stays 1 through the pause and is 2 by
    // the low handler of the resume, so notifications are cancelled between the two resume
    // handlers.
    EXPECT_EQ(order, (std::vector<std::string>{"high:pause", "stamp=0", "low:pause",
                                               "notifications=" + std::to_string(cancelsAtStart), "high:resume",
                                               "stamp=" + std::to_string(START_MS + 5000), "low:resume",
                                               "notifications=" + std::to_string(cancelsAtStart + 1)}));
    // The clock did not move between pause and resume, and coming straight back continues the
    // session rather than counting a second one.
    EXPECT_EQ(scene.bootstrap->GetUseStatsManager()->GetNumberOfSessions(), 1);
}

TEST_F(BootstrapTest, QuitRunsItsOrderAndTheNextRunReadsTheValues) {
    BuildMainScene();
    Frames(1);
    std::vector<std::string> order;
    CoreEvents::highPriorityOnApplicationQuit.Subscribe(this, [&] {
        order.push_back("high");
        Zandor::SetInt("test_int", 7);  // still reaches the quit's flush
    });
    CoreEvents::lowPriorityOnApplicationQuit.Subscribe(this, [&] { order.push_back("low"); });
    // Restart ends the first run, which raises the quit events, and prepares a new one in which no
    // scene has been built yet.
    Restart();
    EXPECT_EQ(order, (std::vector<std::string>{"high", "low"}));
    EXPECT_EQ(Umbrella::Instance().Core(), nullptr);  // the locator forgot the old run's services
    // The locator is empty after the restart, so a new scene has to be built before Zandor can
    // read saved values again.
    MainScene again = BuildMainScene();
    EXPECT_EQ(Zandor::GetInt("test_int", 0), 7);
    // One boot for each run: the first run's count reached the file and the second run added to
    // it.
    EXPECT_EQ(Zandor::GetInt("stats_boot_count", 0), 2);
}

// Start-up's saves (the use statistics, the backend identity, the A/B groups, ...) are held through the first
// frame and reach the disk in one flush at the second: until then the file is what the last run left.
TEST_F(BootstrapTest, StartUpSavesReachTheDiskTogetherAtTheSecondFrame) {
    // The reading is done in a child process, so that opening another store there cannot touch the
    // preferences held in memory here. It also answers false when the store cannot initialise, so
    // a missing file never passes for a match on a boot count above 0.
    const auto bootsOnDisk = [this](int boots) {
        return RunInChildProcess([boots] {
            ZDCore::SaveDataManager onDisk;
            BonkTest::TestSaveDataInterface del;
            return onDisk.Initialise(&del) && onDisk.GetInt(BucketUseStats::BOOT_COUNT, "", 0) == boots;
        });
    };
    BuildMainScene();
    Frames(1);
    const std::string file = Preferences::FilePath();
    EXPECT_FALSE(std::filesystem::exists(file)) << "start-up wrote its saves before the second frame";
    Frames(1);
    EXPECT_TRUE(bootsOnDisk(1)) << "the second frame did not flush start-up's saves";

    // A second start of the same install: a save asked for while starting changes the file only at the
    // second frame, and then with everything start-up changed.
    Restart();
    // Taken after Restart, because the quit writes the file too; a stamp taken earlier would
    // differ for that reason alone.
    const auto afterFirstRun = std::filesystem::last_write_time(file);
    BuildMainScene();
    Zandor::SetInt("test_int", 5);
    // An explicit Save during start-up is held back like the others. The unchanged write time
    // after the first frame shows this, and the disk still says 1 boot while the running store has
    // already counted 2.
    Zandor::Save();
    Frames(1);
    EXPECT_EQ(std::filesystem::last_write_time(file), afterFirstRun);
    EXPECT_TRUE(bootsOnDisk(1));
    Frames(1);
    EXPECT_TRUE(bootsOnDisk(2));
    // The value set before the first frame arrives in the same flush as the boot count.
    EXPECT_TRUE(RunInChildProcess([] {
        ZDCore::SaveDataManager onDisk;
        BonkTest::TestSaveDataInterface del;
        return onDisk.Initialise(&del) && onDisk.GetInt("test_int", "", 0) == 5;
    }));
}

TEST_F(BootstrapTest, AMemoryWarningReachesTheKitThroughTheAppMessageReceiver) {
    BuildMainScene();
    int warnings = 0;
    ZDCore::AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe(this, [&] { ++warnings; });
    m_app->SendLowMemory();
    // The count is checked after a frame and must be exactly 1, so neither a lost nor a doubled
    // delivery passes.
    Frames(1);
    EXPECT_EQ(warnings, 1);
}

TEST_F(BootstrapTest, TheStoragePermissionIsAskedAtMostOncePerInstall) {
    const std::string permission = Platform::Permissions::WRITE_EXTERNAL_STORAGE;
    // The answer has to be chosen before the scene is built, since the question is put before the
    // first frame is over.
    Platform::Permissions::SetGrantOnRequest(false);  // the player declines
    BuildMainScene();
    Frames(1);  // asked once before the first frame
    EXPECT_EQ(Platform::Permissions::RequestCount(permission), 1);
    // The asked flag is set even though the player declined. It is kept in the preferences, so the
    // next run finds it and stays silent.
    EXPECT_EQ(Preferences::GetInt(Bootstrap::PERMISSIONS_ASKED_KEY, 0), 1);
    Restart();
    BuildMainScene();
    // Two frames leave the second run room to ask; the request count still has to be the 1 from
    // the first run.
    Frames(2);
    EXPECT_EQ(Platform::Permissions::RequestCount(permission), 1);  // declined, but never asked again
}

TEST_F(BootstrapTest, AnAlreadyGrantedPermissionIsNotAsked) {
    Platform::Permissions::SetGranted(Platform::Permissions::WRITE_EXTERNAL_STORAGE, true);
    BuildMainScene();
    Frames(1);
    EXPECT_EQ(Platform::Permissions::RequestCount(Platform::Permissions::WRITE_EXTERNAL_STORAGE), 0);
    // The flag marks a question that was really put, not a permission that is held, so it stays 0
    // here.
    EXPECT_EQ(Preferences::GetInt(Bootstrap::PERMISSIONS_ASKED_KEY, 0), 0);
}

TEST_F(BootstrapTest, ASaveStoreThatRefusesItsBucketsLeavesTheGameRunningWithoutSaving) {
    // The bucket is written as raw text before start-up, so the end of the test can compare it
    // character for character.
    Preferences::SetString("BUCKET_ADS", R"({"ads_watched": 4})");
    Preferences::Save();
    bool awakeRan = false;
    MainScene scene = BuildMainScene(1, [&](MainScene& s) {
        // A key may belong to one bucket only. Claiming "ads_watched" a second time makes the
        // store refuse to initialise, which is the failure this test needs.
        s.saveData->extraKeys = {"ads_watched"};  // already BUCKET_ADS's
        s.gameObjects[0]->GetComponent<BonkTest::AwakeProbe>()->onAwake = [&] {
            awakeRan = true;
            // The caller's default comes back, not the 4 on disk: with no store the facade answers
            // reads by itself.
            EXPECT_EQ(Zandor::GetInt("ads_watched", -1), -1);
            Zandor::SetInt("ads_watched", 9);  // dropped: there is no store
        };
    });
    EXPECT_TRUE(awakeRan);
    EXPECT_EQ(scene.bootstrap->GetSaveDataManager(), nullptr);
    // The statistics object exists without a store, but it counts nothing, so callers need no null
    // check for it.
    ASSERT_NE(scene.bootstrap->GetUseStatsManager(), nullptr);
    EXPECT_EQ(scene.bootstrap->GetUseStatsManager()->GetNumberOfBoots(), 0);
    // Quitting is the last chance for a flush, so the bucket is compared only after it.
    Restart();
    EXPECT_EQ(Preferences::GetString("BUCKET_ADS"), R"({"ads_watched": 4})");  // untouched
}

TEST_F(BootstrapTest, RewardVideoBeforeAnyHasLoadedCallsFailAtOnceAndNeverSuccess) {
    BuildMainScene();
    // Being online makes no difference while no video has loaded, so both states must give the
    // same result.
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        Engine::Application::SetInternetReachable(online);
        int fails = 0, successes = 0;
        Zandor::ShowRewardAd("reward_location", [&] { ++successes; }, [&] { ++fails; });
        // Checked before any frame runs: the fail callback comes from inside ShowRewardAd, not
        // from a later update.
        EXPECT_EQ(fails, 1);
        // The extra frames would expose a late success or a second fail; each request gets exactly
        // one answer.
        Frames(2);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(fails, 1);
    }
}

}  // namespace
