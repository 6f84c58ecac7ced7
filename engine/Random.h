#pragma once
// Uniform random numbers for the game and the kit. One seedable stream for the process, so a test
// (or a replayed session) that seeds it gets the same numbers in the same order.
#include <cstdint>

namespace Engine {

/// Process-wide uniform random stream (static), a Mersenne Twister (std::mt19937) with our own
/// mapping to ranges, so a seed gives the same sequence on every standard library. Unseeded, it
/// starts from std::random_device on first use. Thread-safe, but only single-threaded use keeps
/// the sequence reproducible. Ownership: owns its generator state.
class Random {
public:
    /// Restarts the stream from `seed`; the same seed always yields the same sequence.
    static void Seed(uint32_t seed);
    /// A float in [0, 1], both ends included.
    static float Value();
    /// A float in [min, max], both ends included; min > max is allowed and mirrors the range.
    static float Range(float min, float max);
    /// An int in [min, maxExclusive); answers min when maxExclusive <= min.
    static int Range(int min, int maxExclusive);
};

}  // namespace Engine
