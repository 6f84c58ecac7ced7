// The real game binary under hostile conditions:
//  - a hostile settings document served by the real nimbo-server: the game plays, money stays sane, the
//    refused keys are named in the log;
//  - killed (SIGKILL) at random instants and restarted in one data folder: every start loads without a
//    quarantined ".corrupt" file, progress never goes backwards, the cache file and the analytics pages
//    stay readable (BONK_KILLS sets the number of kills; scripts/killloop.sh runs 1000);
//  - failing disks (full, read-only, the data folder is a file): one clear line on stderr, exit 0, the last
//    good save untouched and loaded by the next good start.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "analytics/AnalyticLocalStorage.h"
#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "core/SaveDataManager.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "game/ProjectSaveDataInterface.h"
#include "gameplay/BucketGameplay.h"
#include "gameplay/BucketGameplaySubmodule.h"
#include "server/CacheSerializer.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/GameProcess.h"
#include "tests/engine/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* SAVE_FAILED = "Your progress could not be saved";

/// The saved progress of a data folder, read the way the game reads it.
struct Progress {
    int64_t money = 0;
    int objectIndex = 0;
    int levels[3] = {0, 0, 0};
    bool operator==(const Progress&) const = default;
};

Progress ReadProgress(const std::string& folder) {
    Engine::Application::SetPersistentDataPath(folder);
    Engine::Preferences::ResetForTests(folder);
    Engine::App app;
    auto* config = Engine::GameObject::Create("Bootstrap")->AddComponent<ProjectSaveDataInterface>();
    ZDCore::SaveDataManager store;
    Progress p;
    if (!store.Initialise(config)) return p;
    p.money = store.GetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, "", 0);
    p.objectIndex = store.GetInt(BucketGameplay::CURRENT_SMASHABLE_INDEX, "", 0);
    const char* types[] = {"HEIGHT", "POWER", "OFFLINE"};
    for (int i = 0; i < 3; ++i) p.levels[i] = store.GetInt(BucketGameplay::LEVEL, types[i], 1);
    return p;
}

std::string Describe(const Progress& p) {
    return "money " + std::to_string(p.money) + ", object " + std::to_string(p.objectIndex) + ", levels " +
           std::to_string(p.levels[0]) + "/" + std::to_string(p.levels[1]) + "/" + std::to_string(p.levels[2]);
}

/// Every quarantined file and every unreadable cache file or analytics page in `folder` ("" when none).
std::string Damage(const std::string& folder) {
    std::string found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt") != std::string::npos) found += name + " quarantined; ";
        if (name.rfind("nimbo_cache", 0) == 0 && name.find(".tmp") == std::string::npos &&
            name.find(".part") == std::string::npos) {
            const auto bytes = ZDCore::Utils::DurableFile::Read(entry.path().string());
            const auto record = bytes ? ZDServer::Server::CacheSerializer::Unframe(*bytes) : std::nullopt;
            ZDServer::Server::CacheSerializer cache;
            if (!record || !ZDServer::Server::CacheSerializer::Deserialize(*record, cache))
                found += name + " unreadable; ";
        }
        if (name.rfind(ZDAnalytics::Analytics::AnalyticLocalStorage::SAVE_FILE, 0) == 0 &&
            name.find('.') == std::string::npos) {
            bool ok = false;
            const auto text = ZDCore::Utils::DurableFile::Read(entry.path().string());
            const auto page = text ? ZDCore::Utils::JsonSerializer::JsonDecode(*text, ok) : ZDCore::Utils::JsonValue();
            if (!ok || !page.IsList()) found += name + " unreadable; ";
        }
    }
    return found;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<std::string> Autoplay(const std::string& dir, int drops) {
    return {"--headless", "--offline", "--seed", "7", "--autoplay", std::to_string(drops), "--data-dir", dir};
}

TEST(ReliabilityTest, KilledAtRandomInstantsTheGameNeverLosesOrDamagesItsSave) {
    const char* env = std::getenv("BONK_KILLS");
    const int kills = env ? std::atoi(env) : 50;
    BonkTest::TempFolder data("bonk-e2e-kill");
    const std::string dir = data.Path().string();
    // The kills fall anywhere in a short run's span (start-up, drops, popups, saves), however fast this
    // build is (a sanitizer build is several times slower): a two-drop run is timed first.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(BonkTest::RunGame(Autoplay(dir, 2)).exitCode, 0);
    const int span = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    std::mt19937 random(20261225);
    int latest = std::max(span, 300);
    Progress last = ReadProgress(dir);
    int reachedDrops = 0;
    for (int i = 0; i < kills; ++i) {
        const int at = std::uniform_int_distribution<int>(30, latest)(random);
        const BonkTest::GameRun run = BonkTest::RunGame(Autoplay(dir, 1000), at, SIGKILL);
        ASSERT_EQ(run.exitCode, 128 + SIGKILL) << "run " << i << " ended on its own:\n" << run.err;
        if (run.out.find("drop 1:") != std::string::npos) ++reachedDrops;
        // A machine that became busier than during the timed run stretches the span, so that kills keep
        // falling while drops are played.
        else if (at > latest / 2) latest += latest / 4;
        const std::string damage = Damage(dir);
        ASSERT_TRUE(damage.empty()) << "after kill " << i << ": " << damage;
        const Progress now = ReadProgress(dir);
        // Saves happen at whole steps of the loop, so the stored state is always one the game was in.
        for (int l = 0; l < 3; ++l) ASSERT_GE(now.levels[l], last.levels[l]) << "kill " << i << ": " << Describe(now);
        ASSERT_GE(now.objectIndex, last.objectIndex) << "kill " << i << ": " << Describe(now);
        if (std::equal(std::begin(now.levels), std::end(now.levels), std::begin(last.levels))) {
            ASSERT_GE(now.money, last.money) << "kill " << i << ": " << Describe(last) << " -> " << Describe(now);
        }
        last = now;
    }
    // The kills fell while drops were being played, not only during start-up.
    EXPECT_GT(reachedDrops, kills / 4);
    const BonkTest::GameRun final = BonkTest::RunGame(Autoplay(dir, 1));
    EXPECT_EQ(final.exitCode, 0) << final.err;
    EXPECT_TRUE(Damage(dir).empty());
}

/// A small tmpfs mounted over a folder for the disk tests, or nothing when mounting is not allowed here.
class SmallDisk {
public:
    SmallDisk(const std::string& path, const std::string& options) : m_path(path) {
        fs::create_directories(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    bool RemountReadOnly() {
        return ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    /// Fills the disk with one file until a write is refused.
    void Fill() {
        std::ofstream filler(m_path + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) filler.flush();
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

class FailingDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        good = root.Path().string() + "/good";
        // The last good save: a few drops played on a sound disk.
        const BonkTest::GameRun run = BonkTest::RunGame(Autoplay(good, 3));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        saved = ReadProgress(good);
        ASSERT_GT(saved.money, 0);
        savedBytes = ZDCore::Utils::DurableFile::Read(good + "/prefs.dat").value_or("");
        ASSERT_FALSE(savedBytes.empty());
    }
    void CopySave(const std::string& to) {
        for (const auto& entry : fs::directory_iterator(good))
            fs::copy_file(entry.path(), to + "/" + entry.path().filename().string(), fs::copy_options::overwrite_existing);
    }
    /// The run on the failing disk: exit 0, the failure told once, the last good save untouched.
    void ExpectToldOnceAndSaveKept(const BonkTest::GameRun& run, const std::string& dir) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("summary"), std::string::npos) << run.out;
        EXPECT_EQ(Count(run.err, SAVE_FAILED), 1) << run.err;
        EXPECT_EQ(ZDCore::Utils::DurableFile::Read(dir + "/prefs.dat").value_or(""), savedBytes);
    }

    BonkTest::TempFolder root{"bonk-e2e-disk"};
    std::string good;
    Progress saved;
    std::string savedBytes;
};

TEST_F(FailingDiskTest, AFullDiskIsToldOnceAndTheLastGoodSaveLoadsWhenThereIsRoomAgain) {
    const std::string dir = root.Path().string() + "/full";
    SmallDisk disk(dir, "size=256k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    CopySave(dir);
    disk.Fill();
    const BonkTest::GameRun run = BonkTest::RunGame(Autoplay(dir, 3));
    ExpectToldOnceAndSaveKept(run, dir);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;

    fs::remove(dir + "/filler");
    EXPECT_EQ(ReadProgress(dir), saved);
    const BonkTest::GameRun next = BonkTest::RunGame(Autoplay(dir, 1));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(Count(next.err, SAVE_FAILED), 0) << next.err;
    EXPECT_GT(ReadProgress(dir).money, saved.money);  // loaded the good save and went on from it
    EXPECT_TRUE(Damage(dir).empty());
}

TEST_F(FailingDiskTest, AReadOnlyDiskIsToldOnceAndTheSaveIsKept) {
    const std::string dir = root.Path().string() + "/readonly";
    SmallDisk disk(dir, "size=1m");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    CopySave(dir);
    ASSERT_TRUE(disk.RemountReadOnly());
    const BonkTest::GameRun run = BonkTest::RunGame(Autoplay(dir, 3));
    ExpectToldOnceAndSaveKept(run, dir);
    EXPECT_NE(run.err.find("Read-only file system"), std::string::npos) << run.err;
    EXPECT_EQ(ReadProgress(dir), saved);
}

TEST_F(FailingDiskTest, ADataFolderThatIsAFileIsToldOnceWithoutACrash) {
    const std::string file = root.Path().string() + "/not-a-folder";
    std::ofstream(file) << "a file where the data folder should be";
    const BonkTest::GameRun run = BonkTest::RunGame(Autoplay(file, 2));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("summary"), std::string::npos) << run.out;
    EXPECT_EQ(Count(run.err, SAVE_FAILED), 1) << run.err;
    EXPECT_EQ(ZDCore::Utils::DurableFile::Read(file).value_or(""), "a file where the data folder should be");
}

TEST(HostileSettingsTest, ADocumentFromTheServerThatWouldOverflowIsRefusedKeyByKey) {
    if (const std::string why = NimboTest::StorageUnavailable(); !why.empty()) GTEST_SKIP() << why;
    NimboTest::TempDir dir;
    NimboTest::ServerProcess nimbo{dir.Path() + "/server"};
    fs::create_directories(nimbo.DataDir());
    std::string doc =
        ZDCore::Utils::DurableFile::Read(std::string(BONK_SOURCE_DIR) + "/assets/Configs/GameSettings.json").value_or("");
    ASSERT_FALSE(doc.empty());
    bool ok = false;
    auto value = ZDCore::Utils::JsonSerializer::JsonDecode(doc, ok);
    ASSERT_TRUE(ok);
    auto set = [](ZDCore::Utils::JsonValue& at, std::initializer_list<const char*> path, ZDCore::Utils::JsonValue v) {
        ZDCore::Utils::JsonTable* table = at.TryTable();
        for (auto it = path.begin(); table && it + 1 != path.end(); ++it) {
            ZDCore::Utils::JsonValue* next = table->Find(*it);
            table = next ? next->TryTable() : nullptr;
        }
        ASSERT_NE(table, nullptr);
        table->Set(*(path.end() - 1), std::move(v));
    };
    set(value, {"gameplaySettings", "powerUpgradeSettings", "damageMultiplier"}, ZDCore::Utils::JsonValue(1.5e30f));
    set(value, {"gameplaySettings", "heightUpgradeSettings", "cost", "multiplier"}, ZDCore::Utils::JsonValue(1.0e30f));
    // In range, but a crane of a billion sections: the crane's cap keeps it to a few hundred.
    set(value, {"gameplaySettings", "heightUpgradeSettings", "benefit", "baseValue"}, ZDCore::Utils::JsonValue(1.0e9f));
    set(value, {"gameplaySettings", "offlineEarningsUpgradeSettings", "benefit", "multiplier"},
        ZDCore::Utils::JsonValue(1.0e30f));
    ASSERT_TRUE(NimboTest::WriteFile(nimbo.SettingsPath(), *ZDCore::Utils::JsonSerializer::JsonEncode(value)));
    ASSERT_TRUE(nimbo.Start()) << nimbo.LastLog();

    const std::string data = dir.Path() + "/game";
    // The first run fetches the document; the second starts from it (the cached settings).
    for (int run = 0; run < 2; ++run) {
        const BonkTest::GameRun game = BonkTest::RunGame(
            {"--headless", "--log", "--seed", "3", "--autoplay", "4", "--data-dir", data, "--server-url", nimbo.BaseUrl()});
        ASSERT_EQ(game.exitCode, 0) << game.err.substr(0, 4000);
        EXPECT_EQ(game.out.find("$-"), std::string::npos) << game.out;
        EXPECT_NE(game.err.find("record key \"damageMultiplier\": 1.5e+30 is outside"), std::string::npos)
            << "run " << run << ":\n" << game.err.substr(0, 4000);
        EXPECT_NE(game.err.find("record key \"multiplier\": 1e+30 is outside"), std::string::npos);
    }
    const Progress progress = ReadProgress(data);
    EXPECT_GE(progress.money, 0);
    EXPECT_LT(progress.money, 1000000000);
}

}  // namespace
