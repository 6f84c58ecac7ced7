#include "core/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/Base64.h"
#include "core/Debugger.h"

namespace ZDCore::Utils {

std::string Crypto::GetHMAC(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A zero-length key still needs a valid pointer.
    static const unsigned char s_empty = 0;
    const void* keyBytes = key.empty() ? &s_empty : static_cast<const void*>(key.data());
    const auto* data = message.empty() ? &s_empty : reinterpret_cast<const unsigned char*>(message.data());
    if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), data, message.size(), digest, &length)) {
        Debugger::Error("Crypto: HMAC-SHA256 failed");
        return {};
    }
    return Base64::Encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Encryption::CalculateMD5Hash(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const char s_empty = 0;
    if (!EVP_Digest(text.empty() ? &s_empty : text.data(), text.size(), digest, &length, EVP_md5(), nullptr)) {
        Debugger::Error("Encryption: MD5 failed");
        return {};
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0xF];
    }
    return out;
}

}  // namespace ZDCore::Utils
