/*
 * Derives a stable device identifier by hashing a salt followed by a machine-specific line, and
 * keeps the result for the life of the process. A test override comes first, then the cached
 * value, then the environment variable, then the two machine-id files in turn. One mutex guards
 * both the override and the cache.
 */
#include "engine/SystemInfo.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

#include "engine/Digest.h"

namespace Engine {
namespace {

constexpr const char* UNAVAILABLE = "n/a";
// Salting keeps our identifier different from what any other program derives from the same file.
constexpr const char* ID_SALT = "bonkaroo.device-id.v1:";
// Half of a SHA-256: 16 of its 32 bytes, at two digits each.
constexpr size_t ID_HEX_DIGITS = 32;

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
    sha.Update(std::string_view(ID_SALT));
    sha.Update(line);
    const auto digest = sha.Finish();
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < ID_HEX_DIGITS / 2; ++i) {
        // High four bits first, so a byte of 0xa7 becomes "a7".
        id += HEX[digest[i] >> 4];
        id += HEX[digest[i] & 0xf];
    }
    return id;
}

const std::string& SystemInfo::DeviceUniqueIdentifier() {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
    // An "n/a" result is cached too, so an id file that appears later is not noticed until the
    // next run. The variable's value is hashed untrimmed, unlike a file's line.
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
