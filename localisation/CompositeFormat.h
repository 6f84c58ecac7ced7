#pragma once
// Composite formatting of localised texts: "{index[,alignment][:format]}" items replaced by arguments, the
// way the texts' authors write them ("Level {0}", "{0:#,##0} coins", "{1,-8}|").
//
//   "{{" and "}}"        literal braces
//   {n}                  argument n as it is
//   {n,w} / {n,-w}       padded to w characters, right / left aligned (|w| ≤ 1000)
//   {n:fmt}              when argument n is a plain decimal number ("-12", "3.50"), formatted by fmt in the
//                        invariant culture ("," groups, "." decimals); any other argument ignores fmt.
//     N[p] n[p]          grouped, p decimals (default 2)       1234.5 → "1,234.50"
//     F[p] f[p]          fixed, p decimals (default 2)         1234.5 → "1234.50"
//     D[p] d[p]          integers: at least p digits           7 → "007" with D3 (decimals unchanged)
//     custom             '0' and '#' digit places, '.', ',' grouping, '%' (×100), literal text before and
//                        after the digits, '\x' and quoted literals: "#,##0" "0#" "0.0" "$#,##0.00" "0%"
//   Rounding is half away from zero on the argument's exact decimal digits (no binary floating point).
//   Unknown standard specifiers leave the argument unchanged.
//
// A malformed format (an unmatched brace, an index that is no number or has no argument, a bad alignment)
// is not an error the player should see: Format answers the text unformatted, logs a warning and says so
// through `ok`.
//
// Stateless; safe from any thread (the warning goes through the thread-safe Debugger).
#include <string>
#include <string_view>
#include <vector>

namespace ZDLocalisation {

/// The composite formatter. Static only.
class CompositeFormat {
public:
    /// `format` with its items replaced by `arguments` (rules in the file comment). On a malformed format:
    /// `format` unchanged and `*ok` = false (when given); else `*ok` = true.
    static std::string Format(std::string_view format, const std::vector<std::string>& arguments, bool* ok = nullptr);
    /// One argument formatted by one format string (the part after ':'), as Format does it.
    static std::string FormatArgument(const std::string& argument, std::string_view formatString);
};

}  // namespace ZDLocalisation
