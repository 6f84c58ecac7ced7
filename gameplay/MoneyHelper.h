#pragma once
// MoneyHelper: the "$" form of every amount on screen: "$" and the value with the pattern "#,##0" (groups of
// three digits separated by the current culture's thousands separator, no decimals; floats and doubles
// rounded half away from zero). The culture is the current language's (Zandor::GetNumberGroupSeparator).
//   MoneyHelper::Format(1234567) == "$1,234,567" in English, "$1.234.567" in German, "$1 234 567" (no-break
//   spaces) in French; a negative amount keeps its sign after the "$": "$-5".
#include <cstdint>
#include <string>

/// Money formatting (static; Format reads the current culture: main thread; Group with a separator: any thread).
class MoneyHelper {
public:
    /// "$" + value with "#,##0".
    static std::string Format(int64_t value);
    /// "$" + value with "#,##0".
    static std::string Format(int32_t value) { return Format(static_cast<int64_t>(value)); }
    /// "$" + the value rounded to a whole number, with "#,##0".
    static std::string Format(float value) { return Format(static_cast<double>(value)); }
    /// "$" + the value rounded to a whole number, with "#,##0" (non-finite values give "$0").
    static std::string Format(double value);
    /// The value alone with "#,##0" in the current culture ("1,234").
    static std::string Group(int64_t value);
    /// The value alone with "#,##0", groups separated by `separator`. Pure.
    static std::string Group(int64_t value, const std::string& separator);
};
