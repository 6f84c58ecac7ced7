// The save store's cost: Save() with every bucket changed at a realistic size (encode, gzip, Base64, the
// preferences store's atomic flush), next to one fsync'd write of the same bytes (the floor any durable save
// pays), SaveToDisk alone (the CPU part), and the whole start-up sequence in a fresh world.
//
//   build/bench/save_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/Bootstrap.h"
#include "core/CoreEvents.h"
#include "core/SaveDataManager.h"
#include "core/SystemBuckets.h"
#include "core/Umbrella.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "gameplay/BucketGameplay.h"
#include "gameplay/BucketGameplaySubmodule.h"
#include "game/ProjectSaveDataInterface.h"
#include "platform/LocalNotifications.h"

namespace {

namespace fs = std::filesystem;

/// A temporary data folder for the whole run, with the preferences store pointed at it.
const std::string& DataFolder() {
    // The lambda runs once, on the first call, so the folder is created and the preferences store
    // redirected exactly when a benchmark first asks for the path. Later calls only return the
    // stored string.
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "bonk-save-bench-XXXXXX").string();
        // mkdtemp replaces the six X's inside pattern itself, so after this line pattern holds the
        // real folder name. Without a folder there is nowhere to put the data, so the run stops
        // here.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        Engine::Application::SetPersistentDataPath(pattern);
        Engine::Preferences::ResetForTests(pattern);
        Platform::LocalNotifications::SetShowOnDesktop(false);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(DataFolder(), ec);
        });
        return pattern;
    }();
    return folder;
}

/// The game's save-data configuration without a scene (the store only needs the hook).
class BenchProject final : public ZDCore::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZDCore::BucketBase>>& out) override {
        // Appending to out hands ownership to the caller. These are the two buckets whose fields
        // TouchEveryBucket sets in its BucketGameplay and BucketGameplaySubmodule lines.
        out.push_back(std::make_unique<BucketGameplay>());
        out.push_back(std::make_unique<BucketGameplaySubmodule>());
    }
};

/// Fills the store the way a player some weeks in would have it, and touches every bucket.
void TouchEveryBucket(ZDCore::SaveDataManager& s, int round) {
    using namespace ZDCore;
    s.SetString(BucketDevice::VENDOR_ID, "", "3F2504E04F8911D39A0C0305E82C3301");
    s.SetLong(BucketUseStats::INSTALL_TIME, "", 1700000000000);
    // Values built from round differ between calls, while the others are rewritten unchanged:
    // round 1 stores 121 here and round 2 stores 122.
    s.SetInt(BucketUseStats::BOOT_COUNT, "", 120 + round);
    s.SetInt(BucketUseStats::SESSION_COUNT, "", 340 + round);
    s.SetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION, "", 12);
    s.SetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION, "", 30);
    s.SetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP, "", 1702000000000 + round);
    s.SetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, "", 36000000 + round);
    s.SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, "", 900 + round);
    s.SetInt(BucketUseStats::INTERSTITIALS_WATCHED, "", 150);
    s.SetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", "1.1.5.1182");
    s.SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", "1.0.9.900");
    s.SetInt(BucketAds::ADS_WATCHED, "", 75 + round);
    // The third argument is a sub-key: one field holds a separate value per id, where the
    // single-valued fields above pass an empty string.
    for (const char* id : {"analytics", "ads", "personalisation"}) {
        s.SetBool(BucketGDPR::AGREED, id, true);
        s.SetLong(BucketGDPR::TIME_AGREED, id, 1700000100000);
    }
    for (const char* loc : {"ambient", "interstitial", "banner"}) {
        // Cycles through 3 to 7: round 4 gives 7 and round 5 is back at 3.
        s.SetInt(BucketCrossPromotion::LOC_INDEX, loc, 3 + round % 5);
        s.SetInt(BucketCrossPromotion::LOC_HASH, loc, 1234567 + round);
        s.SetInt(BucketCrossPromotion::LOC_DAY, loc, 19700);
    }
    s.SetInt(BucketCrossPromotion::INTERSTITIAL_BOOT_COUNTER, "", round % 4);
    s.SetLong(BucketCrossPromotion::INTERSTITIAL_SHOWN_TIMESTAMP, "", 1702000000000);
    s.SetBool(BucketAudio::MUSIC_ENABLED, "", true);
    s.SetBool(BucketAudio::SFX_ENABLED, "", round % 2 == 0);
    s.SetBool(BucketRating::RATING_SHOWN, "", false);
    s.SetBool(BucketHaptic::HAPTIC_ENABLED, "", true);
    for (const char* test : {"start_button_colour", "offer_timing", "tutorial_length"})
        s.SetString(BucketClientAB::AB_TEST_GROUP, test, "group_b");
    for (const char* type : {"HEIGHT", "POWER", "OFFLINE"}) {
        s.SetInt(BucketGameplay::LEVEL, type, 25 + round % 3);
        s.SetInt(BucketGameplay::TIMES_UPGRADE_UNAVAILABLE, type, 7);
    }
    for (const char* type : {"OFFLINE_EARNINGS", "OBJECT_DESTROYED"})
        s.SetInt(BucketGameplay::DOUBLE_BUTTON_IGNORE_COUNT, type, 4);
    s.SetLong(BucketGameplay::TIME_BANK, "", 7200000);
    s.SetInt(BucketGameplay::CURRENT_DROPPABLE_INDEX, "", 6);
    // Needs the 64-bit setter, as the value is far above the 32-bit limit of 2147483647. It goes
    // down by one each round, like damage being dealt.
    s.SetLong(BucketGameplay::SMASHABLE_HEALTH, "", 98765432109 - round);
    s.SetInt(BucketGameplay::CURRENT_SMASHABLE_INDEX, "", 140 + round);
    s.SetInt(BucketGameplay::GAMES_WITHOUT_UPGRADING, "", 2);
    s.SetLong(BucketGameplay::FINISHER_TIMEOUT, "", 1702000000000);
    s.SetInt(BucketGameplay::NUM_DROPS, "", 0);
    s.SetBool(BucketGameplay::FINISHER_TUTORIAL_SEEN, "", true);
    std::vector<int> chests;
    // Gives 28 entries, 5, 10 and so on up to 140, so the save also contains a list of some
    // length.
    for (int i = 1; i <= 28; ++i) chests.push_back(i * 5);
    s.SetList(BucketGameplay::CHEST_LEVELS_PLAYED, "", chests);
    s.SetBool(BucketGameplay::HAS_LOOPED_LEVELS, "", true);
    s.SetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, "", 123456789012345 + round);
    s.SetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_LEVEL, "", 0);
}

/// A save store over an emptied preferences store in the bench's data folder, with the game's buckets.
struct FreshStore {
    // The store is given a pointer to project, so project is declared first: members are destroyed
    // in reverse order, and the delegate then outlives the store.
    BenchProject project;
    ZDCore::SaveDataManager store;
    FreshStore() {
        // Called for its side effect. It must come before DeleteAll, which would otherwise empty
        // whatever preferences location was set before the redirect.
        DataFolder();
        // Clearing before Initialise keeps values saved by an earlier benchmark out of this store.
        Engine::Preferences::DeleteAll();
        store.Initialise(&project);
    }
};

/// Starts the preferences store empty and writes a returning player's saved state to disk.
void WriteReturningPlayersSave() {
    // The store is local and gone on return; what callers use afterwards is the file that Save()
    // leaves behind.
    FreshStore fresh;
    ZDCore::SaveDataManager& store = fresh.store;
    TouchEveryBucket(store, 1);
    store.Save();
}

// Reads in binary mode so the length equals the size on disk. A file that cannot be opened yields
// an empty string, and so a count of 0.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The touches sit inside the timed loop, so their cost is part of the result. round grows with
// each iteration to keep the stored values changing.
void BM_SaveWithEveryBucketChanged(benchmark::State& state) {
    FreshStore fresh;
    ZDCore::SaveDataManager& store = fresh.store;
    int round = 0;
    for (auto _ : state) {
        TouchEveryBucket(store, ++round);
        store.Save();
    }
    // Read after the loop, so neither counter adds to the timing. file_bytes is the size left by
    // the last save.
    state.counters["buckets"] = static_cast<double>(store.GetBuckets().size());
    state.counters["file_bytes"] = static_cast<double>(FileBytes(Engine::Preferences::FilePath()).size());
}
BENCHMARK(BM_SaveWithEveryBucketChanged)->Unit(benchmark::kMicrosecond);

// Same loop and touches as BM_SaveWithEveryBucketChanged, with SaveToDisk in place of Save, so the
// gap between the two results shows what the flush adds.
void BM_SaveToDiskOnlyEncodeAndCompress(benchmark::State& state) {
    FreshStore fresh;
    ZDCore::SaveDataManager& store = fresh.store;
    int round = 0;
    for (auto _ : state) {
        TouchEveryBucket(store, ++round);
        store.SaveToDisk();  // into the preferences store's memory, no flush
    }
}
BENCHMARK(BM_SaveToDiskOnlyEncodeAndCompress)->Unit(benchmark::kMicrosecond);

void BM_OneFsyncedWriteOfTheSameBytes(benchmark::State& state) {
    WriteReturningPlayersSave();
    // Read once before timing, so the loop writes a real save's bytes without paying for encoding
    // them.
    const std::string bytes = FileBytes(Engine::Preferences::FilePath());
    // A separate file, so the raw writes leave the preferences file alone.
    const std::string path = DataFolder() + "/raw-write.bin";
    for (auto _ : state) {
        // O_TRUNC makes each iteration rewrite the file from empty instead of growing it. Opening
        // and closing are timed too.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            state.SkipWithError("open failed");
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            break;
        }
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(written);
        ::fsync(fd);
        ::close(fd);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_OneFsyncedWriteOfTheSameBytes)->Unit(benchmark::kMicrosecond);

// The save is written once, and each iteration then loads it into a new App. Constructing and
// destroying the App are untimed; rereading the preferences and building the world are timed.
void BM_StartUpSequenceInAFreshWorld(benchmark::State& state) {
    WriteReturningPlayersSave();
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<Engine::App>();
        state.ResumeTiming();
        Engine::Preferences::ResetForTests(DataFolder());  // the file is read again, as at a process start
        app->world().BeginBuild();
        Engine::GameObject* root = Engine::GameObject::Create("Bootstrap");
        auto* saveData = root->AddComponent<ProjectSaveDataInterface>();
        Engine::GameObject* game = Engine::GameObject::Create("Game");
        game->SetActive(false);
        ZDCore::Bootstrap::Configuration config;
        config.saveDataInterface = saveData;
        config.sceneExecutionOrder = {game};
        root->AddComponent<ZDCore::Bootstrap>(std::move(config));
        app->world().EndBuild();
        benchmark::DoNotOptimize(ZDCore::Umbrella::Instance().Core());
        state.PauseTiming();
        app.reset();  // teardown is not part of start-up
        // CoreEvents is cleared by a static call, apart from the App's own teardown, so that one
        // iteration's state does not reach the next. It follows app.reset() so teardown finishes
        // first.
        ZDCore::CoreEvents::ClearAllForTests();
        // Pairs with the pause above, so the next iteration starts with the timer running.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpSequenceInAFreshWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
