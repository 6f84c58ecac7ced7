#pragma once
// The crypto module's entry point (libbonk_crypto.so, CryptoModule.cpp): plain C types only, so the module
// needs nothing of the program's. Both functions return 1 on success, 0 otherwise.
#include <cstddef>

namespace ZDCore::Utils::detail {

struct CipherApi {
    /// AES-256-GCM: `out` receives `size` ciphertext bytes, `tag` 16 bytes.
    int (*seal)(const unsigned char* key, const unsigned char* nonce, const unsigned char* plain, size_t size,
                unsigned char* out, unsigned char* tag);
    /// AES-256-GCM: `out` receives `size` plain bytes when `tag` authenticates them.
    int (*open)(const unsigned char* key, const unsigned char* nonce, const unsigned char* cipher, size_t size,
                const unsigned char* tag, unsigned char* out);
};

/// The module's entry point ("BonkCipherApi"): the table, valid for the process.
using CipherApiFn = const CipherApi* (*)();

}  // namespace ZDCore::Utils::detail
