// The settings document the backend serves, played for a few drops: the document is checked as the game
// checks one given in place of the shipped document; an accepted one becomes the main scene's settings and
// the game is built headless as main() builds it (physics, UI, the null renderer, the game's content, the
// main scene) and the autoplay bot plays two drops, quits, and after hours away plays one more. After every frame the money is never negative and no
// upgrade level ever falls; float-to-integer casts that overflow fail the run (UBSan), and so does an
// allocation beyond libFuzzer's limits. A refused document must say why.
//
// Most byte-level mutations of a document are no longer JSON, and a refused document plays nothing, so the
// target brings its own mutator: a document that decodes has one to three of its values (numbers, texts,
// flags, anywhere in it) replaced by values a tuning mistake would give (huge, negative, zero, a tenth, ten
// times, a text where a number was...) or removed; otherwise, and now and then anyway, libFuzzer's own byte
// mutations run.
//
// Each execution starts from nothing: a fresh data folder, the engine's and the kit's process-wide state
// emptied, the same random seed and fake clock, offline (no backend answers over the document).
// FUZZ_SHOW_DROPS=1 prints the bot's drop lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>
#include <string>

#include "core/JsonSerializer.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/UISystem.h"
#include "fuzz/FuzzCheck.h"
#include "game/Autoplay.h"
#include "game/GameContent.h"
#include "game/SettingsDocument.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/UpgradeManager.h"
#include "platform/DeviceLocation.h"
#include "tests/core/KitStatics.h"
#include "tests/gameplay/GameStatics.h"

namespace {

constexpr int64_t AWAY_MS = 3 * 3600 * 1000;  // between the two starts
constexpr int64_t START_MS = 1700000000000;  // the fake clock's start
constexpr UpgradeType UPGRADES[] = {UpgradeType::HEIGHT, UpgradeType::POWER, UpgradeType::OFFLINE};

// The process-wide state a previous run leaves (as the test fixtures empty it between cases).
void ResetProcessState() {
    BonkTest::ResetKitStatics();
    BonkTest::ResetPlatform();
    Platform::DeviceLocation::SetCountryOverride("US");  // outside the consent region: no consent popup
    BonkTest::ResetGameStatics();
    Engine::ScreenInfo::Reset();
}

using ZDCore::Utils::JsonValue;

// Every value of the document that is not a table or a list, with the table holding it (null for a list's).
struct Leaf {
    JsonValue* value;
    ZDCore::Utils::JsonTable* parent;
    std::size_t index;
};
void CollectLeaves(JsonValue& value, std::vector<Leaf>& leaves) {
    if (auto* table = value.TryTable()) {
        for (std::size_t i = 0; i < table->size(); ++i) {
            JsonValue& member = table->ValueAt(i);
            if (member.IsTable() || member.IsList()) CollectLeaves(member, leaves);
            else leaves.push_back({&member, table, i});
        }
    } else if (auto* list = value.TryList()) {
        for (JsonValue& element : *list) {
            if (element.IsTable() || element.IsList()) CollectLeaves(element, leaves);
            else leaves.push_back({&element, nullptr, 0});
        }
    }
}

// A value a tuning mistake could put in place of `old`.
JsonValue MistakeFor(const JsonValue& old, std::mt19937& rng) {
    static const double numbers[] = {0, -1, 1, -0.5, 0.5, 1e9, -1e9, 1e30, -1e30, 1.5e30, 1e308, -1e308,
                                     2147483647, 2147483648.0, -2147483649.0, 9.3e18, 1e-30};
    const double was = old.IsNumber() ? old.AsDouble() : 1.0;
    switch (rng() % 8) {
        case 0: return JsonValue(was * 10);
        case 1: return JsonValue(was / 10);
        case 2: return JsonValue(-was);
        case 3: return JsonValue(static_cast<int64_t>(rng() % 100000) - 1000);
        case 4: return JsonValue(std::string(old.IsString() ? "" : "12"));
        case 5: return old.IsBool() ? JsonValue(!old.AsBool()) : JsonValue(true);
        default: return JsonValue(numbers[rng() % std::size(numbers)]);
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937 rng(seed);
    bool ok = false;
    JsonValue doc = ZDCore::Utils::JsonSerializer::JsonDecode(std::string_view(reinterpret_cast<char*>(data), size), ok);
    std::vector<Leaf> leaves;
    if (ok) CollectLeaves(doc, leaves);
    if (leaves.empty() || rng() % 10 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    for (unsigned changes = 1 + rng() % 3; changes > 0; --changes) {
        const Leaf& leaf = leaves[rng() % leaves.size()];
        if (rng() % 12 == 0 && leaf.parent) {
            leaf.parent->ValueAt(leaf.index) = JsonValue();  // null in place of the value
            continue;
        }
        *leaf.value = MistakeFor(*leaf.value, rng);
    }
    const std::optional<std::string> text = ZDCore::Utils::JsonSerializer::JsonEncode(doc);
    if (!text || text->size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::copy(text->begin(), text->end(), data);
    return text->size();
}

namespace {

// Builds the game as main() does, lets the bot play `drops` drops checking after every frame, and quits.
void Play(int drops, int (&levels)[3], std::string_view input) {
    auto app = std::make_unique<Engine::App>();
    StartHeadlessGame(*app);

    static const bool show = std::getenv("FUZZ_SHOW_DROPS") != nullptr;  // the bot's lines (reproducing a finding)
    std::FILE* sink = show ? stderr : std::fopen("/dev/null", "w");
    Autoplay::Run(*app, drops, sink, [&] {
        if (SimpleBank::HasInstance() && SimpleBank::Instance()->Money() < 0)
            BonkFuzz::Fail("settings_played", ("negative money: " + std::to_string(SimpleBank::Instance()->Money())).c_str(), input);
        if (!UpgradeManager::HasInstance()) return;
        for (int i = 0; i < 3; ++i) {
            const int level = UpgradeManager::Instance()->GetLevel(UPGRADES[i]);
            if (level < levels[i]) BonkFuzz::Fail("settings_played", "an upgrade level fell", input);
            levels[i] = level;
        }
    });
    if (!show) std::fclose(sink);
    app->Shutdown();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    SettingsDocument::Result document = SettingsDocument::FromText(input, "document");
    if (!document.ok()) {
        if (document.error.empty()) BonkFuzz::Fail("settings_played", "refused without a reason", input);
        return 0;
    }

    const std::string folder = BonkFuzz::ScratchFolder() + "/game";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Engine::Application::SetPersistentDataPath(folder);
    Engine::Application::SetInternetReachable(false);
    Engine::Preferences::ResetForTests(folder);
    Engine::Clock::SetFakeMs(START_MS);
    ResetProcessState();
    Engine::Random::Seed(1);
    SettingsDocument::SetOverride(std::move(document.asset));

    // Two drops, then the game quits and starts again hours later (the offline earnings are paid) for one
    // more: the levels carry over and still never fall.
    int levels[3] = {0, 0, 0};
    Play(2, levels, input);
    ResetProcessState();
    Engine::Preferences::ResetForTests(folder);  // what a new process reads
    Engine::Clock::SetFakeMs(Engine::Clock::NowMs() + AWAY_MS);
    Play(1, levels, input);
    SettingsDocument::SetOverride(nullptr);
    ResetProcessState();
    Engine::Clock::ClearFake();
    return 0;
}
