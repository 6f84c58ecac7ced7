/*
 * Answers language, country and storage permission from the platform layer, reducing its locale
 * text to the kit's form.
 */
#include "core/DeviceSettings.h"

#include "platform/DeviceLocation.h"
#include "platform/Permissions.h"

namespace ZDCore {

std::string DeviceSettings::LanguageCodeFromLocale(std::string_view localeText) {
    // Tested before the split, so "zh-CN" gives "zh_Hans" and not "zh_CN".
    if (localeText.find("zh") != std::string_view::npos)
        return localeText.find("Hant") != std::string_view::npos ? "zh_Hant" : "zh_Hans";
    auto dash = localeText.find('-');
    if (dash == std::string_view::npos) return std::string(localeText);
    std::string_view first = localeText.substr(0, dash);
    std::string_view rest = localeText.substr(dash + 1);
    // Without a second dash the whole rest is taken: "en-US" gives "en_US", and "sr-Latn-RS" gives
    // "sr_Latn".
    std::string_view second = rest.substr(0, rest.find('-'));
    return std::string(first) + "_" + std::string(second);
}

// Ignores the product and raises the event before returning, so subscribe first.
void DeviceSettings::RequestProductLocale(const std::string&) { RecievedCountryCode.Raise(GetRegion()); }

std::string AndroidDeviceSettings::GetLanguageCode() const {
    return LanguageCodeFromLocale(Platform::DeviceLocation::GetLanguageCode());
}

std::string AndroidDeviceSettings::GetRegion() const { return Platform::DeviceLocation::GetCountry(); }

bool AndroidDeviceSettings::HasStoragePermission() const {
    return Platform::Permissions::HasUserAuthorizedPermission(Platform::Permissions::WRITE_EXTERNAL_STORAGE);
}

}  // namespace ZDCore
