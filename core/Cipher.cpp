/*
 * Seals and opens byte strings through a function table fetched from a separately loaded module,
 * and reads random bytes straight from the kernel. Seal and Open check sizes before calling Api(),
 * so a badly sized call does not trigger the load. The nonce is not part of the sealed output; the
 * caller must keep it to open the text again.
 */
#include "core/Cipher.h"

#include <sys/random.h>

#include <cerrno>

#include "core/Debugger.h"
#include "core/cipher/CipherApi.h"
#include "engine/Modules.h"

namespace ZDCore::Utils {
namespace {

constexpr const char* CRYPTO_MODULE = "libbonk_crypto.so";

const detail::CipherApi* Api() {
    // The static is initialised once, even with several threads calling. A failed load is
    // remembered too, so later calls return null without trying again.
    static const detail::CipherApi* s_api = [] {
        std::string why;
        void* entry = Engine::Modules::Entry(CRYPTO_MODULE, "BonkCipherApi", &why);
        const detail::CipherApi* api = entry ? reinterpret_cast<detail::CipherApiFn>(entry)() : nullptr;
        if (api == nullptr) Debugger::Error("no cipher: " + why);
        return api;
    }();
    return s_api;
}

const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

}  // namespace

std::optional<std::string> AuthenticatedCipher::Seal(std::string_view key, std::string_view nonce,
                                                     std::string_view plain) {
    if (key.size() != KEY_SIZE || nonce.size() != NONCE_SIZE) return std::nullopt;
    const detail::CipherApi* api = Api();
    if (api == nullptr) return std::nullopt;
    // A 20-byte plain text gives 36 bytes: ciphertext at 0 to 19, tag at 20 to 35.
    std::string out(plain.size() + TAG_SIZE, '\0');
    if (api->seal(U(key), U(nonce), U(plain), plain.size(), U(out), U(out) + plain.size()) != 1) return std::nullopt;
    return out;
}

std::optional<std::string> AuthenticatedCipher::Open(std::string_view key, std::string_view nonce,
                                                     std::string_view sealed) {
    // The minimum length keeps the unsigned subtraction below from wrapping. Exactly 16 bytes is a
    // tag alone, for an empty plain text.
    if (key.size() != KEY_SIZE || nonce.size() != NONCE_SIZE || sealed.size() < TAG_SIZE) return std::nullopt;
    const detail::CipherApi* api = Api();
    if (api == nullptr) return std::nullopt;
    const size_t size = sealed.size() - TAG_SIZE;
    std::string out(size, '\0');
    if (api->open(U(key), U(nonce), U(sealed), size, U(sealed) + size, U(out)) != 1) return std::nullopt;
    return out;
}

std::optional<std::string> AuthenticatedCipher::RandomBytes(size_t size) {
    std::string out(size, '\0');
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at the first unfilled byte.
    for (size_t filled = 0; filled < size;) {
        const ssize_t got = getrandom(U(out) + filled, size - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        filled += static_cast<size_t>(got);
    }
    return out;
}

}  // namespace ZDCore::Utils
