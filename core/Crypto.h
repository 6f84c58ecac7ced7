#pragma once
// The kit's hashing helpers over the engine's digests (engine/Digest.h; no crypto library is loaded for
// them): HMAC-SHA256 signatures (queue keys, request signatures, the install id) and MD5 fingerprints
// (vendor and advertising ids, cache file names). The cipher for secrets at rest is core/Cipher.h.
// Texts are hashed as their bytes (the kit's texts are UTF-8; the ones it signs are plain ASCII).
// Stateless; callable from any thread.
#include <string>
#include <string_view>

namespace ZDCore::Utils {

/// HMAC signatures. Static only.
class Crypto {
public:
    /// Base64 (standard, padded) of HMAC-SHA256 of the message's bytes keyed with the key's bytes: always
    /// 44 characters.
    static std::string GetHMAC(std::string_view key, std::string_view message);
    /// True when the two texts are equal, taking the same time for any two texts of the same length: compare
    /// signatures with this, never with ==, so the comparison leaks nothing about where they differ.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

/// MD5 fingerprints. Static only.
class Encryption {
public:
    /// MD5 of the text's bytes as 32 upper-case hexadecimal digits. Not for security, only identity.
    static std::string CalculateMD5Hash(std::string_view text);
};

}  // namespace ZDCore::Utils
