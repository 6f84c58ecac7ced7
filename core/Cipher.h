#pragma once
// AES-256-GCM for the few secrets the kit keeps at rest (the creation key). The cipher lives in the crypto
// module (libbonk_crypto.so, over OpenSSL's libcrypto), loaded the first time a secret is sealed or opened,
// so a start that touches no secret never loads libcrypto. Random bytes come from the kernel.
// Stateless; callable from any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ZDCore::Utils {

/// Authenticated encryption. Static only.
class AuthenticatedCipher {
public:
    static constexpr size_t KEY_SIZE = 32, NONCE_SIZE = 12, TAG_SIZE = 16;

    /// The ciphertext of `plain` followed by its 16-byte tag, under a 32-byte key and a 12-byte nonce (never
    /// use one nonce twice with a key). nullopt when the sizes are wrong or the module cannot be loaded (the
    /// reason is logged once).
    static std::optional<std::string> Seal(std::string_view key, std::string_view nonce, std::string_view plain);
    /// The plain text of `sealed` (ciphertext followed by its tag, as Seal gives it). nullopt when it does not
    /// authenticate under this key and nonce, when the sizes are wrong, or when the module cannot be loaded.
    static std::optional<std::string> Open(std::string_view key, std::string_view nonce, std::string_view sealed);
    /// `size` bytes from the kernel's random generator; nullopt when it cannot give them.
    static std::optional<std::string> RandomBytes(size_t size);
};

}  // namespace ZDCore::Utils
