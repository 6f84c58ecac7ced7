#include "engine/SystemInfo.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

namespace Engine {
namespace {

constexpr const char* UNAVAILABLE = "n/a";
// Salting keeps our identifier different from what any other program derives from the same file.
constexpr const char* ID_SALT = "bonkaroo.device-id.v1:";
constexpr size_t ID_HEX_DIGITS = 32;

// SHA-256 (FIPS 180-4). The engine links no crypto library, and this is its only use of a digest.
class Sha256 {
public:
    void Update(const std::string& bytes) {
        for (unsigned char c : bytes) {
            m_block[m_blockLen++] = c;
            if (m_blockLen == 64) {
                Compress();
                m_blockLen = 0;
            }
        }
        m_totalLen += bytes.size();
    }

    std::array<uint8_t, 32> Finish() {
        const uint64_t bitLen = m_totalLen * 8;
        m_block[m_blockLen++] = 0x80;
        if (m_blockLen > 56) {
            while (m_blockLen < 64) m_block[m_blockLen++] = 0;
            Compress();
            m_blockLen = 0;
        }
        while (m_blockLen < 56) m_block[m_blockLen++] = 0;
        for (int i = 7; i >= 0; --i) m_block[m_blockLen++] = static_cast<uint8_t>(bitLen >> (i * 8));
        Compress();
        std::array<uint8_t, 32> out{};
        for (size_t i = 0; i < 8; ++i)
            for (size_t b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<uint8_t>(m_state[i] >> (24 - 8 * b));
        return out;
    }

private:
    static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void Compress() {
        static constexpr uint32_t K[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(m_block[i * 4]) << 24) | (uint32_t(m_block[i * 4 + 1]) << 16) |
                   (uint32_t(m_block[i * 4 + 2]) << 8) | uint32_t(m_block[i * 4 + 3]);
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g; g = f; f = e; e = d + t1;
            d = c; c = b; b = a; a = t1 + t2;
        }
        m_state[0] += a; m_state[1] += b; m_state[2] += c; m_state[3] += d;
        m_state[4] += e; m_state[5] += f; m_state[6] += g; m_state[7] += h;
    }

    uint32_t m_state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t m_block[64] = {};
    size_t m_blockLen = 0;
    uint64_t m_totalLen = 0;
};

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t begin = s.find_first_not_of(ws);
    if (begin == std::string::npos) return {};
    size_t end = s.find_last_not_of(ws);
    return s.substr(begin, end - begin + 1);
}

std::mutex g_mutex;
std::optional<std::string> g_cached;
std::string g_override;

}  // namespace

std::string SystemInfo::IdentifierFromMachineIdFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return UNAVAILABLE;
    line = Trim(line);
    if (line.empty()) return UNAVAILABLE;
    return IdentifierOf(line);
}

std::string SystemInfo::IdentifierOf(const std::string& line) {
    Sha256 sha;
    sha.Update(ID_SALT);
    sha.Update(line);
    const auto digest = sha.Finish();
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < ID_HEX_DIGITS / 2; ++i) {
        id += HEX[digest[i] >> 4];
        id += HEX[digest[i] & 0xf];
    }
    return id;
}

const std::string& SystemInfo::DeviceUniqueIdentifier() {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
    if (!g_cached) {
        if (const char* stand = std::getenv("BONKAROO_DEVICE_ID"); stand != nullptr && *stand != '\0') {
            g_cached = IdentifierOf(stand);
            return *g_cached;
        }
        std::string id = IdentifierFromMachineIdFile("/etc/machine-id");
        if (id == UNAVAILABLE) id = IdentifierFromMachineIdFile("/var/lib/dbus/machine-id");
        g_cached = std::move(id);
    }
    return *g_cached;
}

void SystemInfo::SetDeviceUniqueIdentifierForTests(std::string id) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(id);
}

}  // namespace Engine
