#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and "=" padding: the text form of gzip payloads and of
// HMAC signatures. Stateless; callable from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace ZDCore::Utils {

/// Standard Base64 codec. Static only.
class Base64 {
public:
    /// The padded Base64 text of the bytes (4 characters per 3 bytes, rounded up).
    static std::string Encode(std::string_view bytes);
    /// The bytes of a padded Base64 text, or nullopt when it is not one: a character outside the alphabet,
    /// a length (ignoring spaces, tabs and line breaks, which are skipped) that is not a multiple of four, or
    /// "=" anywhere but the last one or two places.
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace ZDCore::Utils
