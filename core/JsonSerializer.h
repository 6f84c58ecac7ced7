#pragma once
// The JSON text codec used for every JSON text the kit reads or writes (save buckets, backend payloads and
// answers, language files, the analytics store). Two class names, one implementation: `JsonSerializer`
// (ZDCore::Utils) and `JSON` (global namespace, used by the backend client).
//
// Reading is lenient in the ways the kit's data relies on: repeated, leading and trailing commas inside
// objects and arrays are skipped, text after the first value is ignored, and numbers are typed by their text:
//   contains "."            -> float (32-bit)
//   otherwise <= 9 chars    -> int32
//   10 or 11 chars          -> int32 when |n| < 2^31, else int64
//   more                    -> int64
// ("1e5" has no "." and is not an integer, so it fails; a float too large for 32 bits fails however large it
// is, one too small becomes 0). Any failure gives null and success = false, never
// partial data. Nesting deeper than MAX_DEPTH fails too. Strings come out as UTF-8; bytes of the text that are
// not valid UTF-8 become U+FFFD, so every decoded string can be written back.
//
// Writing puts ", " between members and elements and nothing else between tokens; strings escape '"' '\\'
// \b \t \n \f \r, keep 0x20..0x7E as they are and write every other character as \uXXXX UTF-16 code units
// in lowercase hex (a character outside the basic plane becomes a surrogate pair). Floating numbers are
// widened to double and written with at most 15 significant digits ("3", "0.100000001490116", "1E+15",
// "1E-05"); integers are written exactly.
//
// Stateless: every call is independent, safe from any thread. (Each thread keeps scratch memory between calls
// so that decoding does not regrow it every time; never content.)
#include <optional>
#include <string>
#include <string_view>

#include "core/Json.h"

namespace ZDCore::Utils {

/// The codec. Static only; no state.
class JsonSerializer {
public:
    /// Deepest nesting of objects and arrays a decode accepts; deeper text fails (bounds the recursion).
    static constexpr int MAX_DEPTH = 512;

    /// The value decoded from the text, or null on failure. A default-constructed (null) string_view is the
    /// "no text" case: null, and counted as success by the overload below; an empty text is a failure.
    static JsonValue JsonDecode(std::string_view json);
    /// The same; `success` tells whether decoding succeeded (false means the result is null).
    static JsonValue JsonDecode(std::string_view json, bool& success);
    /// The JSON text of the value, or nullopt when it (or anything inside it) cannot be written: a NaN or
    /// infinite number. Invalid UTF-8 in a string is written as U+FFFD (one per maximal bad subsequence).
    static std::optional<std::string> JsonEncode(const JsonValue& json);
};

}  // namespace ZDCore::Utils

/// The backend client's name for the same codec; identical behaviour (it forwards to JsonSerializer).
class JSON {
public:
    using Value = ZDCore::Utils::JsonValue;
    using Table = ZDCore::Utils::JsonTable;
    using List = ZDCore::Utils::JsonList;

    /// See ZDCore::Utils::JsonSerializer::JsonDecode.
    static Value JsonDecode(std::string_view json) { return ZDCore::Utils::JsonSerializer::JsonDecode(json); }
    /// See ZDCore::Utils::JsonSerializer::JsonDecode.
    static Value JsonDecode(std::string_view json, bool& success) {
        return ZDCore::Utils::JsonSerializer::JsonDecode(json, success);
    }
    /// See ZDCore::Utils::JsonSerializer::JsonEncode.
    static std::optional<std::string> JsonEncode(const Value& json) {
        return ZDCore::Utils::JsonSerializer::JsonEncode(json);
    }
};
