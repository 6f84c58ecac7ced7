/*
 * Looks up query values and headers by linear scan, the first match winning, and tests the client
 * address text for loopback.
 */
#include "backend/HttpTypes.h"

#include <strings.h>

namespace Nimbo {

const std::string_view* HttpRequest::Query(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) return &value;
    }
    return nullptr;
}

const std::string_view* HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Equal lengths keep strncasecmp inside both views and stop a mere prefix from matching.
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return &value;
    }
    return nullptr;
}

bool HttpRequest::FromLoopback() const {
    std::string_view addr = remoteAddr;
    if (addr == "::1") return true;
    if (addr.substr(0, 7) == "::ffff:") addr.remove_prefix(7);
    return addr.substr(0, 4) == "127.";
}

}  // namespace Nimbo
