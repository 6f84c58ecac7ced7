// The seedable random stream: reproducibility, ranges and an even spread.
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

using Engine::Random;

namespace {

// Checks the one shared random stream through its static calls. Draws restarts the stream and then
// mixes unit floats, ranged floats and ranged ints, so two runs match only if all three calls
// consume it the same way. The other tests seed it themselves, which makes their ranges and counts
// repeatable from run to run.
std::vector<float> Draws(uint32_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::Value());
        out.push_back(Random::Range(-5.f, 5.f));
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
    }
    return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    const auto first = Draws(1234);
    // The comparison is exact, and it works because Draws reseeds on entry; a second run without
    // that would carry on from where the first stopped.
    EXPECT_EQ(Draws(1234), first);
    EXPECT_NE(Draws(1235), first);
}

TEST(RandomTest, ResultsStayInTheirRanges) {
    Random::Seed(7);
    struct IntCase {
        int min, maxExclusive;
    };
    // The upper bound is exclusive, so {0, 1} can only give 0. INT_MIN to INT_MAX spans more
    // values than an int can count, so the width must not be computed as an int.
    for (const IntCase c : {IntCase{0, 1}, IntCase{-3, 3}, IntCase{10, 12}, IntCase{INT_MIN, INT_MAX},
                            IntCase{INT_MIN, INT_MIN + 2}, IntCase{INT_MAX - 1, INT_MAX}}) {
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
        }
    }
    // An empty or inverted int range answers its min.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(9, 2), 9);

    struct FloatCase {
        float min, max;
    };
    for (const FloatCase c : {FloatCase{0.f, 1.f}, FloatCase{-2.5f, 7.f}, FloatCase{3.f, -3.f},
                              FloatCase{4.f, 4.f}, FloatCase{1e-7f, 1.0000001e-7f}}) {
        // Float bounds may come in either order, as in {3, -3}, so they are sorted before
        // checking. Unlike the int range, the upper end is allowed.
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        for (int i = 0; i < 2000; ++i) {
            const float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
}

TEST(RandomTest, IntRangeIsEvenlySpread) {
    Random::Seed(99);
    std::array<int, 6> counts{};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[static_cast<size_t>(Random::Range(0, 6))];
    for (int c : counts) {
        // Each of the six values is expected 10000 times, and the limits are 9500 and 10500, both
        // excluded.
        EXPECT_GT(c, draws / 6 * 95 / 100);
        EXPECT_LT(c, draws / 6 * 105 / 100);
    }
    // Halves of the unit interval are hit about equally too.
    int low = 0;
    for (int i = 0; i < draws; ++i) low += Random::Value() < 0.5f ? 1 : 0;
    // About 30000 low draws are expected, give or take 1200.
    EXPECT_NEAR(low, draws / 2, draws / 50);
}

}  // namespace
