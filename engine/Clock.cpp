/*
 * Answers the current epoch time in milliseconds from the system clock, or from a process-wide
 * fake value while a flag is set.
 */
#include "engine/Clock.h"

#include <atomic>
#include <chrono>

namespace Engine {
namespace {
std::atomic<bool> g_fake{false};
std::atomic<int64_t> g_fakeMs{0};

int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t Clock::NowMs() { return g_fake.load() ? g_fakeMs.load() : SystemMs(); }

void Clock::SetFakeMs(int64_t epochMs) {
    // The value goes in before the flag, so a reader that sees the flag also sees this time.
    g_fakeMs.store(epochMs);
    g_fake.store(true);
}

void Clock::AdvanceFakeMs(int64_t deltaMs) {
    if (!g_fake.load()) SetFakeMs(SystemMs());
    g_fakeMs.fetch_add(deltaMs);
}

void Clock::ClearFake() { g_fake.store(false); }

bool Clock::IsFake() { return g_fake.load(); }

}  // namespace Engine
