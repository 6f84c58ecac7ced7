#pragma once
// Saturating number conversions and money arithmetic. Curves are computed in floats and become money,
// damage and counts; tuning comes from outside, so a product or a cast can leave the integer's range.
// These clamp to the range instead (a NaN becomes 0), which keeps every later sum, save and display sane.
//
// Header only; pure functions, any thread.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace ZDCore::Utils {

/// `v` converted to the integer type `To`, clamped to its range; NaN → 0.
template <std::integral To, class From>
constexpr To SaturatingCast(From v) {
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(v)) return 0;
        // The bounds of To are powers of two (or one less); as From they round to the power of two, so
        // ">= max" also catches the values that would round up past it.
        if (v <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
        if (v >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
        return static_cast<To>(v);
    } else {
        if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
        if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
        return static_cast<To>(v);
    }
}

/// a + b, clamped to the range of int64_t.
constexpr int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

/// a × b, clamped to the range of int64_t.
constexpr int64_t SaturatingMul(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

}  // namespace ZDCore::Utils
