// Audio mixing cost: one 10 ms block (480 frames at 48 kHz, stereo float) mixed by OpenAL Soft's loopback
// device with N voices playing the game's own clips (mono 22050 Hz, resampled, each at its own pitch and
// gain, routed through mixer groups). The counter "core_percent" is the share of one core the mixing takes
// in real time (µs per block / 10 000 µs; Google Benchmark prints it with an "s" after the number, an
// artefact of the inverted rate); the goal is under 2 % with 16 voices.
//
//   build/bench/audio_bench --benchmark_filter=Mix
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace {

constexpr int RATE = 48000;
constexpr int BLOCK = RATE / 100;  // 10 ms

void BM_MixTenMillisecondBlock(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    Engine::AudioSystem audio({Engine::AudioOutput::Loopback, RATE, 32});
    if (audio.output() != Engine::AudioOutput::Loopback) {
        state.SkipWithError("no loopback device");
        return;
    }
    auto mixer = std::make_shared<Engine::AudioMixer>("Bench");
    const int master = mixer->AddGroup("Master");
    const int music = mixer->AddGroup("Music", master, 0.5f);
    const int sfx = mixer->AddGroup("SFX", master);
    const char* names[] = {"MusicMain", "Whistle", "MetalHit1", "WoodSmashed", "GlassSmashed", "WaterHit2", "Coin", "Fanfare"};
    std::vector<std::shared_ptr<Engine::AudioClip>> clips;
    for (const char* name : names) {
        auto clip = Engine::AudioClip::Load(std::string("Audio/") + name + ".ogg");
        if (!clip) {
            state.SkipWithError("the game's clips are missing (run from the source tree)");
            return;
        }
        clips.push_back(clip);
    }
    for (int i = 0; i < voices; ++i) {
        Engine::VoiceDesc desc;
        desc.clip = clips[static_cast<size_t>(i) % clips.size()];
        desc.loop = true;  // every voice sounds for the whole measurement
        desc.pitch = 0.8f + 0.05f * static_cast<float>(i % 8);
        desc.volume = 0.5f;
        desc.group = mixer->Group(i == 0 ? music : sfx);
        desc.positional = i % 2 == 1;
        desc.position = {static_cast<float>(i % 5) - 2.f, 0.f, 1.f};
        audio.Start(desc);
    }
    std::vector<float> block(static_cast<size_t>(BLOCK) * 2);
    for (auto _ : state) {
        audio.RenderSamples(block.data(), BLOCK);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["voices"] = audio.playingVoices();
    // seconds per block / 0.01 s × 100 % = seconds per iteration × 10^4
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixTenMillisecondBlock)->Arg(1)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
