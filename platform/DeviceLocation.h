#pragma once
// Stand-in for the device's native location plugin (language and country of the device). On the desktop
// the locale comes from the environment, the way gettext chooses it: LC_ALL, else LC_MESSAGES, else LANG,
// and the first entry of LANGUAGE in their place unless that locale is C. A POSIX locale name "pt_BR.UTF-8@euro" becomes the locale
// text "pt-BR" (encoding and modifier dropped, "_" -> "-"); the C/POSIX locale (or none) counts as "en-GB".
// Chinese locales of Taiwan, Hong Kong and Macau carry the Traditional script: "zh_TW" -> "zh-Hant-TW".
// The country is the locale's territory ("BR"), or "GB" when the locale names none; an override (the
// --country flag, tests) wins over both.
#include <string>
#include <string_view>

namespace Platform {

/// The language/country plugin (static). Main thread. Ownership: holds its overrides only.
class DeviceLocation {
public:
    /// The device's locale text, such as "en-US", "pt-BR", "zh-Hant-TW" or "de".
    static std::string GetLanguageCode();
    /// The device's country code, such as "GB" or "BR".
    static std::string GetCountry();

    /// Uses `posixLocale` ("pt_BR.UTF-8") instead of the environment; empty goes back to the environment.
    static void SetLocaleOverride(std::string posixLocale);
    /// Answers `countryCode` from GetCountry (upper-cased); empty removes the override.
    static void SetCountryOverride(std::string countryCode);

    /// The locale text of a POSIX locale name (see the file comment). Pure; any thread.
    static std::string LocaleTextFromPosix(std::string_view posixLocale);
    /// The territory of a POSIX locale name ("pt_BR.UTF-8" -> "BR"), "GB" for C/POSIX/empty, "" when the
    /// name has no territory ("de"). Pure; any thread.
    static std::string TerritoryFromPosix(std::string_view posixLocale);
    /// The locale name the environment selects (see the file comment); "C" when none is set.
    static std::string EnvironmentLocale();
};

}  // namespace Platform
