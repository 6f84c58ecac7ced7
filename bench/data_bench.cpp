// The cost of the data the client keeps for the backend:
//  - analytics: one event into the backend provider's batch (LogEvent), and a full batch of 30 handed to
//    the backend client's upload queue (the hand-off includes writing the cache file with the queued
//    upload, fsync included, since such an upload must survive a crash);
//  - the cache file: writing and reading 500 product records (framing, gzip, fsync and rename included).
//
//   build/bench/data_bench        (the data folder is a temporary folder under $TMPDIR)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "analytics/NimboProvider.h"
#include "core/Umbrella.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "server/EconomyRecords.h"
#include "server/Server.h"
#include "server/ServerObjectFactory.h"
#include "tests/engine/TempFolder.h"

using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

namespace {

struct Setup {
    Setup() {
        Engine::Application::SetPersistentDataPath(folder.Path().string());
        Engine::Preferences::ResetForTests(folder.Path().string());
        Engine::Preferences::SetString("authPlayerId", "bench_player");
        Engine::Preferences::SetString("authGameEditionVersion", Engine::Application::Version());
        app = std::make_unique<Engine::App>();
        server = std::make_unique<ZDServer::Server::Server>();
        server->Initialise(nullptr);
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(server.get(), nullptr);
    }
    BonkTest::TempFolder folder{"bonk-data-bench"};
    std::unique_ptr<Engine::App> app;
    std::unique_ptr<ZDServer::Server::Server> server;
};

Setup& S() {
    static Setup setup;
    return setup;
}

ZDCore::Utils::JsonTable GameOverParameters() {
    return JsonTable{{"game_number", 12},         {"height_level", 3},        {"power_level", 4},
                     {"offline_level", 1},        {"object_id", "crate"},     {"damage", 15.5f},
                     {"object_health", int64_t{25}}, {"currency_earned", 15.5f}, {"currency_balance", int64_t{340}},
                     {"reward_used", false},      {"shape_id", "stuntman"}};
}

void BM_AnalyticsEventIntoBatch(benchmark::State& state) {
    S();
    const auto parameters = GameOverParameters();
    for (auto _ : state) {
        state.PauseTiming();
        auto provider = std::make_unique<ZDAnalytics::Analytics::NimboProvider>();
        provider->SetUserId("bench_player");
        state.ResumeTiming();
        // 29 records: the batch stays just below its flush, so only making and keeping records is timed.
        for (int i = 0; i < 29; ++i) provider->LogEvent("bonkaroo_game_over_stats", parameters);
        state.PauseTiming();
        provider.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_event"] =
        benchmark::Counter(29, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyticsEventIntoBatch)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsBatchHandOff(benchmark::State& state) {
    S();
    ZDAnalytics::Analytics::NimboProvider provider;
    provider.SetUserId("bench_player");
    const auto parameters = GameOverParameters();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 29; ++i) provider.LogEvent("bonkaroo_game_over_stats", parameters);
        state.ResumeTiming();
        provider.LogEvent("bonkaroo_game_over_stats", parameters);  // the 30th: the batch goes to the queue
        state.PauseTiming();
        S().server->GetRequestQueue().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnalyticsBatchHandOff)->Unit(benchmark::kMicrosecond);

void Fill500Products() {
    auto& cache = S().server->GetServerCache();
    cache.ClearAll();
    for (int i = 0; i < 500; ++i) {
        const std::string id = "product_" + std::to_string(i);
        JsonTable table{{"object_id", id},         {"object_type", "product"}, {"updated_on", int64_t{1700000000000}},
                        {"client_id", "item" + std::to_string(i)}, {"name", "Product number " + std::to_string(i)},
                        {"order", i},              {"active", true}};
        table.Set("costs", JsonValue(ZDCore::Utils::JsonList{JsonValue(JsonTable{{"value", 100 + i}, {"related_code", "coin"}})}));
        auto record = ZDServer::Requests::ServerObjectFactory::CreateInstance("product");
        record->ParseResponse(table, true);
        record->SetWriteToDisk(true);
        cache.SetObject(id, record);
    }
}

void BM_CacheWrite500(benchmark::State& state) {
    Fill500Products();
    for (auto _ : state)
        if (!S().server->GetServerCache().WriteOutSerializeCache(false)) state.SkipWithError("the write failed");
}
BENCHMARK(BM_CacheWrite500)->Unit(benchmark::kMicrosecond);

void BM_CacheRead500(benchmark::State& state) {
    Fill500Products();
    S().server->GetServerCache().WriteOutSerializeCache(false);
    for (auto _ : state) {
        ZDServer::Server::ServerCache fresh;
        fresh.LoadCache();
        if (fresh.CachedObjects().size() != 500) state.SkipWithError("not every record came back");
        benchmark::DoNotOptimize(fresh);
    }
}
BENCHMARK(BM_CacheRead500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
