#pragma once
// SHA-256 (FIPS 180-4) and MD5 (RFC 1321), computed here rather than through a crypto library: the device
// identifier and the kit's signatures and fingerprints are needed from the first frame on, and loading and
// configuring a general crypto library for a few digests would cost every start several milliseconds.
// Neither branches on nor indexes by the data, so their timing does not depend on it. SHA-256 uses the
// processor's SHA extensions when it has them. Feed bytes with
// Update (any number of calls), then take the digest once with Finish.
// Ownership: plain values. One thread at a time per object.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Engine {

namespace detail {
struct Sha256State;
struct Md5State;

/// The block framing both digests share: 64-byte blocks, then 0x80, zeros and the message's bit length in
/// the last 8 bytes.
template <class State>
class BlockDigest {
public:
    using Digest = typename State::Digest;

    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    /// The digest of everything fed; the object is spent after.
    Digest Finish();

private:
    State m_state;
    unsigned char m_block[64] = {};
    size_t m_used = 0;
    uint64_t m_total = 0;
};

struct Sha256State {
    using Digest = std::array<uint8_t, 32>;
    static constexpr bool BIG_ENDIAN_LENGTH = true;
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    void Compress(const unsigned char* block);
    Digest Output() const;
};

struct Md5State {
    using Digest = std::array<uint8_t, 16>;
    static constexpr bool BIG_ENDIAN_LENGTH = false;
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    void Compress(const unsigned char* block);
    Digest Output() const;
};

/// SHA-256 runs on the processor's SHA extensions where it has them (x86-64), else on the portable rounds.
/// false keeps it on the portable rounds for the process, true goes back to the default; answers whether
/// the extensions are in use after the call. Both give the same digests: this exists to check that.
bool Sha256HardwareRounds(bool use);

extern template class BlockDigest<Sha256State>;
extern template class BlockDigest<Md5State>;
}  // namespace detail

/// SHA-256: a 32-byte digest.
using Sha256 = detail::BlockDigest<detail::Sha256State>;
/// MD5: a 16-byte digest. For identity only, never for security.
using Md5 = detail::BlockDigest<detail::Md5State>;

}  // namespace Engine
