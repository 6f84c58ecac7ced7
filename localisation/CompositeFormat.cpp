/*
 * Turns a text with numbered items into the finished string. Format scans from left to right,
 * copies plain characters, splits each item into index, alignment and format string, and passes
 * the argument to FormatArgument. That parses the argument as a Decimal and picks Standard or
 * Custom, which shape the digits and join the parts with Compose. Numbers stay digit strings all
 * the way, so no numeric type limits their length.
 */
#include "localisation/CompositeFormat.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "core/Debugger.h"

namespace ZDLocalisation {
namespace {

constexpr int MAX_ALIGNMENT = 1000;
constexpr int MAX_PRECISION = 99;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A plain decimal number as text: sign, integer digits (no leading zeros, may be empty), fraction digits.
struct Decimal {
    bool negative = false;
    std::string integer;
    std::string fraction;

    bool IsZero() const { return integer.find_first_not_of('0') == std::string::npos &&
                                 fraction.find_first_not_of('0') == std::string::npos; }
};

// Accepts an optional sign, digits and one point, with digits on at least one side of it: ".5" and
// "5." pass, while "-", "1e3", "1,000" and text with spaces answer nullopt. "-007.50" becomes
// negative, "7" and "50".
std::optional<Decimal> ParseDecimal(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    d.integer = std::string(text.substr(start, i - start));
    if (i < text.size() && text[i] == '.') {
        start = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        d.fraction = std::string(text.substr(start, i - start));
    }
    if (i != text.size() || (d.integer.empty() && d.fraction.empty())) return std::nullopt;
    const std::size_t firstNonZero = d.integer.find_first_not_of('0');
    // Zero ends up as an empty integer part, so the formatting code has to put a "0" back where
    // one must show.
    d.integer = firstNonZero == std::string::npos ? std::string() : d.integer.substr(firstNonZero);
    return d;
}

/// Rounds to `places` fraction digits, half away from zero (the fraction then has exactly `places` digits).
void Round(Decimal& d, std::size_t places) {
    if (d.fraction.size() <= places) {
        d.fraction.append(places - d.fraction.size(), '0');
        return;
    }
    // Only the first dropped digit decides. The sign is kept apart from the digits, so the same
    // test rounds negative numbers away from zero too.
    const bool up = d.fraction[places] >= '5';
    std::string digits = d.integer + d.fraction.substr(0, places);
    if (up) {
        // The carry runs left over the nines. Rounding 9.996 to 2 places takes "999", turns it
        // into "000" and puts a 1 in front; "1000" then splits into "10" and "00". With no digits
        // kept, as for 0.7 at 0 places, the inserted 1 is the whole result.
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Splitting from the right keeps the fraction at its fixed length, so a carry can lengthen
    // only the integer part.
    d.integer = digits.substr(0, digits.size() - places);
    d.fraction = digits.substr(digits.size() - places);
}

std::string Grouped(const std::string& integer) {
    std::string out;
    out.reserve(integer.size() + integer.size() / 3);
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A comma goes in wherever the number of digits left is a multiple of three: "1234567"
        // gets one before index 1 and one before index 4, giving "1,234,567".
        if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
        out += integer[i];
    }
    return out;
}

// The integer text comes in separately because the caller has already padded or grouped it. The
// sign is judged on the rounded digits, so -0.001 at two places shows "0.00" without a minus. The
// minus stands before the prefix: -5 with "$0" gives "-$5".
std::string Compose(const Decimal& d, const std::string& prefix, std::string integer, const std::string& suffix) {
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    out += prefix;
    out += integer;
    if (!d.fraction.empty()) out += "." + d.fraction;
    out += suffix;
    return out;
}

std::string PadLeft(const std::string& digits, std::size_t width) {
    return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

std::string Standard(Decimal d, char specifier, std::optional<int> precision, const std::string& original) {
    switch (specifier) {
        case 'N':
        case 'n':
            Round(d, precision.value_or(2));
            // PadLeft restores the zero that ParseDecimal stripped, so 0.5 shows as "0.50" and not
            // ".50".
            return Compose(d, "", Grouped(PadLeft(d.integer, 1)), "");
        case 'F':
        case 'f':
            Round(d, precision.value_or(2));
            return Compose(d, "", PadLeft(d.integer, 1), "");
        case 'D':
        case 'd':
            // A fraction made of zeros is dropped: 7.0 with D3 gives "007", while 7.5 comes back
            // as it was written.
            if (d.fraction.find_first_not_of('0') != std::string::npos) return original;  // integers only
            d.fraction.clear();
            return Compose(d, "", PadLeft(d.integer, static_cast<std::size_t>(precision.value_or(1))), "");
        default:
            return original;
    }
}

// Reads the pattern once to collect literal text and digit counts, then shapes the number by them.
// For "#,##0.00" the scan finds grouping, one required integer digit and two required decimals, so
// 1234.5 becomes "1,234.50".
std::string Custom(Decimal d, std::string_view pattern) {
    std::string prefix, suffix;
    int integerPlaces = 0, minInteger = -1, fractionPlaces = 0, minFraction = 0;
    bool inFraction = false, grouping = false, sawPlaceholder = false, percent = false, pendingComma = false;
    auto literal = [&](char c) { (sawPlaceholder ? suffix : prefix) += c; };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == ';') break;  // only the first section is used
        // A backslash at the very end has nothing to escape and is treated as ordinary literal
        // text further down.
        if (c == '\\' && i + 1 < pattern.size()) {
            literal(pattern[++i]);
        } else if (c == '\'' || c == '"') {
            const std::size_t close = pattern.find(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            for (std::size_t j = i + 1; j < end; ++j) literal(pattern[j]);
            i = end;
        } else if (c == '0' || c == '#') {
            sawPlaceholder = true;  // literal text met from here on goes after the number
            if (inFraction) {
                ++fractionPlaces;
                // Keeps the position of the last "0": "0.0##" requires one decimal and "0.0#0"
                // requires three.
                if (c == '0') minFraction = fractionPlaces;
            } else {
                // A comma turns grouping on only when another integer place follows it, as in
                // "#,##0"; in "0," it has no effect.
                if (pendingComma) grouping = true;
                pendingComma = false;
                if (c == '0' && minInteger < 0) minInteger = 0;
                // After the first "0" each further integer place is required, even a "#", so "0##"
                // asks for three digits.
                if (minInteger >= 0) ++minInteger;
                ++integerPlaces;
            }
        } else if (c == '.' && !inFraction) {
            inFraction = true;
        } else if (c == ',' && !inFraction && sawPlaceholder) {
            pendingComma = true;
        } else if (c == '%') {
            percent = true;
            literal(c);
        } else if (c != '.' && c != ',') {
            literal(c);
        }
    }
    if (!sawPlaceholder) return prefix;  // a pattern without digit places is all literal text
    if (percent) {
        // Multiplies by 100 by moving two decimals into the integer part, padding first so that
        // two exist: 0.5 becomes "50". This has to come before rounding, so that 0.256 with "0%"
        // becomes 25.6 and then "26%".
        d.fraction.append(d.fraction.size() < 2 ? 2 - d.fraction.size() : 0, '0');
        d.integer += d.fraction.substr(0, 2);
        d.fraction.erase(0, 2);
        const std::size_t firstNonZero = d.integer.find_first_not_of('0');
        d.integer = firstNonZero == std::string::npos ? std::string() : d.integer.substr(firstNonZero);
    }
    // Rounds to the most decimals the pattern allows, then trims zeros back to the required count:
    // 2.50 with "0.0##" shows "2.5", and 2.0 with "0.##" shows "2" without a point.
    Round(d, static_cast<std::size_t>(fractionPlaces));
    while (static_cast<int>(d.fraction.size()) > minFraction && d.fraction.back() == '0') d.fraction.pop_back();
    const std::size_t firstNonZero = d.integer.find_first_not_of('0');
    std::string integer = firstNonZero == std::string::npos ? std::string() : d.integer.substr(firstNonZero);
    // Padding comes before grouping so that the added zeros are grouped too: 7 with "0,000" gives
    // "0,007". Without any "0" before the point the minimum is none, and the value zero under "#"
    // shows no digit.
    integer = PadLeft(integer, static_cast<std::size_t>(minInteger < 0 ? 0 : minInteger));
    if (grouping) integer = Grouped(integer);
    return Compose(d, prefix, integer, suffix);
}

// Counts the bytes that do not continue a UTF-8 sequence, so an accented letter of two bytes
// counts as one character when padding is worked out.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Ignores spaces at both ends, but the rest must be one whole number: "1x", "+5" and values too
// large for an int fail. A leading minus is accepted, which left alignment needs.
bool ParseInt(std::string_view text, int& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string CompositeFormat::FormatArgument(const std::string& argument, std::string_view formatString) {
    if (formatString.empty()) return argument;
    std::optional<Decimal> number = ParseDecimal(argument);
    if (!number) return argument;
    // One letter, alone or with up to two digits, is a standard format, such as "N" or "D3".
    // Anything else, such as "0#", "km" or the longer "D100", is read as a custom pattern.
    const bool standard = std::isalpha(static_cast<unsigned char>(formatString[0])) &&
                          (formatString.size() == 1 ||
                           (formatString.size() <= 3 &&
                            formatString.substr(1).find_first_not_of("0123456789") == std::string_view::npos));
    if (standard) {
        // Stays empty when no digits follow the letter, so that Standard applies its own default:
        // 2 for N and F, 1 for D.
        std::optional<int> precision;
        if (formatString.size() > 1) {
            int p = 0;
            ParseInt(formatString.substr(1), p);
            precision = p > MAX_PRECISION ? MAX_PRECISION : p;
        }
        return Standard(*number, formatString[0], precision, argument);
    }
    return Custom(*number, formatString);
}

std::string CompositeFormat::Format(std::string_view format, const std::vector<std::string>& arguments, bool* ok) {
    // Answers the whole input text, so the part already built in `out` is dropped.
    auto fail = [&] {
        if (ok) *ok = false;
        ZDCore::Debugger::Warning("malformed text format \"" + std::string(format) + "\"; shown unformatted",
                                  ZDCore::Subsystem::Localisation);
        return std::string(format);
    };
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // The brace that closes an item is skipped along with it, so one met here is either half
        // of an escaped pair or unmatched.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fail();
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) return fail();
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view formatString;
        // The colon is split off before the comma is looked for, because a format string may hold
        // commas itself: in "{0:#,##0}" the "##0" would otherwise be taken for an alignment.
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            formatString = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        std::string_view alignmentText;
        const std::size_t comma = item.find(',');
        if (comma != std::string_view::npos) {
            alignmentText = item.substr(comma + 1);
            item = item.substr(0, comma);
        }
        int index = -1;
        if (!ParseInt(item, index) || index < 0 || static_cast<std::size_t>(index) >= arguments.size()) return fail();
        int alignment = 0;
        // Tests for the comma, not for empty text, so "{0,}" counts as malformed while "{0}"
        // simply has no alignment.
        if (comma != std::string_view::npos && (!ParseInt(alignmentText, alignment) || std::abs(alignment) > MAX_ALIGNMENT))
            return fail();
        std::string value = FormatArgument(arguments[static_cast<std::size_t>(index)], formatString);
        const std::size_t width = static_cast<std::size_t>(std::abs(alignment));
        const std::size_t length = CodePoints(value);
        if (length < width) {
            if (alignment > 0)
                value.insert(0, width - length, ' ');
            else
                value.append(width - length, ' ');
        }
        out += value;
        // Leaves i on the closing brace; the loop's own step moves past it.
        i = close;
    }
    if (ok) *ok = true;
    return out;
}

}  // namespace ZDLocalisation
