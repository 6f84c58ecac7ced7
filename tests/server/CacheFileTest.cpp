// The cache files: every kit record type through the file and back as its own type, the two generations
// and their fallbacks, the length-header cap, saved requests after a restart, renewal on a version change,
// shipped differences, the JSON cache, and the write under SIGKILL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "engine/Application.h"
#include "server/CacheSerializer.h"
#include "server/EconomyRecords.h"
#include "server/GDPRServer.h"
#include "server/ServerAnalytics.h"
#include "tests/server/ServerFixture.h"

using namespace ZDServer::Server;
using ZDServer::Requests::ServerObjectFactory;
namespace fs = std::filesystem;

namespace {

// Checks how the backend client's cache gets through a restart: records go into one client, are
// written out, and are read by a new client over the same folder and preferences. Put builds a
// record from JSON and marks it for the file, Restart swaps the client, and the tests compare what
// comes back. They share the cache file names and the stored version, which decides whether an old
// cache is kept whole or cut down. The last test forks a writer and kills it at random moments, to
// see that a reader still finds a whole generation.
JsonTable Table(std::string_view json) {
    bool ok = false;
    JsonValue v = JSON::JsonDecode(json, ok);
    EXPECT_TRUE(ok) << json;
    return v.IsTable() ? v.AsTable() : JsonTable{};
}

// Comparing encoded text covers nested parts too, and a mismatch prints as readable JSON.
std::string Text(const JsonTable& table) { return *JSON::JsonEncode(JsonValue(table)); }

// One record of each kit type, with nested parts where the type has them.
const std::vector<std::pair<std::string, std::string>>& KitRecords() {
    // The type name also makes the record's id, so "bank" is stored as "id_bank", and a type may
    // therefore appear only once in this list.
    static const std::vector<std::pair<std::string, std::string>> records = {
        {"player", R"({"country": "GB", "acquisition": [{"source": "ad"}], "record_analytics": true})"},
        {"game", R"({"links": {"appstoreAndroidURL": "market://x"}})"},
        {"product", R"({"client_id": "p", "costs": [{"value": 5, "related_code": "coin"}], "side_effects": [{"quantity": 2}], "extra_data": {"cost_star_count": 3}, "descriptions": {"banner_text_1": "b"}})"},
        {"bank", R"({"balances": {"coin": 12, "gem": 3}})"},
        {"currency", R"({"code": "coin", "purchase_rules": [{"product_code": "p", "multiplier": 2}]})"},
        {"product_category", R"({"name": "n", "code": "c"})"},
        {"inventory_item", R"({"code": "hat", "max_quantity": 4, "purchase_rules": [{"quantity": 1}]})"},
        {"base_inventory", R"({"balances": {"hat": 1}, "player_id": "p1"})"},
        {"inventory_group", R"({"name": "g", "image_url": "u"})"},
        {"inventory_item_category", R"({"name": "n", "code": "c"})"},
        {"purchase_rule", R"({"product_code": "x", "quantity": 7})"},
        {"item_rarity", R"({"code": "r", "weight": 0.5, "payback": 9})"},
        {"mutation_history_data", R"({"current_mutation_index": 41})"},
        {"cross_promotion_ad", R"({"location_id": "l", "timer_ms": 5000000000, "loop_count": -1})"},
        {"cross_promotion_location", R"({"name": "Boot", "mute": true, "custom_settings": {"adsBetween": 2}})"},
        {"gdpr_consent_record", R"({"consents": [{"consent_id": "v1", "status": "consented", "device_time": 123}]})"},
    };
    return records;
}

class CacheFileTest : public BonkTest::ServerFixture {
protected:
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // Stores a record of `type` under `id` made from `json`, marked for the cache file.
    static void Put(Server& s, const std::string& id, const std::string& type, const std::string& json,
                    int64_t updatedOn = 10) {
        // The three fields below are set after decoding, so the arguments win over anything the
        // JSON says about id, type or time.
        JsonTable table = Table(json);
        table.Set("object_id", id);
        table.Set("object_type", type);
        table.Set("updated_on", updatedOn);
        RecordPtr record = ServerObjectFactory::CreateInstance(type);
        // A failed ASSERT leaves only this helper, not the calling test, which carries on without
        // the record.
        ASSERT_TRUE(record) << type << " is not registered";
        record->ParseResponse(table, true);
        record->SetWriteToDisk(true);
        s.GetServerCache().SetObject(id, record);
    }
    // A new process's backend client, on the same folder.
    Server& Restart() {
        // The old client goes first, then the preferences are read again, so the new client sees
        // what was saved and not what was merely in memory. References from an earlier MakeServer
        // or Restart must not be used after this.
        server.reset();
        ReloadPreferences();
        return MakeServer();
    }
};

TEST_F(CacheFileTest, EveryKitRecordTypeComesBackAsItselfWithEveryField) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    std::map<std::string, std::string> before;
    for (const auto& [type, json] : KitRecords()) {
        Put(s, "id_" + type, type, json);
        // Taken from the parsed record and not from the JSON above, so values that a type fills in
        // by itself are on both sides of the later comparison.
        before["id_" + type] = Text(s.GetObjectFromCache("id_" + type)->GenerateHashTable());
    }
    s.WriteOutCache(false);
    ASSERT_TRUE(fs::exists(Path("nimbo_cache.dat.gz1")));

    Server& again = Restart();
    for (const auto& [type, json] : KitRecords()) {
        RecordPtr record = again.GetObjectFromCache("id_" + type);
        ASSERT_TRUE(record) << type;
        // Dereferencing inside typeid gives the object's real class, so a record restored as some
        // general base type fails here even if its fields match. An unregistered class becomes ""
        // and fails too.
        EXPECT_EQ(ServerObjectFactory::GetObjectType(typeid(*record)).value_or(""), type);
        EXPECT_EQ(Text(record->GenerateHashTable()), before["id_" + type]) << type;
    }
    auto bank = again.GetObjectFromCache<Bank>("id_bank");
    ASSERT_TRUE(bank && bank->balances);
    EXPECT_EQ(bank->balances->at("coin"), 12);
}

TEST_F(CacheFileTest, GenerationsAndTheirFallbacks) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    // Two writes make two generations: index 1 is written first and ends up in .gz2, index 2 is in
    // .gz1. The indexes tell the checks below which file was read.
    Put(s, "m", "mutation_history_data", R"({"current_mutation_index": 1})", 10);
    s.WriteOutCache(false);
    Put(s, "m", "mutation_history_data", R"({"current_mutation_index": 2})", 20);
    s.WriteOutCache(false);
    auto index = [](Server& server) {
        auto m = server.GetObjectFromCache<MutationHistoryData>("m");
        // -1 stands for "no record", a value that neither generation stores.
        return m ? m->currentMutationIndex : -1;
    };
    EXPECT_EQ(index(Restart()), 2) << "the newer generation is .gz1";

    // "FILE_TO_LOAD" picks .gz2 once, and is reset.
    Engine::Preferences::SetInt(ServerCache::FILE_TO_LOAD, 2);
    Engine::Preferences::Save();
    EXPECT_EQ(index(Restart()), 1);
    // With the choice reset, the restarts below begin with .gz1 again.
    EXPECT_EQ(Engine::Preferences::GetInt(ServerCache::FILE_TO_LOAD, 0), -1);

    // A cut-off .gz1 falls back to .gz2; a .gz1 whose header announces 4 GiB is refused, not allocated.
    const std::string gz1 = Path("nimbo_cache.dat.gz1");
    const std::string whole = *ZDCore::Utils::DurableFile::Read(gz1);
    // The first variant keeps its header but ends halfway through the data. The second swaps the
    // four header bytes for 0xff, which is 4294967295 in either byte order, and keeps the rest, so
    // only the announced length can be the reason to refuse it.
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), std::string("\xff\xff\xff\xff", 4) + whole.substr(4)}) {
        // The temporary stream closes at the end of the statement, so the damaged bytes are in the
        // file before Restart reads it.
        std::ofstream(gz1, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(index(Restart()), 1);
    }
    // Asked directly as well, because in the loop above the fallback hides which step turned the
    // file down.
    EXPECT_FALSE(CacheSerializer::Unframe(std::string("\xff\xff\xff\xff", 4) + whole.substr(4)));
    // Both generations damaged: the local files go and the start carries on with what the app ships.
    std::ofstream(Path("nimbo_cache.dat.gz2"), std::ios::binary | std::ios::trunc) << "junk";
    // .gz1 still holds the damaged bytes from the loop's last round, so neither generation can be
    // read now.
    EXPECT_EQ(index(Restart()), -1);
    EXPECT_FALSE(fs::exists(gz1));
}

TEST_F(CacheFileTest, RequestsMarkedToRetryFromDiskAreSentOnceAfterARestartInQueueOrder) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    // Twelve uploads, so that "saved_request_10" must come after "saved_request_9".
    for (int i = 0; i < 12; ++i) {
        // Each upload has its own event type and its own time, 100 to 111, so no two of them look
        // like the same request to the queue.
        JsonList events{JsonValue(JsonTable{{"event_type", "e" + std::to_string(i)}, {"device_time_ms", int64_t{100 + i}}})};
        ZDServer::Requests::Request request =
            ZDServer::Requests::ServerAnalytics::MakeRequest(ZDServer::Requests::AnalyticsOptions(events, false));
        s.QueueRequest(request, "", {}, {}, {}, 0, -1.f);
    }
    // Killed here: nothing was sent, nothing else was written.
    EXPECT_TRUE(transport->Started().empty());
    // The test asks for neither a cache write nor a pause, so the requests must have been saved
    // without either.
    Server& again = Restart();
    Tick();
    ASSERT_EQ(transport->Started().size(), 12u);
    // The events are JSON text inside the JSON body, hence the escaped quotes in the pattern. The
    // closing quote matters: without it "e1" would also match "e10" and "e11".
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(transport->Started()[i]->Spec().body.find("\\\"e" + std::to_string(i) + "\\\""), std::string::npos)
            << i << ": " << transport->Started()[i]->Spec().body.substr(0, 600);
    for (int i = 0; i < 12; ++i) transport->RespondNext(200, Envelope(201));
    ASSERT_TRUE(Settle([&] { return transport->Pending().empty(); }));
    // Nothing pending at the transport only means that the answers were given. Callbacks run in a
    // later drain, and the client must have dealt with them before the restart.
    Idle();
    // Answered: a further restart sends nothing again.
    Restart();
    Tick();
    Tick();
    // The transport is kept across restarts and its list goes on growing, so 12 means that nothing
    // was sent a second time.
    EXPECT_EQ(transport->Started().size(), 12u);
    (void)again;
}

TEST_F(CacheFileTest, SavedRequestsAreRestoredInTheOrderOfTheirNumberNotOfTheirKeyText) {
    StoreRegisteredPlayer();
    // The stored version has to match the running one, or the start would take the hand-made file
    // for an old cache and keep only bank and inventory records.
    Engine::Preferences::SetString("authGameEditionVersion", Engine::Application::Version());
    Engine::Preferences::Save();
    CacheSerializer record;
    // The numbers tell three orders apart: the file has 10, 2, 1, 0, sorting by key text would
    // give 0, 1, 10, 2, and sorting by number gives 0, 1, 2, 10.
    for (int n : {10, 2, 1, 0}) {
        ZDServer::Requests::Request request = ZDServer::Requests::Request::Make("POST", "analytics_events", JsonTable{{"n", n}});
        record.localCache.emplace_back("saved_request_" + std::to_string(n), request);
    }
    std::string error;
    // The file is framed and written by hand, so the order of its entries is the test's choice and
    // not the client's.
    ASSERT_TRUE(ZDCore::Utils::DurableFile::Replace(Path("nimbo_cache.dat.gz1"), *CacheSerializer::Frame(record.Serialize()), error));
    Server& s = MakeServer();
    std::vector<int> order;
    // Read before any tick, while the restored requests are all still in the queue.
    for (const auto& [key, item] : s.GetRequestQueue()) order.push_back(item->request.requestData.args->GetInt32("n"));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 10}));
}

TEST_F(CacheFileTest, AVersionChangeKeepsOnlyBankAndInventoryOfTheOldCache) {
    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Put(s, "b", "bank", R"({"balances": {"coin": 77}})");
    Put(s, "i", "base_inventory", R"({"balances": {"hat": 2}})");
    Put(s, "p", "product", R"({"client_id": "old"})");
    s.WriteOutCache(false);
    // The next start compares this stored version with its own, so "0.9" makes the files look like
    // another build's. It has to be saved, because Restart reads the preferences again.
    Engine::Preferences::SetString("authGameEditionVersion", "0.9");
    Engine::Preferences::Save();

    Server& updated = Restart();
    EXPECT_TRUE(updated.IsNewVersion());
    EXPECT_FALSE(updated.GetObjectFromCache("p"));
    ASSERT_TRUE(updated.GetObjectFromCache<Bank>("b"));
    EXPECT_EQ(updated.GetObjectFromCache<Bank>("b")->balances->at("coin"), 77);
    EXPECT_EQ(updated.GetObjectFromCache<Inventory>("i")->balances->at("hat"), 2);
    // The renewed cache is on disk: the next start (same version) reads it.
    EXPECT_EQ(Restart().GetObjectFromCache<Bank>("b")->balances->at("coin"), 77);
}

TEST_F(CacheFileTest, FrozenUpdateAppliesTheNewerShippedDifferencesInFileOrder) {
    const std::string assets = m_dir + "/assets";
    fs::create_directories(assets + "/Configs/Diffs");
    // The cache below is stored as version 1.0, so 0.9 is too old to apply, while 1.1 and 1.2 are
    // applied in turn. Index "m" goes from 1 to 11 to 12; a 9 would mean that the old file was
    // used, an 11 that the order was wrong. The line that is no version must not end the reading.
    std::ofstream(assets + "/Configs/Diffs/DiffVersions") << "0.9\n1.1\nnot a version\n1.2\n";
    std::ofstream(assets + "/Configs/Diffs/0.9") << R"({"cached_objects": {"m": {"object_type": "mutation_history_data", "current_mutation_index": 9}}})";
    std::ofstream(assets + "/Configs/Diffs/1.1") << R"({"cached_objects": {"m": {"object_type": "mutation_history_data", "current_mutation_index": 11}, "c": {"object_type": "product_category", "name": "new"}}})";
    // Here "m" names no object_type, so the change relies on the record that is already cached.
    // The entry with an empty id must not spoil the rest.
    std::ofstream(assets + "/Configs/Diffs/1.2") << R"({"cached_objects": {"m": {"current_mutation_index": 12}, "": {"object_type": "bank"}}})";
    const std::string oldAssets = Engine::Application::AssetsPath();
    Engine::Application::SetAssetsPath(assets);

    StoreRegisteredPlayer();
    Server& s = MakeServer();
    Put(s, "m", "mutation_history_data", R"({"current_mutation_index": 1})");
    Put(s, "p", "product", R"({"client_id": "kept"})");
    s.WriteOutCache(false);
    Engine::Preferences::SetString("authGameEditionVersion", "1.0");
    // The freeze flag is what selects this path. Without it a version change drops products, as
    // the test before this one shows, and "p" would be lost.
    Engine::Preferences::SetInt("freezeRequests", 1);
    Engine::Preferences::Save();

    Server& updated = Restart();
    // The assets path is shared by the whole process, so it goes back as soon as the start has
    // read the differences.
    Engine::Application::SetAssetsPath(oldAssets);
    EXPECT_EQ(updated.GetObjectFromCache<MutationHistoryData>("m")->currentMutationIndex, 12);
    EXPECT_EQ(updated.GetObjectFromCache<ProductCategory>("c")->name, "new");
    EXPECT_EQ(updated.GetObjectFromCache<Product>("p")->clientID, "kept") << "the frozen path keeps local files";
}

TEST_F(CacheFileTest, FirstStartReadsTheJsonCacheAndTheFirstPauseWritesTheBinaryOne) {
    // "b" is a known type, while "x" names one that the factory does not know and is to be skipped
    // without losing the others. The stored answer "k" refers to "b" by id alone.
    std::ofstream(Path("nimbo_cache.txt")) << R"({
      "cached_objects": {"b": {"object_type": "bank", "object_id": "b", "balances": {"coin": 5}}, "x": {"object_type": "nope"}},
      "cached_requests": {"k": {"creation_time": 42, "creation_key": "ck", "order": ["b"], "hit_ids": ["b"], "helper_object_ids": []}}})";
    const std::string oldAssets = Engine::Application::AssetsPath();
    Engine::Application::SetAssetsPath(m_dir + "/no-assets");  // no shipped binary cache
    StoreRegisteredPlayer();
    Engine::Preferences::SetString("authGameEditionVersion", Engine::Application::Version());
    Engine::Preferences::Save();
    Server& s = MakeServer();
    Engine::Application::SetAssetsPath(oldAssets);
    EXPECT_EQ(s.GetObjectFromCache<Bank>("b")->balances->at("coin"), 5);
    EXPECT_FALSE(s.GetObjectFromCache("x"));
    ResponsePtr answer = s.GetServerCache().GetRequest("k");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetCreationTime(), 42);
    // The answer in the file lists only ids, so this balance must come from the cached object "b".
    EXPECT_EQ(answer->GetHit<Bank>("b")->balances->at("coin"), 5);
    s.OnApplicationPause(true);
    EXPECT_TRUE(fs::exists(Path("nimbo_cache.dat.gz1")));
    ResponsePtr again = Restart().GetServerCache().GetRequest("k");
    ASSERT_TRUE(again) << "the stored answer did not survive the binary cache";
    EXPECT_EQ(again->GetCreationKey(), "ck");
}

// A child writes complete generations (every record carries the generation number) until it is killed;
// after each kill a fresh store must read one whole generation, never an older one than before.
TEST_F(CacheFileTest, AKillDuringTheWriteAlwaysLeavesAWholeGeneration) {
    // One write covers many records, so a mix of two generations would show up as differing
    // indexes.
    constexpr int RECORDS = 40;
    StoreRegisteredPlayer();
    Engine::Preferences::SetString("authGameEditionVersion", Engine::Application::Version());
    Engine::Preferences::Save();
    MakeServer();
    // updated_on is g + 1, so it starts at 1 and each generation is newer than the one before.
    auto writeGeneration = [&](int g) {
        for (int i = 0; i < RECORDS; ++i)
            Put(*server, "m" + std::to_string(i), "mutation_history_data",
                R"({"current_mutation_index": )" + std::to_string(g) + "}", g + 1);
        server->WriteOutCache(false);
    };
    // Kill instants span a few generations' writes, however fast this build writes (a sanitizer build is
    // many times slower; with a fixed span its child might never finish one).
    const auto started = std::chrono::steady_clock::now();
    // Done in the parent before any fork: it times one write, and it leaves a readable generation
    // even if the first child is killed before it writes anything.
    writeGeneration(0);
    const int writeUs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    // A write of 3000 µs gives a span of 12000 µs; one of 500 µs falls under the floor and gives
    // 4000 µs.
    const int spanUs = std::max(4000, 4 * writeUs);
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on the machine's speed.
    std::mt19937 rng(7);
    int last = 0, killedMidWrite = 0;
    for (int round = 0; round < 200; ++round) {
        const int delayUs = std::uniform_int_distribution<int>(0, spanUs)(rng);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child works on its own copy of the client and of last, numbers its generations
            // from there, and has no way out but the kill.
            for (int g = last + 1;; ++g) writeGeneration(g);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child has been waited for, it can no longer touch the files while they are
        // being read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A left-over .tmp file shows that a kill came after a write had begun and before its file
        // was moved into place.
        if (fs::exists(Path("nimbo_cache.dat.gz1.tmp"))) ++killedMidWrite;

        // A separate store reads the files alone; the parent's own client still has generation 0
        // in memory and would prove nothing.
        ServerCache fresh;
        fresh.LoadCache();
        auto first = fresh.GetRecord<MutationHistoryData>("m0");
        ASSERT_TRUE(first) << "round " << round << ": no generation could be read";
        const int g = first->currentMutationIndex;
        for (int i = 1; i < RECORDS; ++i) {
            auto m = fresh.GetRecord<MutationHistoryData>("m" + std::to_string(i));
            ASSERT_TRUE(m && m->currentMutationIndex == g) << "round " << round << ": record " << i << " is not of generation " << g;
        }
        // One step back is accepted: with last at 7, reading 6 passes and reading 5 fails.
        ASSERT_GE(g, last - 1) << "round " << round << ": more than one generation lost";
        // last never falls, even after a step back, so the next child numbers its generations
        // above each one read so far.
        last = std::max(last, g);
    }
    EXPECT_GT(killedMidWrite, 0) << "no kill hit a write: the test proved nothing";
    EXPECT_GT(last, 0);
}

}  // namespace
