// Per-request cost of the backend client (queue, payload, signature, transfer, decode on a worker, records,
// callback on the main thread) for a signed GET "users"/id against a local nimbo-server, side by side with
// a plain libcurl GET of the very same URL in the same run, and the ratio of the two.
//
//   build/bench/client_bench                       (NIMBO_SERVER_BINARY overrides the server binary)
//
// The client request is flushed at once (FlushQueue) instead of waiting for the 0.5 s tick, and the main
// loop runs a frame as soon as an answer is handed over (it sleeps on the completion queue in between and
// wakes when the answer reaches the connection, waiting at most a few hundred microseconds without sleeping
// for the network thread to hand it over, so it never spins a core while the server works), so the figure
// is the client's own cost on top of the round trip. A third benchmark measures the engine's web request alone (the network-thread hand-off), and
// a fourth the client pipeline alone over the in-process transport (no network at all). Each runs five
// times; the ratio printed at the end is of the two medians. The repetitions of the four are interleaved
// in random order (unless --benchmark_enable_random_interleaving is given), so a machine whose load drifts
// during the run weighs on all of them alike instead of on whichever ran last.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/web/CurlTransport.h"
#include "engine/web/InProcessTransport.h"
#include "server/HTTP.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/Server.h"
#include "server/ServerSettings.h"

// The backend tests' process fixture; the binary is found next to this benchmark's build folder.
#define BONK_BINARY_DIR ""
#include "tests/backend/ServerProcess.cpp"

using namespace ZDServer::Server;
using ZDCore::Utils::JsonTable;

namespace {

struct Setup {
    std::unique_ptr<NimboTest::TempDir> serverDir, clientDir;
    std::unique_ptr<NimboTest::ServerProcess> nimbo;
    std::unique_ptr<Engine::App> app;
    std::unique_ptr<Server> client;
    std::string playerId;
    std::string lastUrl;  // the full URL of the client's last GET
    bool ok = false;
};
Setup g;

// Runs frames until done(): the main thread waits until an answer is handed over (at most a millisecond,
// for routines waiting on a worker thread), then runs a frame, which drains the answers handed over so far.
bool Pump(const std::function<bool()>& done, int maxFrames = 200'000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        HTTP::ResponseCallbackDispatcher::Queue().WaitForItems(std::chrono::milliseconds(1));
        g.app->Frame(0.f);
    }
    return done();
}

ZDServer::Requests::Request SelfRequest() {
    return ZDServer::Requests::Request::Make("GET", "users", JsonTable{{"player_ids", ZDCore::Utils::JsonList{g.playerId}}},
                                   g.playerId);
}

bool StartEverything() {
    if (!std::getenv("NIMBO_SERVER_BINARY")) {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::string binary = (exe.parent_path().parent_path() / "nimbo-server").string();
        ::setenv("NIMBO_SERVER_BINARY", binary.c_str(), 1);
    }
    g.serverDir = std::make_unique<NimboTest::TempDir>();
    g.clientDir = std::make_unique<NimboTest::TempDir>();
    NimboTest::WriteFile(g.serverDir->Path() + "/settings.json", R"({"gameID": "quibblet"})");
    g.nimbo = std::make_unique<NimboTest::ServerProcess>(g.serverDir->Path());
    if (!g.nimbo->Start()) {
        std::fprintf(stderr, "client_bench: nimbo-server did not start: %s\n", g.nimbo->LastLog().c_str());
        return false;
    }
    Engine::Application::SetPersistentDataPath(g.clientDir->Path());
    Engine::Preferences::ResetForTests(g.clientDir->Path());
    ServerSettings::SetServerUrl(g.nimbo->BaseUrl());
    Engine::WebRequests::SetTransport(std::make_shared<Engine::CurlTransport>());
    g.app = std::make_unique<Engine::App>();
    g.client = std::make_unique<Server>();
    g.client->Initialise(nullptr);
    bool registered = false;
    ZDServer::Requests::PlayersRequest::CreateUser(*g.client, "en_GB", nullptr, [&](const ResponsePtr&) { registered = true; },
                                         nullptr, std::nullopt);
    g.client->FlushQueue();
    if (!Pump([&] { return registered; }) || g.client->GetAuthDetails().authPlayerId.empty()) {
        std::fprintf(stderr, "client_bench: registration failed\n");
        return false;
    }
    g.playerId = g.client->GetAuthDetails().authPlayerId;
    return true;
}

// One client GET, flushed at once; false when it did not succeed.
bool ClientGet() {
    bool done = false, success = false;
    std::string key = g.client->QueueRequest(
        SelfRequest(), "", [&](const JsonTable&) { done = true; },
        [&](const ResponsePtr& answer) {
            success = answer->GetHitFromIndex<ZDServer::Player::Player>(0) != nullptr;
            done = true;
        },
        nullptr, 0, -1.f);
    g.client->FlushQueue();
    if (QueueItemPtr* item = g.client->GetRequestQueue().Find(key)) g.lastUrl = (*item)->uri;
    Pump([&] { return done; });
    return success;
}

void BM_ClientSignedGet(benchmark::State& state) {
    if (!g.ok) return state.SkipWithError("no server");
    for (auto _ : state)
        if (!ClientGet()) return state.SkipWithError("client GET failed");
}
BENCHMARK(BM_ClientSignedGet)->UseRealTime()->MinTime(1.0)->Repetitions(5);

size_t Discard(char*, size_t size, size_t n, void* body) {
    static_cast<std::string*>(body)->append(size * n, ' ');
    return size * n;
}

void BM_PlainCurlGetSameUrl(benchmark::State& state) {
    if (!g.ok || g.lastUrl.empty()) return state.SkipWithError("no URL");
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, g.lastUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        body.clear();
        long status = 0;
        if (curl_easy_perform(easy) != CURLE_OK) return state.SkipWithError("curl failed");
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) return state.SkipWithError("plain GET not answered 200");
    }
    curl_easy_cleanup(easy);
}
BENCHMARK(BM_PlainCurlGetSameUrl)->UseRealTime()->MinTime(1.0)->Repetitions(5);

// The engine's web request alone (network thread hand-off, no kit work) for the same URL.
void BM_EngineWebRequestSameUrl(benchmark::State& state) {
    if (!g.ok || g.lastUrl.empty()) return state.SkipWithError("no URL");
    auto transport = Engine::WebRequests::Transport();
    std::mutex lock;
    std::condition_variable doneSignal;
    for (auto _ : state) {
        bool done = false;
        auto request = Engine::WebRequest::Get(g.lastUrl);
        request->Send(transport, [&](const std::shared_ptr<Engine::WebRequest>&) {
            {
                std::lock_guard<std::mutex> guard(lock);
                done = true;
            }
            doneSignal.notify_one();
        });
        std::unique_lock<std::mutex> guard(lock);
        doneSignal.wait(guard, [&] { return done; });
        if (request->Response().status != 200) return state.SkipWithError("engine GET not answered 200");
    }
}
BENCHMARK(BM_EngineWebRequestSameUrl)->UseRealTime()->MinTime(1.0)->Repetitions(5);

// The client's own work per request with the network taken out: an in-process transport answers with the
// bytes the server sent for the same request.
void BM_ClientPipelineInProcess(benchmark::State& state) {
    if (!g.ok || g.lastUrl.empty()) return state.SkipWithError("no URL");
    std::string answer;
    {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, g.lastUrl.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION,
                         +[](char* d, size_t s, size_t n, void* out) {
                             static_cast<std::string*>(out)->append(d, s * n);
                             return s * n;
                         });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
    }
    auto local = std::make_shared<Engine::InProcessTransport>();
    local->SetHandler([&answer](const Engine::WebRequestSpec&) {
        return std::optional<Engine::WebResponse>(Engine::InProcessTransport::MakeResponse(200, answer));
    });
    Engine::WebRequests::SetTransport(local);
    for (auto _ : state)
        if (!ClientGet()) return state.SkipWithError("client GET failed");
    Engine::WebRequests::SetTransport(std::make_shared<Engine::CurlTransport>());
}
BENCHMARK(BM_ClientPipelineInProcess)->UseRealTime()->MinTime(1.0)->Repetitions(5);

/// Prints the console table and keeps each benchmark's median time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;  // ns, by the benchmark's base name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool chosen = false;
    for (char* arg : args) chosen |= std::string(arg).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!chosen) args.push_back(interleave);
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    g.ok = StartEverything();
    if (g.ok && !ClientGet()) g.ok = false;  // warms the connection and records the URL
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto client = reporter.median.find("BM_ClientSignedGet");
    auto plain = reporter.median.find("BM_PlainCurlGetSameUrl");
    if (client != reporter.median.end() && plain != reporter.median.end() && plain->second > 0)
        std::printf("client / plain libcurl GET, medians of 5: %.3f (target <= 1.3)\n", client->second / plain->second);
    g.client.reset();
    g.app.reset();
    Engine::WebRequests::SetTransport(nullptr);
    if (g.nimbo) g.nimbo->Stop();
    benchmark::Shutdown();
    return g.ok ? 0 : 1;
}
