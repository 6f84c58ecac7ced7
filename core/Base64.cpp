/*
 * Converts between raw bytes and padded Base64 text. Encode packs three bytes into a 24-bit number
 * and writes it as four 6-bit digits; Decode reverses this with a lookup table built at compile
 * time, which sorts each input byte into digit, padding, skippable or invalid.
 */
#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace ZDCore::Utils {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Digits only use 0 to 63, so these markers can share the table without clashing.
constexpr uint8_t INVALID = 0xFF, PAD = 0xFE, SKIP = 0xFD;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = INVALID;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(ALPHABET[i])] = static_cast<uint8_t>(i);
    t['='] = PAD;
    t[' '] = t['\t'] = t['\n'] = t['\r'] = SKIP;
    return t;
}
constexpr auto DECODE = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, and empty input
    // gives none.
    out.resize((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0, o = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8) | p[i + 2];
        out[o++] = ALPHABET[v >> 18];
        out[o++] = ALPHABET[(v >> 12) & 63];
        out[o++] = ALPHABET[(v >> 6) & 63];
        out[o++] = ALPHABET[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits. The single byte 0x4D gives v = 0x4D0000, digits 19 and
        // 16, hence "TQ==".
        const uint32_t v = (uint32_t{p[i]} << 16) | (rest == 2 ? uint32_t{p[i + 1]} << 8 : 0);
        out[o++] = ALPHABET[v >> 18];
        out[o++] = ALPHABET[(v >> 12) & 63];
        out[o++] = rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

std::optional<std::string> Base64::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint8_t group[4];
    int filled = 0;
    bool ended = false;  // a padded group was read: nothing may follow
    for (unsigned char c : text) {
        const uint8_t v = DECODE[c];
        if (v == SKIP) continue;
        if (v == INVALID || ended) return std::nullopt;
        group[filled++] = v;
        if (filled < 4) continue;
        filled = 0;
        // "=" only in the last two places, and "x=" never followed by a character.
        if (group[0] == PAD || group[1] == PAD || (group[2] == PAD && group[3] != PAD)) return std::nullopt;
        const int padding = (group[2] == PAD) + (group[3] == PAD);
        const uint32_t n = (uint32_t{group[0]} << 18) | (uint32_t{group[1]} << 12) |
                           (padding < 2 ? uint32_t{group[2]} << 6 : 0) | (padding < 1 ? uint32_t{group[3]} : 0);
        out.push_back(static_cast<char>(n >> 16));
        if (padding < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(n & 0xFF));
        ended = padding > 0;
    }
    // An incomplete last group is refused, so "TQ" without its padding fails, while empty text
    // decodes to an empty string.
    if (filled != 0) return std::nullopt;
    return out;
}

}  // namespace ZDCore::Utils
