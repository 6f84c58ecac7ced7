/*
 * Amounts become text in two steps: doubles are rounded and clamped to int64_t, then Group inserts
 * separators into the decimal digits and Format prefixes "$".
 */
#include "gameplay/MoneyHelper.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Zandor.h"

std::string MoneyHelper::Group(int64_t value) { return Group(value, Zandor::GetNumberGroupSeparator()); }

std::string MoneyHelper::Group(int64_t value, const std::string& separator) {
    // Work on the magnitude as unsigned so the most negative value has one too.
    const bool negative = value < 0;
    // Unsigned subtraction wraps, so -5 gives 5 and the lowest int64_t gives 2^63, which a signed
    // negation could not hold.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out.push_back('-');
    // The first group takes the leftover digits: 1234567 has seven, so lead is 1 and the result is
    // 1, 234, 567. A multiple of three starts with a full group, so no separator comes first.
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += separator;
        out.append(digits, i, 3);
    }
    return out;
}

std::string MoneyHelper::Format(int64_t value) { return "$" + Group(value); }

std::string MoneyHelper::Format(double value) {
    if (!std::isfinite(value)) return "$0";
    const double rounded = std::round(value);  // half away from zero, as "#,##0" rounds
    // Slightly below 2^63 (about 9.223e18), so the cast below stays in range; larger magnitudes
    // become the int64_t extremes.
    constexpr double LIMIT = 9.2e18;
    if (rounded >= LIMIT) return Format(std::numeric_limits<int64_t>::max());
    if (rounded <= -LIMIT) return Format(std::numeric_limits<int64_t>::min());
    return Format(static_cast<int64_t>(rounded));
}
