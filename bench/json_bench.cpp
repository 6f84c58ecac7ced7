// JSON codec throughput against two peers, RapidJSON's DOM and nlohmann/json, on three documents the kit
// really handles, with simdjson's DOM parser (one parser reused, as it is meant to be used) beside them as the
// limit figure for decoding:
//   settings  bench/data/settings.json, the remote settings document (~28 KB, pretty-printed)
//   backend   a backend answer of 2,000 records (~1 MB, generated here deterministically)
//   bucket    a save bucket: one flat table of 400 typed entries
// Benchmarks are named "<direction>/<document>/<library>"; scripts/bench.sh turns them into ours-vs-peer
// ratios. Throughput is reported against the document's text size in both directions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "core/JsonSerializer.h"

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonSerializer;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small deterministic generator, so every run measures the same documents.
struct Lcg {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int Range(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    float Unit() { return static_cast<float>(Next() % 1000000) / 1000000.0f; }
};

std::string Hex(Lcg& rng, int digits) {
    static const char* HEX = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s += HEX[rng.Range(16)];
    return s;
}

// The shape of an inventory/bank answer: envelope plus resources, each a record with ids, time stamps,
// amounts, a price, tags and nested attributes.
JsonValue MakeBackendAnswer() {
    Lcg rng{12345};
    static const char* TYPES[] = {"inventory-items", "bank", "currencies", "products"};
    static const char* RARITY[] = {"common", "rare", "epic", "legendary"};
    static const char* NAMES[] = {"Golden Crate", "Caf\xC3\xA9 Table", "Rocket Boots", "Stunt Helmet", "Crane Arm XL",
                                  "Elbow Drop Pass", "Piggy Bank", "Chest Key"};
    JsonList resources;
    resources.reserve(2000);
    int64_t time = 1717000000000;
    for (int i = 0; i < 2000; ++i) {
        time += rng.Range(90000);
        JsonTable attributes{{"rarity", RARITY[rng.Range(4)]},
                             {"level", rng.Range(60)},
                             {"power", 1.0f + rng.Unit() * 9.0f},
                             {"stackable", rng.Range(2) == 0},
                             {"icon", "https://cdn.example.com/items/" + Hex(rng, 12) + ".png"}};
        JsonList tags;
        for (int t = rng.Range(4); t >= 0; --t) tags.push_back("tag_" + std::to_string(rng.Range(40)));
        JsonTable record{{"id", Hex(rng, 8) + "-" + Hex(rng, 4) + "-" + Hex(rng, 4) + "-" + Hex(rng, 12)},
                         {"type", TYPES[rng.Range(4)]},
                         {"player_id", "p" + std::to_string(100000 + rng.Range(900000))},
                         {"item_id", "item_" + std::to_string(rng.Range(500))},
                         {"name", NAMES[rng.Range(8)]},
                         {"amount", rng.Range(100000)},
                         {"balance", int64_t{5000000000} + rng.Range(1000000)},
                         {"price", static_cast<float>(rng.Range(10000)) / 100.0f},
                         {"currency", rng.Range(3) == 0 ? "gems" : "coins"},
                         {"created_on", time - 86400000},
                         {"updated_on", time},
                         {"deleted", false},
                         {"description", "A thing to smash things with; bought from the market and kept in the "
                                         "player's inventory until used"},
                         {"tags", std::move(tags)},
                         {"attributes", std::move(attributes)}};
        resources.emplace_back(std::move(record));
    }
    return JsonTable{{"status", 200}, {"code", "ok"}, {"server_time", time}, {"resources", std::move(resources)}};
}

// A save bucket: the save store's flat table of typed entries (64-bit integers kept as decimal text,
// booleans as 0/1).
JsonValue MakeSaveBucket() {
    Lcg rng{777};
    JsonTable bucket;
    for (int i = 0; i < 400; ++i) {
        const std::string key = "smashable_progress_" + std::to_string(i / 4) + "_" + std::to_string(i % 4);
        switch (i % 5) {
            case 0: bucket.Set(key, rng.Range(1000)); break;
            case 1: bucket.Set(key, std::to_string(int64_t{1717000000000} + rng.Range(1 << 30))); break;
            case 2: bucket.Set(key, rng.Unit() * 100.0f); break;
            case 3: bucket.Set(key, rng.Range(2)); break;
            default: bucket.Set(key, "level_" + std::to_string(rng.Range(99))); break;
        }
    }
    return bucket;
}

struct Document {
    const char* name;
    std::string text;
};

const Document& Doc(int which) {
    static const Document docs[] = {
        {"settings", ReadFile(std::string(BONK_SOURCE_DIR) + "/bench/data/settings.json")},
        {"backend", *JsonSerializer::JsonEncode(MakeBackendAnswer())},
        {"bucket", *JsonSerializer::JsonEncode(MakeSaveBucket())},
    };
    return docs[which];
}

void SetThroughput(benchmark::State& state, const Document& doc) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.text.size()));
}

// ---- ours
void DecodeOurs(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    for (auto _ : state) {
        bool ok = false;
        JsonValue v = JsonSerializer::JsonDecode(doc.text, ok);
        if (!ok) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(v);
    }
    SetThroughput(state, doc);
}

void EncodeOurs(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    const JsonValue v = JsonSerializer::JsonDecode(doc.text);
    for (auto _ : state) {
        auto text = JsonSerializer::JsonEncode(v);
        benchmark::DoNotOptimize(text);
    }
    SetThroughput(state, doc);
}

// ---- RapidJSON DOM
void DecodeRapid(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(doc.text.data(), doc.text.size());
        if (d.HasParseError()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d);
    }
    SetThroughput(state, doc);
}

void EncodeRapid(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    rapidjson::Document d;
    d.Parse(doc.text.data(), doc.text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        d.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    SetThroughput(state, doc);
}

// ---- simdjson DOM (decode only: the limit figure)
void DecodeSimdjson(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    const simdjson::padded_string text(doc.text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    SetThroughput(state, doc);
}

// ---- nlohmann/json
void DecodeNlohmann(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    for (auto _ : state) {
        auto j = nlohmann::json::parse(doc.text);
        benchmark::DoNotOptimize(j);
    }
    SetThroughput(state, doc);
}

void EncodeNlohmann(benchmark::State& state, int which) {
    const Document& doc = Doc(which);
    const auto j = nlohmann::json::parse(doc.text);
    for (auto _ : state) {
        auto text = j.dump();
        benchmark::DoNotOptimize(text);
    }
    SetThroughput(state, doc);
}

const bool s_registered = [] {
    using Fn = void (*)(benchmark::State&, int);
    const struct {
        const char* direction;
        const char* library;
        Fn fn;
    } runs[] = {
        {"decode", "ours", DecodeOurs},  {"decode", "rapidjson", DecodeRapid}, {"decode", "nlohmann", DecodeNlohmann},
        {"decode", "simdjson", DecodeSimdjson},
        {"encode", "ours", EncodeOurs},  {"encode", "rapidjson", EncodeRapid}, {"encode", "nlohmann", EncodeNlohmann},
    };
    for (int which = 0; which < 3; ++which) {
        for (const auto& r : runs) {
            const std::string name = std::string(r.direction) + "/" + Doc(which).name + "/" + r.library;
            benchmark::RegisterBenchmark(name.c_str(), r.fn, which)->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
