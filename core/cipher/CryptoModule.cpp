// The crypto module (libbonk_crypto.so): AES-256-GCM over OpenSSL's libcrypto, for AuthenticatedCipher.
// The program is not linked against libcrypto; this module is loaded the first time a secret is sealed or
// opened.
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "core/cipher/CipherApi.h"

namespace {

constexpr int NONCE_SIZE = 12, TAG_SIZE = 16;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A zero-length buffer still needs a valid pointer.
const unsigned char* NonNull(const unsigned char* p) {
    static const unsigned char s_empty = 0;
    return p != nullptr ? p : &s_empty;
}

// One pass of AES-256-GCM over `size` bytes: encrypting writes the tag, decrypting checks it.
int Run(bool encrypt, const unsigned char* key, const unsigned char* nonce, const unsigned char* in, size_t size,
        unsigned char* out, unsigned char* tag) {
    if (size > INT_MAX) return 0;
    Context c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const int enc = encrypt ? 1 : 0;
    int len = 0, total = 0;
    if (!c || EVP_CipherInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_SIZE, nullptr) != 1 ||
        EVP_CipherInit_ex(c.get(), nullptr, nullptr, key, nonce, enc) != 1 ||
        EVP_CipherUpdate(c.get(), out, &len, NonNull(in), static_cast<int>(size)) != 1)
        return 0;
    total = len;
    if (!encrypt && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag) != 1) return 0;
    if (EVP_CipherFinal_ex(c.get(), out + total, &len) != 1) return 0;
    if (encrypt && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE, tag) != 1) return 0;
    return static_cast<size_t>(total + len) == size ? 1 : 0;
}

int Seal(const unsigned char* key, const unsigned char* nonce, const unsigned char* plain, size_t size,
         unsigned char* out, unsigned char* tag) {
    return Run(true, key, nonce, plain, size, out, tag);
}

int Open(const unsigned char* key, const unsigned char* nonce, const unsigned char* cipher, size_t size,
         const unsigned char* tag, unsigned char* out) {
    unsigned char expected[TAG_SIZE];
    std::copy(tag, tag + TAG_SIZE, expected);
    return Run(false, key, nonce, cipher, size, out, expected);
}

}  // namespace

/// The module's one entry point, looked up by AuthenticatedCipher on its first use.
extern "C" __attribute__((visibility("default"))) const ZDCore::Utils::detail::CipherApi* BonkCipherApi() {
    static const ZDCore::Utils::detail::CipherApi api{&Seal, &Open};
    return &api;
}
