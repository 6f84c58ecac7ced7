#include "backend/HmacKey.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "core/Base64.h"
#include "core/Crypto.h"

namespace Nimbo {
namespace {

// Looked up once for the process: the lookup takes a lock that every request thread would contend for.
EVP_MAC* Hmac() {
    static EVP_MAC* s_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return s_mac;
}

}  // namespace

HmacKey::HmacKey(std::string_view key) : m_key(key) {
    EVP_MAC* mac = Hmac();
    if (!mac) return;
    m_ctx = EVP_MAC_CTX_new(mac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    static const unsigned char s_empty = 0;
    const auto* bytes = key.empty() ? &s_empty : reinterpret_cast<const unsigned char*>(key.data());
    if (m_ctx && EVP_MAC_init(m_ctx, bytes, key.size(), params) != 1) {
        EVP_MAC_CTX_free(m_ctx);
        m_ctx = nullptr;
    }
}

HmacKey::~HmacKey() { EVP_MAC_CTX_free(m_ctx); }

std::string HmacKey::Sign(std::string_view message) const {
    if (!m_ctx) return ZDCore::Utils::Crypto::GetHMAC(m_key, message);
    unsigned char digest[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    // Initialising without a key starts a new message with the key already set up.
    const bool ok = EVP_MAC_init(m_ctx, nullptr, 0, nullptr) == 1 &&
                    EVP_MAC_update(m_ctx, reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1 &&
                    EVP_MAC_final(m_ctx, digest, &length, sizeof(digest)) == 1;
    if (!ok) return ZDCore::Utils::Crypto::GetHMAC(m_key, message);
    return ZDCore::Utils::Base64::Encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace Nimbo
