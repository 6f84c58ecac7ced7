/*
 * Turns a POSIX locale name into a locale text and a country code. The name comes from the
 * override or else the environment, and Split cuts it into the parts that both conversions use. A
 * country override affects GetCountry alone and leaves the locale text as it was.
 */
#include "platform/DeviceLocation.h"

#include <cctype>
#include <cstdlib>

namespace Platform {
namespace {

std::string s_localeOverride;
std::string s_countryOverride;

constexpr std::string_view DEFAULT_TEXT = "en-GB";
constexpr std::string_view DEFAULT_COUNTRY = "GB";

// The language and territory parts of "ll_TT.encoding@modifier" (either may be empty).
struct PosixParts {
    std::string language;
    std::string territory;
    // When this is set the callers answer their defaults and ignore the other two fields.
    bool isDefault = false;  // C, POSIX or nothing
};

PosixParts Split(std::string_view name) {
    PosixParts parts;
    if (auto at = name.find('@'); at != std::string_view::npos) name = name.substr(0, at);
    if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty() || name == "C" || name == "POSIX") {
        parts.isDefault = true;
        return parts;
    }
    // Both separators are accepted, so "pt-BR" works like "pt_BR". Without one, sep is npos and
    // substr takes the whole name: "DE" gives the language "de" and no territory.
    auto sep = name.find_first_of("_-");
    parts.language = std::string(name.substr(0, sep));
    if (sep != std::string_view::npos) parts.territory = std::string(name.substr(sep + 1));
    for (char& c : parts.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : parts.territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name such as "_BR" has a territory but no language, and counts as the default as a whole.
    if (parts.language.empty()) parts.isDefault = true;
    return parts;
}

std::string FirstOf(const char* value) {
    if (value == nullptr) return {};
    std::string_view v(value);
    // Without a colon, find gives npos and the whole value is kept.
    return std::string(v.substr(0, v.find(':')));
}

}  // namespace

std::string DeviceLocation::LocaleTextFromPosix(std::string_view posixLocale) {
    PosixParts p = Split(posixLocale);
    if (p.isDefault) return std::string(DEFAULT_TEXT);
    if (p.territory.empty()) return p.language;
    if (p.language == "zh" && (p.territory == "TW" || p.territory == "HK" || p.territory == "MO"))
        return "zh-Hant-" + p.territory;
    return p.language + "-" + p.territory;
}

std::string DeviceLocation::TerritoryFromPosix(std::string_view posixLocale) {
    PosixParts p = Split(posixLocale);
    if (p.isDefault) return std::string(DEFAULT_COUNTRY);
    return p.territory;
}

std::string DeviceLocation::EnvironmentLocale() {
    // LANGUAGE is a priority list, and the C library ignores it while the locale itself is C.
    std::string main = FirstOf(std::getenv("LC_ALL"));
    // A variable that is set but empty counts as unset here, so the search moves on to the next
    // one.
    if (main.empty()) main = FirstOf(std::getenv("LC_MESSAGES"));
    if (main.empty()) main = FirstOf(std::getenv("LANG"));
    std::string language = FirstOf(std::getenv("LANGUAGE"));
    // An empty main also counts as the default, so LANGUAGE alone has no effect. With
    // LANG=en_US.UTF-8 and LANGUAGE=fr:de the result is "fr"; with LANG=C it is "C".
    if (!language.empty() && !Split(main).isDefault) return language;
    return main.empty() ? std::string("C") : main;
}

std::string DeviceLocation::GetLanguageCode() {
    return LocaleTextFromPosix(s_localeOverride.empty() ? EnvironmentLocale() : s_localeOverride);
}

std::string DeviceLocation::GetCountry() {
    if (!s_countryOverride.empty()) return s_countryOverride;
    std::string territory = TerritoryFromPosix(s_localeOverride.empty() ? EnvironmentLocale() : s_localeOverride);
    // A locale such as "de" names no territory, so the default country is filled in here rather
    // than in TerritoryFromPosix.
    return territory.empty() ? std::string(DEFAULT_COUNTRY) : territory;
}

void DeviceLocation::SetLocaleOverride(std::string posixLocale) { s_localeOverride = std::move(posixLocale); }

void DeviceLocation::SetCountryOverride(std::string countryCode) {
    for (char& c : countryCode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s_countryOverride = std::move(countryCode);
}

}  // namespace Platform
