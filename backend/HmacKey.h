#pragma once
// An HMAC-SHA256 key prepared once and used for many signatures: the same result as the kit's
// Crypto::GetHMAC(key, message) (Base64 of HMAC-SHA256), without setting the key up and looking the
// algorithm up again for every message. The server checks one signature per request with the same few keys,
// which the kit's one-shot call cannot serve cheaply.
//
// Ownership: owns its OpenSSL context. One thread at a time (the server keeps one per request thread and
// player).
#include <string>
#include <string_view>

struct evp_mac_ctx_st;

namespace Nimbo {

/// A prepared HMAC-SHA256 key.
class HmacKey {
public:
    /// Prepares `key` (its bytes). Valid() is false when OpenSSL refused it; Sign then falls back to the kit.
    explicit HmacKey(std::string_view key);
    ~HmacKey();
    HmacKey(const HmacKey&) = delete;
    HmacKey& operator=(const HmacKey&) = delete;

    /// True when the key was prepared.
    bool Valid() const { return m_ctx != nullptr; }
    /// Base64 of HMAC-SHA256 of the message's bytes: 44 characters, as Crypto::GetHMAC gives.
    std::string Sign(std::string_view message) const;

private:
    std::string m_key;  // kept for the fallback path only
    evp_mac_ctx_st* m_ctx = nullptr;
};

}  // namespace Nimbo
