// The save store: typed values and sub-keys, the stored envelope (decoded by hand), restarts in a second
// process, legacy entries, damaged entries, registration errors.
#include "core/SaveDataManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Compression.h"
#include "core/Json.h"
#include "core/JsonSerializer.h"
#include "core/SystemBuckets.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "tests/core/KitFixture.h"

using Engine::Preferences;
using ZDCore::BucketBase;
using ZDCore::KeyBucketDict;
using ZDCore::SaveDataManager;
using ZDCore::Utils::JsonSerializer;
using ZDCore::Utils::JsonValue;

namespace {

/// A project bucket with a configurable storage key and value keys.
class TestBucket final : public BucketBase {
public:
    TestBucket(std::string storageKey, std::vector<std::string> keys)
        : m_storageKey(std::move(storageKey)), m_keys(std::move(keys)) {}
    // Registers this bucket as the owner of each of its keys. Keys share one dictionary across all
    // buckets, so a name already taken by another bucket makes the store's Initialise fail.
    void AddKeys(KeyBucketDict& d) override {
        for (const auto& k : m_keys) d.Add(k, this);
    }
    std::string GetBucketKey() const override { return m_storageKey; }

private:
    std::string m_storageKey;
    std::vector<std::string> m_keys;
};

/// The project hook: appends whatever buckets the test asks for.
class TestDelegate final : public SaveDataManager::IDelegate {
public:
    // May stay empty, in which case the project adds no buckets and the store has only the system
    // ones.
    std::function<void(std::vector<std::unique_ptr<BucketBase>>&)> make;
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& out) override {
        if (make) make(out);
    }
};

// The keys of the project bucket, one or more for each kind of value. The child process builds its
// bucket from the same list, so both sides register the same names.
const std::vector<std::string> PROJECT_KEYS = {"p_int", "p_bool", "p_float", "p_long", "p_string", "p_list",
                                               "p_dict", "p_strings"};

// Builds a store with the project bucket over whatever Preferences holds at that moment. Calling
// it again after ReloadPreferences therefore acts as a restart. The check is an EXPECT because a
// fatal assertion cannot be used in a function that returns a value.
std::unique_ptr<SaveDataManager> MakeStore(TestDelegate& del) {
    del.make = [](auto& out) { out.push_back(std::make_unique<TestBucket>("BUCKET_PROJECT", PROJECT_KEYS)); };
    auto store = std::make_unique<SaveDataManager>();
    EXPECT_TRUE(store->Initialise(&del));
    return store;
}

/// Runs a shell pipeline over `input` and answers its standard output (tests only; fixed commands).
std::string Pipe(const std::string& command, const std::string& input, const std::string& folder) {
    // The input goes through a file because popen opens its pipe in one direction only, and that
    // one is used for the output.
    std::string in = folder + "/pipe-in.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command reads the file.
    std::ofstream(in, std::ios::binary) << input;
    // The brackets make the redirection feed the first command of the pipeline. Without them it
    // would apply to the last one, here gunzip.
    std::string full = "(" + command + ") < '" + in + "'";
    std::string out;
    // If the command cannot be started the answer is an empty string, and the caller's comparison
    // fails on it.
    if (FILE* p = ::popen(full.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class SaveDataManagerTest : public BonkTest::KitFixture {
protected:
    TestDelegate m_delegate;
};

TEST_F(SaveDataManagerTest, BucketsAndKeysAreRegisteredInOrderIncludingTheProjects) {
    auto store = MakeStore(m_delegate);
    std::vector<std::string> order;
    // Nine system buckets come first and the project's own bucket last, in the order they were
    // created.
    for (const auto& b : store->GetBuckets()) order.push_back(b->GetBucketKey());
    EXPECT_EQ(order, (std::vector<std::string>{"BUCKET_DEVICE", "BUCKET_USE_STATS", "BUCKET_ADS", "GDPR",
                                               "BUCKET_CROSS_PROMOTION", "Audio", "BUCKET_RATING",
                                               "BUCKET_HAPTIC_MANAGER", "BUCKET_CLIENT_AB", "BUCKET_PROJECT"}));
    struct Case {
        const char* key;
        const char* bucket;
    };
    // Every one of the ten buckets is asked for at least one key, so a bucket that failed to
    // register its keys would be found here.
    for (const Case& c : {Case{"vendor_id", "BUCKET_DEVICE"}, Case{"original_install_version", "BUCKET_USE_STATS"},
                          Case{"interstitials_watched", "BUCKET_USE_STATS"}, Case{"ads_watched", "BUCKET_ADS"},
                          Case{"time_agreed_", "GDPR"}, Case{"CrossPromotionLocDay", "BUCKET_CROSS_PROMOTION"},
                          Case{"SFX_ENABLED", "Audio"}, Case{"RATING_SHOWN", "BUCKET_RATING"},
                          Case{"haptic_enabled", "BUCKET_HAPTIC_MANAGER"}, Case{"AB_TEST_GROUP", "BUCKET_CLIENT_AB"},
                          Case{"p_dict", "BUCKET_PROJECT"}}) {
        BucketBase* b = store->GetBucketForKey(c.key);
        ASSERT_NE(b, nullptr) << c.key;
        EXPECT_EQ(b->GetBucketKey(), c.bucket) << c.key;
    }
    EXPECT_EQ(store->GetBucketForKey("agreed_x"), nullptr);  // owners are found by the bare key only
}

TEST_F(SaveDataManagerTest, FreshInstallAnswersDefaultsAndTheFirstSaveWritesOnlyTouchedBuckets) {
    auto store = MakeStore(m_delegate);
    // The fallbacks differ from zero, false or empty text, so a getter that ignored its default
    // would be noticed.
    EXPECT_EQ(store->GetInt("ads_watched", "", 42), 42);
    EXPECT_TRUE(store->GetBool("MUSIC_ENABLED", "", true));
    EXPECT_FLOAT_EQ(store->GetFloat("p_float", "", 1.5f), 1.5f);
    EXPECT_EQ(store->GetLong("stats_install_time", "", -7), -7);
    EXPECT_EQ(store->GetString("vendor_id", "", "none"), "none");
    EXPECT_TRUE(store->GetList<int>("p_list", "").empty());
    EXPECT_EQ(store->GetInt("never_registered", "", 9), 9);  // unregistered read: default, silently

    // One change marks one bucket, and Save writes marked buckets only; the reads above must not
    // have marked any.
    store->SetInt("ads_watched", "", 1);
    store->Save();
    EXPECT_TRUE(Preferences::HasKey("BUCKET_ADS"));
    for (const char* untouched : {"BUCKET_DEVICE", "BUCKET_USE_STATS", "GDPR", "Audio", "BUCKET_PROJECT"})
        EXPECT_FALSE(Preferences::HasKey(untouched)) << untouched;
}

TEST_F(SaveDataManagerTest, SubKeysAreAppendedToTheValueKey) {
    auto store = MakeStore(m_delegate);
    // The sub-key is joined on without a separator: "ads_watched" and "7" are stored as
    // "ads_watched7", which leaves the bare key unset.
    store->SetInt("ads_watched", "7", 3);
    EXPECT_EQ(store->GetInt("ads_watched", "7", 0), 3);
    EXPECT_EQ(store->GetInt("ads_watched", "", -1), -1);
    const BucketBase* ads = store->GetBucket("BUCKET_ADS");
    ASSERT_NE(ads->GetValue("ads_watched7"), nullptr);
    EXPECT_EQ(*ads->GetValue("ads_watched7"), JsonValue(3));
    // One entry in total, so reading the absent bare key did not create it.
    EXPECT_EQ(ads->GetData().size(), 1u);
}

TEST_F(SaveDataManagerTest, ValuesOfEveryKindSurviveARestartInASecondProcess) {
    const int64_t big = 9007199254740993;  // needs 54 bits: a double would round it
    {
        auto store = MakeStore(m_delegate);
        store->SetInt("p_int", "", -123456);
        store->SetInt("p_int", "HEIGHT", 4);
        store->SetBool("p_bool", "", true);
        store->SetFloat("p_float", "", 0.1f);
        store->SetFloat("p_float", "whole", 2.0f);
        store->SetLong("p_long", "", big);
        // The lowest 64-bit value has no positive counterpart, so code that read the digits first
        // and then negated them would overflow.
        store->SetLong("p_long", "neg", INT64_MIN);
        // Covers the characters that JSON text must escape, along with two-byte and four-byte
        // UTF-8.
        store->SetString("p_string", "", "h\xC3\xA9llo \"quoted\" \\ \xF0\x9F\x98\x80\n");
        store->SetList<int>("p_list", "", {1, 2, 3, 2147483647, -5});
        store->SetList<std::string>("p_strings", "", {"a", "", "\xE2\x82\xAC"});
        store->SetDictionary("p_dict", "", std::map<std::string, int64_t>{{"x", big}, {"y", -1}});
        // JSON object names are text, so a map with integer keys checks that 3 and 10 come back as
        // numbers.
        store->SetDictionary("p_dict", "ints", std::map<int, float>{{3, 0.5f}, {10, 2.f}});
        store->Save();
    }
    // The child builds its own store, so these values can only come from what Save flushed. It
    // answers with a single bool, which the parent checks.
    bool ok = RunInChildProcess([&] {
        SaveDataManager store;
        TestDelegate del;
        del.make = [](auto& out) { out.push_back(std::make_unique<TestBucket>("BUCKET_PROJECT", PROJECT_KEYS)); };
        if (!store.Initialise(&del)) return false;
        // Reads the raw value under the joined key to see its stored kind, which GetFloat would
        // hide by converting it.
        const JsonValue* whole = store.GetBucket("BUCKET_PROJECT")->GetValue("p_floatwhole");
        return store.GetInt("p_int", "", 0) == -123456 && store.GetInt("p_int", "HEIGHT", 0) == 4 &&
               store.GetBool("p_bool", "", false) && store.GetFloat("p_float", "", 0.f) == 0.1f &&
               whole != nullptr && whole->IsInt32() &&  // 2.0 is written "2" and comes back an integer
               store.GetFloat("p_float", "whole", 0.f) == 2.0f && store.GetLong("p_long", "", 0) == big &&
               store.GetLong("p_long", "neg", 0) == INT64_MIN &&
               store.GetString("p_string", "", "") == "h\xC3\xA9llo \"quoted\" \\ \xF0\x9F\x98\x80\n" &&
               store.GetList<int>("p_list", "") == std::vector<int>{1, 2, 3, 2147483647, -5} &&
               store.GetList<std::string>("p_strings", "") == std::vector<std::string>{"a", "", "\xE2\x82\xAC"} &&
               (store.GetDictionary<std::string, int64_t>("p_dict", "") ==
                std::map<std::string, int64_t>{{"x", big}, {"y", -1}}) &&
               (store.GetDictionary<int, float>("p_dict", "ints") == std::map<int, float>{{3, 0.5f}, {10, 2.f}});
    });
    EXPECT_TRUE(ok) << "the second process did not read back every value";
}

TEST_F(SaveDataManagerTest, StoredEntryDecodesByHandToTheExpectedTable) {
    auto store = MakeStore(m_delegate);
    // Each kind has its own stored form: a bool becomes 1, a float a plain number, and a long
    // quoted text so that no digit is lost when read as a double.
    store->SetBool("agreed_", "a", true);
    store->SetFloat("agreed_", "b", 0.5f);
    store->SetString("agreed_", "c", "h\xC3\xA9llo\"");
    store->SetLong("time_agreed_", "a", 9007199254740993);
    // SaveToDisk updates the entry in Preferences without flushing it, which is enough here
    // because the entry is read back in the same process.
    store->SaveToDisk();
    std::string entry = Preferences::GetString("GDPR");

    bool ok = false;
    JsonValue envelope = JsonSerializer::JsonDecode(entry, ok);
    // Checked with a fatal assertion, because the field lookups below need a table.
    ASSERT_TRUE(ok && envelope.IsTable()) << entry;
    EXPECT_EQ(envelope.size(), 3u);
    EXPECT_EQ(envelope["version"], JsonValue("1.1.5.1182"));
    EXPECT_EQ(envelope["compressed"], JsonValue(true));
    ASSERT_TRUE(envelope["data"].IsString());
    // Base64 -> gunzip with the system's own tools, not the kit's codec.
    std::string inflated = Pipe("base64 -d | gunzip -c", envelope["data"].AsString(), m_dir);
    // The comparison is exact, so it also fixes the space after each comma, the order of the keys
    // and the escaping of non-ASCII letters.
    EXPECT_EQ(inflated, R"({"agreed_a":1, "agreed_b":0.5, "agreed_c":"h\u00e9llo\"", )"
                        R"("time_agreed_a":"9007199254740993"})");
}

TEST_F(SaveDataManagerTest, TypedGettersFollowTheStoredKind) {
    auto store = MakeStore(m_delegate);
    // One stored number is now read through getters of other kinds: the float getter converts it,
    // while the long and string getters fall back to the default.
    store->SetInt("p_int", "", 5);
    EXPECT_FALSE(store->GetBool("p_int", "", true));  // only 1 is true
    EXPECT_EQ(store->GetLong("p_int", "", 77), 77);   // a number is not a long's text
    EXPECT_FLOAT_EQ(store->GetFloat("p_int", "", 0.f), 5.f);
    EXPECT_EQ(store->GetString("p_int", "", "d"), "d");
    // Text is the right kind for a long, so the default of 77 is not used: text that cannot be
    // read gives 0. Spaces around the number and a plus sign are accepted, as the next value
    // shows.
    store->SetString("p_long", "", "not a number");
    EXPECT_EQ(store->GetLong("p_long", "", 77), 0);
    store->SetString("p_long", "", " +42 ");
    EXPECT_EQ(store->GetLong("p_long", "", 77), 42);
    store->SetString("p_list", "", "garbage");
    EXPECT_TRUE(store->GetList<int>("p_list", "").empty());
    // A dictionary is stored as text holding two parallel arrays. Three keys meet only two values,
    // so pairs are formed up to the shorter length and key 3 is dropped.
    store->SetString("p_dict", "", R"({"key": [1, 2, 3], "value": ["a", "b"]})");
    EXPECT_EQ((store->GetDictionary<int, std::string>("p_dict", "")),
              (std::map<int, std::string>{{1, "a"}, {2, "b"}}));
    // JSON has no way to write NaN. The value is refused, nothing is stored, and the read gives
    // its default of -1.
    store->SetFloat("p_float", "", std::numeric_limits<float>::quiet_NaN());  // refused
    EXPECT_FLOAT_EQ(store->GetFloat("p_float", "", -1.f), -1.f);
}

TEST_F(SaveDataManagerTest, OldUncompressedEntryLoadsAndTheNextWriteUsesTheEnvelope) {
    // A bare table with no version, flag or data around it is taken as the old form.
    Preferences::SetString("BUCKET_RATING", R"({"RATING_SHOWN": 1})");
    Preferences::Save();
    auto store = MakeStore(m_delegate);
    EXPECT_TRUE(store->GetBool("RATING_SHOWN", "", false));
    EXPECT_FALSE(store->GetBucket("BUCKET_RATING")->NeedsSaveToDisk());  // loading never marks
    // The value is the same as the loaded one, yet setting it still marks the bucket; otherwise
    // the next line would write nothing.
    store->SetInt("RATING_SHOWN", "", 1);
    store->SaveToDisk();
    JsonValue envelope = JsonSerializer::JsonDecode(Preferences::GetString("BUCKET_RATING"));
    EXPECT_EQ(envelope["compressed"], JsonValue(true));
    ReloadPreferences();  // unflushed: the old form is still what is on disk
    EXPECT_EQ(Preferences::GetString("BUCKET_RATING"), R"({"RATING_SHOWN": 1})");
}

TEST_F(SaveDataManagerTest, DeletingAnAbsentKeyKeepsEarlierChangesMarked) {
    auto store = MakeStore(m_delegate);
    store->SetInt("ads_watched", "", 2);
    // Clears the mark, so the one checked below can only come from setting 3 afterwards. Deleting
    // a key that is not there must not take that mark away.
    store->SaveToDisk();
    store->SetInt("ads_watched", "", 3);
    store->DeleteKey("ads_watched", "absent");
    EXPECT_TRUE(store->GetBucket("BUCKET_ADS")->NeedsSaveToDisk());
    store->DeleteKey("ads_watched", "");
    EXPECT_EQ(store->GetInt("ads_watched", "", -1), -1);
    // The deletion itself has to be saved as well, which the new store over the reloaded
    // preferences confirms.
    store->Save();
    ReloadPreferences();
    auto again = MakeStore(m_delegate);
    EXPECT_EQ(again->GetInt("ads_watched", "", -1), -1);
}

TEST_F(SaveDataManagerTest, LegacyEntriesServeIntFloatAndStringUntilTheBucketHoldsTheValue) {
    // These entries lie directly in Preferences under the value's own name and not inside a
    // bucket's entry.
    Preferences::SetInt("stats_boot_count", 12);
    Preferences::SetFloat("p_float", 0.25f);
    Preferences::SetString("vendor_id", "legacy-id");
    auto store = MakeStore(m_delegate);
    EXPECT_EQ(store->GetInt("stats_boot_count", "", 0), 12);
    EXPECT_EQ(store->GetInt("stats_boot_count", "sub", 0), 12);  // the bare key's entry, sub-key or not
    EXPECT_FLOAT_EQ(store->GetFloat("p_float", "", 0.f), 0.25f);
    EXPECT_EQ(store->GetString("vendor_id", "", ""), "legacy-id");
    EXPECT_EQ(store->GetLong("stats_boot_count", "", 5), 5);  // longs have no legacy fallback
    // From here the bucket holds 13 and the old entry of 12 no longer counts, although nothing has
    // removed it.
    store->SetInt("stats_boot_count", "", 13);
    EXPECT_EQ(store->GetInt("stats_boot_count", "", 0), 13);
}

TEST_F(SaveDataManagerTest, AProjectBucketReusingASystemStorageKeyIsIgnored) {
    // The clash is on the storage key, not on a value key. The whole bucket is dropped, its own
    // key included, and Initialise still succeeds with the nine system buckets.
    m_delegate.make = [](auto& out) {
        out.push_back(std::make_unique<TestBucket>("GDPR", std::vector<std::string>{"impostor_key"}));
    };
    SaveDataManager store;
    ASSERT_TRUE(store.Initialise(&m_delegate));
    EXPECT_EQ(store.GetBuckets().size(), 9u);
    EXPECT_EQ(store.GetBucketForKey("impostor_key"), nullptr);
    EXPECT_NE(store.GetBucketForKey("agreed_"), nullptr);
}

TEST_F(SaveDataManagerTest, AKeyRegisteredTwiceAbortsInitialisationNamingTheKey) {
    m_delegate.make = [](auto& out) {
        // "p_int" is new but "ads_watched" already belongs to a system bucket. Unlike a reused
        // storage key, this one clash makes the whole initialisation fail.
        out.push_back(std::make_unique<TestBucket>("BUCKET_X", std::vector<std::string>{"p_int", "ads_watched"}));
    };
    // Saved data from before the failure, used at the end to show that an unusable store does not
    // write over it.
    Preferences::SetString("BUCKET_ADS", R"({"ads_watched": 4})");
    // Logging is enabled just around the capture, because the message is read from standard error.
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    SaveDataManager store;
    EXPECT_FALSE(store.Initialise(&m_delegate));
    std::string log = ::testing::internal::GetCapturedStderr();
    Engine::Log::SetEnabled(false);
    EXPECT_NE(log.find("An element with the same key already exists in the dictionary."), std::string::npos) << log;
    EXPECT_NE(log.find("\"ads_watched\""), std::string::npos) << log;
    EXPECT_FALSE(store.IsInitialised());
    // The entry holds 4 but the read gives -1, so no data is served after a failed start, not even
    // from buckets registered before the clash.
    EXPECT_EQ(store.GetInt("ads_watched", "", -1), -1);  // unusable: defaults only
    store.SetInt("p_int", "", 1);
    store.Save();
    EXPECT_EQ(Preferences::GetString("BUCKET_ADS"), R"({"ads_watched": 4})");  // nothing overwritten
}

TEST_F(SaveDataManagerTest, WritingAnUnregisteredKeyStoresNothingAndNamesTheFix) {
    auto store = MakeStore(m_delegate);
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    // Each call is made with a key that no bucket owns. The message names the method and the key,
    // and points to AddKeys, where keys are registered.
    store->SetInt("typo_key", "", 3);
    store->SetList<int>("typo_list", "", {1});
    store->DeleteKey("typo_key", "");
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("SetInt(\"typo_key\")"), std::string::npos) << log;
    EXPECT_NE(log.find("AddKeys"), std::string::npos) << log;
    EXPECT_NE(log.find("DeleteKey(\"typo_key\")"), std::string::npos) << log;
    // No bucket may be marked, or the next save would write an entry for a change that was never
    // stored.
    for (const auto& b : store->GetBuckets()) EXPECT_FALSE(b->NeedsSaveToDisk()) << b->GetBucketKey();
}

TEST_F(SaveDataManagerTest, DamagedEntriesStartEmptyAndAreKeptAside) {
    // Correct compressed data, so that in the case with the wrong flag type the flag is the only
    // thing that can be at fault.
    const std::string goodData = ZDCore::Utils::Compression::CompressStringGZip(R"({"ads_watched": 1})");
    struct Case {
        const char* what;
        std::string text;
    };
    // The cases go inwards through the layers: the JSON text, the object, Base64, gzip and the
    // content. The last two have a missing field and a field of the wrong type.
    const std::vector<Case> cases = {
        {"not JSON", "{\"version\": \"1\", \"compr"},
        {"not an object", "[1, 2, 3]"},
        {"data not Base64", R"({"version": "1", "compressed": true, "data": "@@@not base64@@@"})"},
        {"data not gzip", R"({"version": "1", "compressed": true, "data": "aGVsbG8gd29ybGQ="})"},
        {"gzip of a non-object",
         std::string(R"({"compressed": true, "data": ")") + ZDCore::Utils::Compression::CompressStringGZip("[1]") + "\"}"},
        {"data missing", R"({"version": "1", "compressed": true})"},
        {"compressed not a bool", std::string(R"({"compressed": 1, "data": ")") + goodData + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the copy kept by the previous case; with that still there, the next damaged
        // text would go under a second name and the check would miss it.
        Preferences::DeleteAll();
        Preferences::SetString("BUCKET_ADS", c.text);
        Preferences::SetInt("stats_boot_count", 0);  // unrelated entries stay as they are
        auto store = MakeStore(m_delegate);
        const BucketBase* ads = store->GetBucket("BUCKET_ADS");
        EXPECT_TRUE(ads->LoadedDamagedEntry());
        EXPECT_TRUE(ads->GetData().empty());
        // The copy holds the damaged text unchanged, and it is already made during loading, before
        // any save.
        EXPECT_EQ(Preferences::GetString("BUCKET_ADS.corrupt"), c.text);
        EXPECT_FALSE(store->GetBucket("GDPR")->LoadedDamagedEntry());
        // Nothing was set in this store, so loading a damaged entry must itself mark the bucket.
        // An old uncompressed entry, by contrast, loads without a mark.
        store->Save();  // the damaged entry is replaced by a good (empty) one
        EXPECT_TRUE(BucketBase::BuildDecompressedData(
                        JsonSerializer::JsonDecode(Preferences::GetString("BUCKET_ADS")).AsTable())
                        .has_value());
        EXPECT_EQ(Preferences::GetString("BUCKET_ADS.corrupt"), c.text);
    }
}

TEST_F(SaveDataManagerTest, ASecondDifferentDamagedEntryDoesNotOverwriteTheFirstCopy) {
    // The usual name for the copy is already taken by different text, so the new damage goes under
    // the same name with ".2" added.
    Preferences::SetString("BUCKET_ADS.corrupt", "older damage");
    Preferences::SetString("BUCKET_ADS", "newer damage");
    auto store = MakeStore(m_delegate);
    EXPECT_EQ(Preferences::GetString("BUCKET_ADS.corrupt"), "older damage");
    EXPECT_EQ(Preferences::GetString("BUCKET_ADS.corrupt.2"), "newer damage");
}

TEST_F(SaveDataManagerTest, DeleteAllEmptiesEveryBucketAndItsEntry) {
    auto store = MakeStore(m_delegate);
    store->SetInt("ads_watched", "", 1);
    store->SetString("vendor_id", "", "v");
    store->Save();
    // Removes the stored entries at once and leaves the buckets empty but marked, so the next save
    // writes their empty state.
    store->DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("BUCKET_ADS"));
    EXPECT_EQ(store->GetInt("ads_watched", "", -1), -1);
    for (const auto& b : store->GetBuckets()) EXPECT_TRUE(b->NeedsSaveToDisk());
    store->Save();
    ReloadPreferences();
    // A store built from the reloaded preferences shows that the deletion reached the disk and not
    // only memory.
    auto again = MakeStore(m_delegate);
    EXPECT_EQ(again->GetString("vendor_id", "", "gone"), "gone");
}

TEST_F(SaveDataManagerTest, PauseAndQuitFlushToDiskResumeDoesNot) {
    auto store = MakeStore(m_delegate);
    store->SetInt("ads_watched", "", 1);
    // False means the application is resuming, which must not write anything.
    store->DoOnApplicationPause(false);
    // Drops whatever was not flushed, so the checks after it see only what is on disk. The store
    // keeps its own values, and its bucket is still marked.
    ReloadPreferences();
    EXPECT_FALSE(Preferences::HasKey("BUCKET_ADS"));
    EXPECT_TRUE(store->GetBucket("BUCKET_ADS")->NeedsSaveToDisk());

    // The value set before the resume is still waiting in the bucket, so this pause writes it
    // without another change.
    store->DoOnApplicationPause(true);
    ReloadPreferences();
    EXPECT_TRUE(Preferences::HasKey("BUCKET_ADS"));

    store->SetInt("ads_watched", "", 2);
    store->DoOnApplicationQuit();
    ReloadPreferences();
    // Reading 2 and not 1 shows that quitting flushed the later change as well.
    auto again = MakeStore(m_delegate);
    EXPECT_EQ(again->GetInt("ads_watched", "", 0), 2);
}

}  // namespace
