/*
 * Builds text signatures and fingerprints from the engine's digest classes. GetHMAC encodes the
 * raw result of HmacSha256, and ConstantTimeEquals compares two such texts; the MD5 path is
 * separate and writes its own hexadecimal. Each call uses its own digest objects.
 */
#include "core/Crypto.h"

#include <cstring>

#include "core/Base64.h"
#include "engine/Digest.h"

namespace ZDCore::Utils {
namespace {

// SHA-256's block size in bytes, to which HMAC brings every key.
constexpr size_t BLOCK = 64;

// HMAC (RFC 2104) over the engine's SHA-256.
Engine::Sha256::Digest HmacSha256(std::string_view key, std::string_view message) {
    unsigned char padded[BLOCK] = {};
    // A 64-byte key is used as it is; a 65-byte key becomes its 32-byte digest followed by 32 zero
    // bytes.
    if (key.size() > BLOCK) {
        Engine::Sha256 keyHash;
        keyHash.Update(key);
        const auto digest = keyHash.Finish();
        std::memcpy(padded, digest.data(), digest.size());
    } else if (!key.empty()) {
        std::memcpy(padded, key.data(), key.size());
    }
    unsigned char pad[BLOCK];
    for (size_t i = 0; i < BLOCK; ++i) pad[i] = padded[i] ^ 0x36;
    Engine::Sha256 inner;
    inner.Update(pad, BLOCK);
    inner.Update(message);
    const auto innerDigest = inner.Finish();
    // Starts again from the padded key, because pad still holds the inner mask.
    for (size_t i = 0; i < BLOCK; ++i) pad[i] = padded[i] ^ 0x5c;
    Engine::Sha256 outer;
    outer.Update(pad, BLOCK);
    outer.Update(innerDigest.data(), innerDigest.size());
    return outer.Finish();
}

}  // namespace

std::string Crypto::GetHMAC(std::string_view key, std::string_view message) {
    const auto digest = HmacSha256(key, message);
    return Base64::Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Every byte is looked at whatever the earlier ones held; volatile keeps the compiler from ending early.
    volatile unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string Encryption::CalculateMD5Hash(std::string_view text) {
    Engine::Md5 md5;
    md5.Update(text);
    const auto digest = md5.Finish();
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out(digest.size() * 2, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        // High half first: byte 0x3F gives '3', then 'F'.
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0xF];
    }
    return out;
}

}  // namespace ZDCore::Utils
