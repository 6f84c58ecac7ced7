/*
 * Computes SHA-256 and MD5 over data that arrives in pieces of any size. Update cuts the stream
 * into 64-byte blocks and hands each to the state's Compress, which folds it into the chaining
 * words h; Finish pads the last block, compresses it and lets Output write h as bytes. For
 * SHA-256, Compress goes through a process-wide function pointer that is chosen on first use.
 * Finish leaves the padding in the state, so an object serves for one message only.
 */
#include "engine/Digest.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace Engine::detail {
namespace {

constexpr size_t BLOCK = 64;

// For both rotations n must lie between 1 and 31, since shifting a 32-bit value by 32 is
// undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Bytes 01 02 03 04 load as 0x01020304 here and as 0x04030201 in LoadLittle, whatever the
// machine's own byte order. The casts come before the shifts so that the top byte never lands in a
// signed int's sign bit.
inline uint32_t LoadBig(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint32_t LoadLittle(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t SHA256_K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// MD5's sine-derived constants and per-round shifts.
constexpr uint32_t MD5_K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int MD5_SHIFT[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The portable rounds.
void CompressPortable(uint32_t* h, const unsigned char* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig(block + 4 * i);
    // The 16 message words are stretched to 64, each built from words 16, 15, 7 and 2 places back,
    // so the loop must run upwards.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + SHA256_K[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from the last variable to the first, so each takes its neighbour's old
        // value. Here e needs the old d, which the next line overwrites.
        k = g, g = f, f = e, e = d + t1;
        d = c, c = b, b = a, a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

#if defined(__x86_64__)
// The same rounds on the processor's SHA extensions: four rounds per pair of instructions. The state is kept
// as ABEF and CDGH, the order the instructions want.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressShaExtensions(uint32_t* h, const unsigned char* block) {
    // Reverses the bytes inside each 32-bit lane, the vector form of LoadBig.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4));
    abcd = _mm_shuffle_epi32(abcd, 0xB1);                   // CDAB
    efgh = _mm_shuffle_epi32(efgh, 0x1B);                   // EFGH
    __m128i state0 = _mm_alignr_epi8(abcd, efgh, 8);        // ABEF
    __m128i state1 = _mm_blend_epi16(efgh, abcd, 0xF0);     // CDGH
    const __m128i save0 = state0, save1 = state1;

    __m128i w[4];
    // Each pass does four rounds, 64 in all. w is a ring of the last four word groups: at i = 5,
    // w[1] still holds words 4 to 7 and is replaced by words 20 to 23.
    for (int i = 0; i < 16; ++i) {
        __m128i& wi = w[i % 4];
        if (i < 4) {
            wi = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteSwap);
        } else {
            // W[t] = W[t-16] + s0(W[t-15]) + W[t-7] + s1(W[t-2]), four at a time.
            __m128i next = _mm_sha256msg1_epu32(w[i % 4], w[(i + 1) % 4]);
            // Joins the two latest groups and drops the lowest word, which leaves W[t-7] to W[t-4]
            // in the four lanes.
            next = _mm_add_epi32(next, _mm_alignr_epi8(w[(i + 3) % 4], w[(i + 2) % 4], 4));
            wi = _mm_sha256msg2_epu32(next, w[(i + 3) % 4]);
        }
        __m128i message = _mm_add_epi32(wi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(SHA256_K + 4 * i)));
        // Each instruction runs two rounds on the two low words of message and yields the new
        // ABEF; the old ABEF then serves as CDGH. So the two states swap roles, and after the
        // second call they are back in place.
        state1 = _mm_sha256rnds2_epu32(state1, state0, message);
        // Brings the two upper words down for the second pair of rounds.
        message = _mm_shuffle_epi32(message, 0x0E);
        state0 = _mm_sha256rnds2_epu32(state0, state1, message);
    }
    state0 = _mm_add_epi32(state0, save0);
    state1 = _mm_add_epi32(state1, save1);

    const __m128i feba = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);               // DCHG
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_blend_epi16(feba, state1, 0xF0));      // ABCD
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_alignr_epi8(state1, feba, 8));     // EFGH
}
#endif

using CompressFn = void (*)(uint32_t*, const unsigned char*);

CompressFn DetectCompress() {
#if defined(__x86_64__)
    // SSSE3 and SSE4.1: leaf 1, ECX bits 9 and 19; the SHA extensions: leaf 7, EBX bit 29.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 7 is asked only when the vector instructions are present, and a leaf the processor does
    // not offer makes the call return 0, which ends on the portable rounds.
    const bool vector = __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 9)) != 0 && (c & (1u << 19)) != 0;
    if (vector && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) != 0) return &CompressShaExtensions;
#endif
    return &CompressPortable;
}

std::atomic<CompressFn> g_compress{nullptr};

}  // namespace

void Sha256State::Compress(const unsigned char* block) {
    // Relaxed order is enough because the pointer publishes no other data. Threads that find it
    // null at the same time each run the detection and reach the same answer.
    CompressFn compress = g_compress.load(std::memory_order_relaxed);
    if (compress == nullptr) {
        compress = DetectCompress();
        g_compress.store(compress, std::memory_order_relaxed);
    }
    compress(h, block);
}

bool Sha256HardwareRounds(bool use) {
    const CompressFn detected = DetectCompress();
    g_compress.store(use ? detected : &CompressPortable, std::memory_order_relaxed);
    // Without the extensions, detected is the portable function itself, so even a call with true
    // answers false.
    return use && detected != &CompressPortable;
}

Sha256State::Digest Sha256State::Output() const {
    Digest out{};
    // Writes each word with its high byte first: i = 5 takes h[1] >> 16, the second byte of the
    // second word.
    for (int i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

void Md5State::Compress(const unsigned char* block) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = LoadLittle(block + 4 * i);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        // Each group of 16 steps has its own mixing function and its own order of reading the
        // message words. Step 17 is in round 1 and reads word (5 * 17 + 1) % 16 = 6, rotated by
        // MD5_SHIFT[1][1] = 9.
        switch (round) {
            case 0: f = (b & c) | (~b & d), g = i; break;
            case 1: f = (d & b) | (~d & c), g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d, g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d), g = (7 * i) % 16; break;
        }
        const uint32_t next = b + Rotl(a + f + MD5_K[i] + m[g], MD5_SHIFT[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d;
}

Md5State::Digest Md5State::Output() const {
    Digest out{};
    // Low byte first, the reverse of SHA-256: i = 5 takes h[1] >> 8.
    for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(h[i / 4] >> (8 * (i % 4)));
    return out;
}

// Between calls m_block holds fewer than 64 waiting bytes. With 60 waiting and 100 new, 4 complete
// the block, 64 are compressed straight from the caller's memory and 32 are kept for later.
template <class State>
void BlockDigest<State>::Update(const void* data, size_t size) {
    // An empty view may carry a null pointer, which must not reach memcpy.
    if (size == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_total += size;
    if (m_used > 0) {
        const size_t take = std::min(size, BLOCK - m_used);
        std::memcpy(m_block + m_used, bytes, take);
        m_used += take;
        bytes += take;
        size -= take;
        if (m_used < BLOCK) return;
        m_state.Compress(m_block);
        m_used = 0;
    }
    for (; size >= BLOCK; bytes += BLOCK, size -= BLOCK) m_state.Compress(bytes);
    if (size > 0) std::memcpy(m_block, bytes, size);
    m_used = size;
}

template <class State>
typename State::Digest BlockDigest<State>::Finish() {
    // The length counts message bytes only; the padding is written directly into m_block and does
    // not touch m_total.
    const uint64_t bits = m_total * 8;
    // There is room for this byte, since Update never leaves the block full.
    m_block[m_used++] = 0x80;
    // The length needs the last 8 bytes. After 55 leftover bytes m_used is 56 and it still fits;
    // after 56 it is 57, so this block is filled with zeros and the length goes into another.
    if (m_used > BLOCK - 8) {
        std::memset(m_block + m_used, 0, BLOCK - m_used);
        m_state.Compress(m_block);
        m_used = 0;
    }
    std::memset(m_block + m_used, 0, BLOCK - 8 - m_used);
    for (int i = 0; i < 8; ++i)
        m_block[BLOCK - 8 + i] = static_cast<unsigned char>(bits >> (State::BIG_ENDIAN_LENGTH ? 56 - 8 * i : 8 * i));
    m_state.Compress(m_block);
    return m_state.Output();
}

// The member templates are defined only in this file, and the header declares both instantiations
// extern, so other files link against these two.
template class BlockDigest<Sha256State>;
template class BlockDigest<Md5State>;

}  // namespace Engine::detail
