/*
 * Percent-encodes text byte by byte, and builds or classifies links. The functions keep no state,
 * and the two classifiers share one case-insensitive prefix test.
 */
#include "engine/web/Url.h"

#include <cctype>

namespace Engine::Url {

std::string Escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Reading each byte as unsigned keeps values from 0x80 up positive, so c >> 4 stays inside
    // HEX: byte 0xC3 gives indexes 12 and 3, written "%C3".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

std::string MailTo(std::string_view recipient, std::string_view subject, std::string_view body) {
    return "mailto:" + std::string(recipient) + "?subject=" + Escape(subject) + "&body=" + Escape(body);
}

namespace {
// True when `url` starts with the lower-case `scheme` (any case) and has something after it.
bool HasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return true;
}
}  // namespace

bool IsWebUrl(std::string_view url) { return HasScheme(url, "http://") || HasScheme(url, "https://"); }

bool IsStoreUrl(std::string_view url) { return HasScheme(url, "market://") || HasScheme(url, "itms-apps://"); }

}  // namespace Engine::Url
