#pragma once
// gtest predicate: two vectors within a distance, printing both on failure.
#include <gtest/gtest.h>

#include "engine/Math.h"

namespace BonkTest {

/// Success when |a - b| <= tolerance (metres, or whatever unit the vectors carry).
inline ::testing::AssertionResult Near(Engine::Vector3 a, Engine::Vector3 b, float tolerance = 1e-4f) {
    if (Engine::Vector3::Distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

}  // namespace BonkTest
