// The preferences store: typed entries across a reload, deletion, damaged files at start, skipped
// writes, and the atomic flush under SIGKILL.
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "tests/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Engine::Preferences;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

ino_t Inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::ResetForTests(m_folder.string()); }
    void TearDown() override { Engine::Log::SetEnabled(false); }
    fs::path StoreFile() const { return m_folder / "prefs.dat"; }
    void Reload() { Preferences::ResetForTests(m_folder.string()); }

    BonkTest::TempFolder m_temp{"bonk-prefs"};
    const fs::path m_folder = m_temp.Path();
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(PreferencesTest, EveryKindSurvivesAReloadExactly) {
    const std::string binary("line1\nline2\0after-nul \xff\xfe end", 27);
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""}, {"binary", binary}, {"key with spaces\nand newline", "v"},
        {"", "empty key"}, {"utf8-ключ", "значение ✓"}, {"long", std::string(200000, 'x')},
        {"looks like a header", "END 3 0000000000000000\n"}};
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"neg", -42}, {"min", INT_MIN}, {"max", INT_MAX}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f}, {"negzero", -0.0f}, {"denormal", FLT_TRUE_MIN}, {"big", FLT_MAX},
        {"inf", INFINITY}, {"ninf", -INFINITY}, {"third", 1.f / 3.f}};
    for (auto& [k, v] : strings) Preferences::SetString(k, v);
    for (auto& [k, v] : ints) Preferences::SetInt(k, v);
    for (auto& [k, v] : floats) Preferences::SetFloat(k, v);
    Preferences::SetFloat("nan", NAN);
    ASSERT_TRUE(Preferences::Save());

    Reload();
    for (auto& [k, v] : strings) EXPECT_EQ(Preferences::GetString(k, "missing"), v) << k;
    for (auto& [k, v] : ints) EXPECT_EQ(Preferences::GetInt(k, 7), v) << k;
    for (auto& [k, v] : floats) EXPECT_TRUE(SameBits(Preferences::GetFloat(k, 7.f), v)) << k;
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("nan")));
    EXPECT_FALSE(Preferences::HasKey("never-set"));
}

TEST_F(PreferencesTest, EntriesKeepTheirTypeAndASetReplacesIt) {
    Preferences::SetInt("n", 5);
    Preferences::SetFloat("f", 2.5f);
    Preferences::SetString("s", "12");
    ASSERT_TRUE(Preferences::Save());
    Reload();
    // Reading an entry as another type answers the caller's default, never a conversion.
    EXPECT_EQ(Preferences::GetString("n", "def"), "def");
    EXPECT_EQ(Preferences::GetFloat("n", -1.f), -1.f);
    EXPECT_EQ(Preferences::GetInt("f", -1), -1);
    EXPECT_EQ(Preferences::GetInt("s", -1), -1);
    EXPECT_TRUE(Preferences::HasKey("n"));

    Preferences::SetString("n", "now text");
    EXPECT_EQ(Preferences::GetInt("n", -1), -1);
    EXPECT_EQ(Preferences::GetString("n"), "now text");
}

TEST_F(PreferencesTest, DeletionsPersistAndUnsavedChangesDoNot) {
    for (const char* k : {"a", "b", "c"}) Preferences::SetInt(k, 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::DeleteKey("b");
    Preferences::DeleteKey("not-there");
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("unsaved", 1);
    Preferences::DeleteKey("a");

    Preferences::Load();  // drops what was not saved
    EXPECT_TRUE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_TRUE(Preferences::HasKey("c"));
    EXPECT_FALSE(Preferences::HasKey("unsaved"));

    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("c"));
    ASSERT_TRUE(Preferences::Save());
    Reload();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    EXPECT_TRUE(fs::exists(StoreFile()));
    EXPECT_FALSE(fs::exists(m_folder / "prefs.dat.corrupt"));  // an empty store is a valid store
}

TEST_F(PreferencesTest, SaveWritesOnlyWhenSomethingChanged) {
    Preferences::SetInt("k", 1);
    ASSERT_TRUE(Preferences::Save());
    const ino_t first = Inode(StoreFile());
    ASSERT_NE(first, 0u);
    // Each real save renames a new file into place, so an unchanged inode means no write.
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("k", 1);
    Preferences::DeleteKey("absent");
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(Inode(StoreFile()), first);

    Preferences::SetInt("k", 2);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_NE(Inode(StoreFile()), first);
    EXPECT_FALSE(fs::exists(m_folder / "prefs.dat.tmp"));
}

TEST_F(PreferencesTest, EveryTruncationOfAValidFileIsDetected) {
    Preferences::SetString("greeting", "hello\nworld");
    Preferences::SetInt("count", 12345);
    Preferences::SetFloat("ratio", 0.75f);
    ASSERT_TRUE(Preferences::Save());
    const std::string whole = ReadBytes(StoreFile());
    ASSERT_GT(whole.size(), 40u);

    for (size_t cut = 0; cut < whole.size(); ++cut) {
        WriteBytes(StoreFile(), whole.substr(0, cut));
        Reload();
        ASSERT_FALSE(Preferences::HasKey("greeting")) << "cut at " << cut;
        ASSERT_FALSE(Preferences::HasKey("count")) << "cut at " << cut;
        fs::remove(m_folder / "prefs.dat.corrupt");
    }
    WriteBytes(StoreFile(), whole);
    Reload();
    EXPECT_EQ(Preferences::GetInt("count"), 12345);
}

TEST_F(PreferencesTest, DamagedFileAtStartIsKeptAsideAndTheStoreStartsEmpty) {
    Preferences::SetString("name", "player one");
    Preferences::SetInt("coins", 99);
    ASSERT_TRUE(Preferences::Save());
    const std::string valid = ReadBytes(StoreFile());
    std::string flipped = valid;
    flipped[flipped.find("player")] = 'P';  // same length, so only the checksum can tell
    std::string extra = valid + "trailing";

    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"half", valid.substr(0, valid.size() / 2)},
        {"empty file", ""},
        {"garbage", std::string("\x00\x13\x37 not a store at all\n\xff", 25)},
        {"one byte changed", flipped},
        {"bytes after the end", extra},
        {"old header", "BONKAROO-PREFS 0\nEND 0 0000000000000000\n"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        WriteBytes(StoreFile(), cases[i].bytes);
        Engine::Log::SetEnabled(true);
        ::testing::internal::CaptureStderr();
        Reload();
        const std::string logged = ::testing::internal::GetCapturedStderr();
        Engine::Log::SetEnabled(false);

        EXPECT_FALSE(Preferences::HasKey("name"));
        EXPECT_FALSE(Preferences::HasKey("coins"));
        EXPECT_NE(logged.find("warning"), std::string::npos) << logged;
        EXPECT_FALSE(fs::exists(StoreFile()));
        // Earlier damaged files keep their names; each new one takes the next free number.
        const fs::path kept = m_folder / (i == 0 ? std::string("prefs.dat.corrupt")
                                                 : "prefs.dat.corrupt." + std::to_string(i));
        EXPECT_EQ(ReadBytes(kept), cases[i].bytes);
        EXPECT_NE(logged.find(kept.filename().string()), std::string::npos) << logged;
    }
    EXPECT_EQ(ReadBytes(m_folder / "prefs.dat.corrupt"), cases[0].bytes);

    // Saving afresh leaves the kept copies alone.
    Preferences::SetInt("coins", 1);
    ASSERT_TRUE(Preferences::Save());
    Reload();
    EXPECT_EQ(Preferences::GetInt("coins"), 1);
    EXPECT_EQ(ReadBytes(m_folder / "prefs.dat.corrupt"), cases[0].bytes);
}

TEST_F(PreferencesTest, LeftoverTemporaryFromAnInterruptedSaveIsIgnored) {
    Preferences::SetInt("level", 3);
    ASSERT_TRUE(Preferences::Save());
    WriteBytes(m_folder / "prefs.dat.tmp", "BONKAROO-PREFS 1\ni 5 1\nlevel9");
    Reload();
    EXPECT_EQ(Preferences::GetInt("level"), 3);
    EXPECT_FALSE(fs::exists(m_folder / "prefs.dat.corrupt"));
}

TEST_F(PreferencesTest, FailedSaveKeepsEntriesAndReportsFalse) {
    WriteBytes(m_folder / "blocker", "a file where a folder should be");
    Preferences::ResetForTests((m_folder / "blocker" / "sub").string());
    Preferences::SetString("k", "v");
    EXPECT_FALSE(Preferences::Save());
    EXPECT_EQ(Preferences::GetString("k"), "v");

    // The same entries reach disk once the folder is usable again.
    fs::remove(m_folder / "blocker");
    EXPECT_TRUE(Preferences::Save());
    Preferences::Load();
    EXPECT_EQ(Preferences::GetString("k"), "v");
}

// Saves held between HoldSaves and the last ReleaseSaves reach the disk once, at that release; meanwhile
// the file is the last one flushed, whole (what a crash during the hold would leave).
TEST_F(PreferencesTest, HeldSavesFlushOnceAtTheLastRelease) {
    Preferences::SetString("k", "old");
    ASSERT_TRUE(Preferences::Save());
    const std::string before = ReadBytes(StoreFile());
    const ino_t inode = Inode(StoreFile());

    Preferences::HoldSaves();
    Preferences::HoldSaves();
    Preferences::SetString("k", "new");
    EXPECT_TRUE(Preferences::Save());
    Preferences::SetInt("n", 2);
    EXPECT_TRUE(Preferences::Save());
    EXPECT_TRUE(Preferences::ReleaseSaves());  // an inner hold ends: still held
    EXPECT_TRUE(Preferences::SavesHeld());
    EXPECT_EQ(ReadBytes(StoreFile()), before);
    EXPECT_EQ(Inode(StoreFile()), inode);

    EXPECT_TRUE(Preferences::ReleaseSaves());
    EXPECT_FALSE(Preferences::SavesHeld());
    EXPECT_NE(Inode(StoreFile()), inode);
    Reload();
    EXPECT_EQ(Preferences::GetString("k"), "new");
    EXPECT_EQ(Preferences::GetInt("n"), 2);

    // Other files' folder syncs wait for the release only while a hold is in force.
    EXPECT_FALSE(Preferences::DeferFolderSync(m_folder.string()));
    Preferences::HoldSaves();
    EXPECT_TRUE(Preferences::DeferFolderSync(m_folder.string()));
    EXPECT_TRUE(Preferences::ReleaseSaves());
    EXPECT_FALSE(Preferences::DeferFolderSync(m_folder.string()));

    // A hold with no save asked for writes nothing; a release without a hold changes nothing.
    const ino_t flushed = Inode(StoreFile());
    Preferences::HoldSaves();
    Preferences::SetString("k", "unsaved");
    EXPECT_TRUE(Preferences::ReleaseSaves());
    EXPECT_TRUE(Preferences::ReleaseSaves());
    EXPECT_FALSE(Preferences::SavesHeld());
    EXPECT_EQ(Inode(StoreFile()), flushed);
}

TEST_F(PreferencesTest, AHeldSaveThatTheDiskRefusesFailsAtItsReleaseAndIsTriedAgain) {
    WriteBytes(m_folder / "blocker", "a file where a folder should be");
    Preferences::ResetForTests((m_folder / "blocker" / "sub").string());
    Preferences::HoldSaves();
    Preferences::SetString("k", "v");
    EXPECT_TRUE(Preferences::Save());
    EXPECT_EQ(Preferences::LastSaveError(), "");
    EXPECT_FALSE(Preferences::ReleaseSaves());
    EXPECT_NE(Preferences::LastSaveError().find("blocker"), std::string::npos) << Preferences::LastSaveError();

    fs::remove(m_folder / "blocker");
    EXPECT_TRUE(Preferences::Save());
    Preferences::Load();
    EXPECT_EQ(Preferences::GetString("k"), "v");
}

// Background saves: the writer ends on the newest entries however many snapshots were handed over; a
// synchronous save meanwhile takes over what is queued; an unchanged store is not written; a held one
// waits for its release; a refused write leaves the entries marked, so the next background save writes
// them once the disk takes them.
TEST_F(PreferencesTest, BackgroundSavesEndOnTheNewestEntriesAndARefusalIsWrittenLater) {
    for (int i = 1; i <= 300; ++i) {
        Preferences::SetInt("n", i);
        Preferences::SetString("s", std::string(size_t(i), 'x'));
        Preferences::SaveInBackground();
    }
    ASSERT_TRUE(Preferences::FinishSaves());
    Reload();
    EXPECT_EQ(Preferences::GetInt("n"), 300);
    EXPECT_EQ(Preferences::GetString("s").size(), 300u);

    Preferences::SetInt("n", 301);
    Preferences::SaveInBackground();
    Preferences::SetInt("n", 302);
    EXPECT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::FinishSaves());
    Reload();
    EXPECT_EQ(Preferences::GetInt("n"), 302);
    EXPECT_FALSE(fs::exists(m_folder / "prefs.dat.tmp"));

    const ino_t unchanged = Inode(StoreFile());
    Preferences::SaveInBackground();
    ASSERT_TRUE(Preferences::FinishSaves());
    EXPECT_EQ(Inode(StoreFile()), unchanged);

    Preferences::HoldSaves();
    Preferences::SetInt("n", 303);
    Preferences::SaveInBackground();
    ASSERT_TRUE(Preferences::FinishSaves());
    EXPECT_EQ(Inode(StoreFile()), unchanged);
    EXPECT_TRUE(Preferences::ReleaseSaves());
    EXPECT_NE(Inode(StoreFile()), unchanged);

    WriteBytes(m_folder / "blocker", "a file where a folder should be");
    Preferences::ResetForTests((m_folder / "blocker" / "sub").string());
    Preferences::SetString("k", "v");
    Preferences::SaveInBackground();
    EXPECT_FALSE(Preferences::FinishSaves());
    EXPECT_NE(Preferences::LastSaveError().find("blocker"), std::string::npos) << Preferences::LastSaveError();
    fs::remove(m_folder / "blocker");
    Preferences::SaveInBackground();  // nothing changed since the refusal: the entries are written anyway
    EXPECT_TRUE(Preferences::FinishSaves());
    EXPECT_EQ(Preferences::LastSaveError(), "");
    Preferences::Load();
    EXPECT_EQ(Preferences::GetString("k"), "v");
}

// --- The flush under SIGKILL ---------------------------------------------------------------------

constexpr int CRASH_ENTRIES = 48;
constexpr size_t CRASH_VALUE_BYTES = 4096;

// One complete content: every entry carries generation `g`.
void WriteGeneration(int g) {
    const std::string tag = "gen " + std::to_string(g) + ";";
    for (int i = 0; i < CRASH_ENTRIES; ++i) {
        std::string value;
        value.reserve(CRASH_VALUE_BYTES + tag.size());
        while (value.size() < CRASH_VALUE_BYTES) value += tag;
        Preferences::SetString("entry" + std::to_string(i), value);
    }
    Preferences::SetInt("generation", g);
    Preferences::SetFloat("generation-f", static_cast<float>(g));
}

// The generation the loaded store holds; fails the test unless every entry agrees with it.
int ConsistentGeneration() {
    const int g = Preferences::GetInt("generation", -1);
    EXPECT_GE(g, 0) << "store lost its contents";
    EXPECT_EQ(Preferences::GetFloat("generation-f", -1.f), static_cast<float>(g));
    const std::string tag = "gen " + std::to_string(g) + ";";
    for (int i = 0; i < CRASH_ENTRIES; ++i) {
        const std::string value = Preferences::GetString("entry" + std::to_string(i));
        const bool whole = value.size() >= CRASH_VALUE_BYTES && value.size() % tag.size() == 0 &&
                           value.rfind(tag, 0) == 0 && value.substr(value.size() - tag.size()) == tag;
        EXPECT_TRUE(whole) << "entry" << i << " does not belong to generation " << g;
        if (!whole) return -1;
    }
    return g;
}

// A child process writes complete generations, each flushed synchronously or handed to the writer
// thread, and is killed at random instants; every store file it leaves is one whole generation, never
// older than the last one seen.
void KillWhileSaving(const fs::path& folder, bool background, ::testing::Test& test) {
    WriteGeneration(0);
    ASSERT_TRUE(Preferences::Save());

    std::mt19937 rng(20240611);
    int maxDelayUs = 3000;
    int last = 0;
    int killedMidSave = 0;
    int roundsWithoutProgress = 0;
    for (int round = 0; round < 200; ++round) {
        // On a loaded machine an fsync can outlast the window; widen it until saves complete again.
        if (roundsWithoutProgress >= 20 && maxDelayUs < 100000) {
            maxDelayUs *= 2;
            roundsWithoutProgress = 0;
        }
        const int delayUs = std::uniform_int_distribution<int>(0, maxDelayUs)(rng);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Child: nothing but writing complete generations until it is killed.
            for (int g = last + 1;; ++g) {
                WriteGeneration(g);
                if (background)
                    Preferences::SaveInBackground();
                else
                    Preferences::Save();
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (fs::exists(folder / "prefs.dat.tmp")) ++killedMidSave;

        Preferences::Load();
        const int g = ConsistentGeneration();
        ASSERT_GE(g, last) << "round " << round << ": an older content came back";
        roundsWithoutProgress = g > last ? 0 : roundsWithoutProgress + 1;
        last = g;
    }
    EXPECT_FALSE(fs::exists(folder / "prefs.dat.corrupt"));
    // The rounds must really have interrupted saves and let some complete, or they proved nothing.
    EXPECT_GT(killedMidSave, 0);
    EXPECT_GT(last, 0);
    test.RecordProperty("killed_mid_save", killedMidSave);
    test.RecordProperty("last_generation", last);
    test.RecordProperty("max_delay_us", maxDelayUs);
}

TEST_F(PreferencesTest, FlushSurvivesSigkillAtAnyInstant) { KillWhileSaving(m_folder, false, *this); }

TEST_F(PreferencesTest, BackgroundFlushSurvivesSigkillAtAnyInstant) {
#if defined(__SANITIZE_THREAD__)
    // The child starts its own writer thread, which ThreadSanitizer refuses in a forked child of a
    // threaded process; the writer's locking is checked there by the other background-save test.
    GTEST_SKIP() << "ThreadSanitizer cannot start a thread in a forked child of a threaded process";
#endif
    KillWhileSaving(m_folder, true, *this);
}

}  // namespace
