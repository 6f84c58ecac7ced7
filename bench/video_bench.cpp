// Promotion video decode cost: one frame of the sample clips (640 × 360, the promotion's size) decoded and
// converted to RGBA on one thread, as the player's worker does it. The Time column is the cost of one frame in
// milliseconds; at 30 fps a frame must stay well under 33 ms on one core for the worker to keep up.
//
//   build/bench/video_bench
#include <benchmark/benchmark.h>

#include <string>

#include "engine/video/VideoDecoder.h"
#include "tests/engine/SampleContent.h"

namespace {

std::string SampleClip(const char* name) {
    const std::string& dir = BonkTest::SampleContentDir();
    return dir.empty() ? std::string() : dir + "/media/" + name;
}

void DecodeFrames(benchmark::State& state, const char* clip, int maxWidth, int maxHeight) {
    Engine::VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(SampleClip(clip), &error, maxWidth, maxHeight)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::VideoFrame frame;
    for (auto _ : state) {
        if (!decoder.Next(frame, &error)) {
            state.PauseTiming();
            decoder.Rewind(&error);
            decoder.Next(frame, &error);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(frame.image.pixels.data());
    }
}

void BM_DecodeFrame_H264_640x360(benchmark::State& state) { DecodeFrames(state, "promo_drop.mp4", 0, 0); }
void BM_DecodeFrame_VP9_640x360(benchmark::State& state) { DecodeFrames(state, "promo_smash.webm", 0, 0); }
void BM_DecodeFrame_H264_to_320x180(benchmark::State& state) { DecodeFrames(state, "promo_drop.mp4", 320, 180); }

BENCHMARK(BM_DecodeFrame_H264_640x360)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFrame_VP9_640x360)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFrame_H264_to_320x180)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
