/*
 * Turns bytes from OpenSSL's generator into lower-case hexadecimal text, passing a failure on as
 * nullopt.
 */
#include "backend/Ids.h"

#include <openssl/rand.h>

#include <vector>

namespace Nimbo::Ids {

std::optional<std::string> RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    // A count of zero skips the generator and yields an empty string, not nullopt.
    if (bytes > 0 && RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) return std::nullopt;
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        // High half first: 0xA7 becomes "a7".
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0x0F];
    }
    return out;
}

std::optional<std::string> NewObjectId() { return RandomHex(12); }

}  // namespace Nimbo::Ids
