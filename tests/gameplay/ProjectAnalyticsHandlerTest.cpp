// The game's analytics numbers: float money truncated and clamped into the 64-bit range before narrowing.
#include <gtest/gtest.h>

#include <limits>

#include "gameplay/ProjectAnalyticsHandler.h"

namespace {

// Passes numbers beyond both ends of the 64-bit range, and of a small range of 0 to 10, and
// expects the nearest limit back.
TEST(ProjectAnalyticsHandlerTest, NumbersAreClampedBeforeTheyAreNarrowed) {
    struct Case {
        float value;
        int64_t expected;
    };
    // Fractions are cut toward zero, so -3.5 gives -3, not -4; NaN has no nearest limit and
    // becomes 0.
    const Case cases[] = {{12.9f, 12},
                          {-3.5f, -3},
                          {1e30f, std::numeric_limits<int64_t>::max()},
                          {-1e30f, std::numeric_limits<int64_t>::min()},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(ProjectAnalyticsHandler::TruncateToLong(c.value), c.expected) << c.value;
    EXPECT_EQ(ProjectAnalyticsHandler::ClampLong(-5, 0, 10), 0);
    EXPECT_EQ(ProjectAnalyticsHandler::ClampLong(50, 0, 10), 10);
}

}  // namespace
