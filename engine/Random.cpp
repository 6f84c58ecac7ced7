#include "engine/Random.h"

#include <mutex>
#include <random>

namespace Engine {
namespace {

std::mutex g_mutex;
std::mt19937 g_engine;
bool g_seeded = false;

// Next raw 32-bit draw; seeds from the OS on first use unless Seed() came first.
uint32_t NextBits() {
    if (!g_seeded) {
        std::random_device device;
        g_engine.seed(device());
        g_seeded = true;
    }
    return static_cast<uint32_t>(g_engine());
}

// 24 random bits over 2^24 - 1 steps: every value is an exact float and both 0 and 1 occur.
float UnitFloat(uint32_t bits) { return static_cast<float>(bits >> 8) * (1.0f / 16777215.0f); }

}  // namespace

void Random::Seed(uint32_t seed) {
    std::lock_guard lock(g_mutex);
    g_engine.seed(seed);
    g_seeded = true;
}

float Random::Value() {
    std::lock_guard lock(g_mutex);
    return UnitFloat(NextBits());
}

float Random::Range(float min, float max) {
    float t = Value();
    float v = min + (max - min) * t;
    // Rounding in the multiply-add can step one ulp past the far end.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    return v > min ? min : (v < max ? max : v);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    std::lock_guard lock(g_mutex);
    // Rejection sampling keeps every value equally likely (plain modulo favours the low ones).
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t bits;
    do {
        bits = NextBits();
    } while (bits >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(bits % span));
}

}  // namespace Engine
