#pragma once
// DeviceSettings: the device's language and country, as the kit wants them. The base answers fixed values
// ("en_GB", "GB"); AndroidDeviceSettings asks the device's location plugin and turns its locale text into
// the kit's language code:
//   contains "zh"       -> "zh_Hant" when it also contains "Hant", else "zh_Hans"
//   "ll-RR[-...]"       -> "ll_RR"  (the first two parts, joined by "_")
//   "ll"                -> "ll"
// The country-code question (RequestProductLocale) is answered through the static RecievedCountryCode event.
#include <array>
#include <string>
#include <string_view>

#include "core/Event.h"

namespace ZDCore {

/// Language and country of the device. Main thread. Ownership: owned by the DeviceSettingsManager.
class DeviceSettings {
public:
    /// The language codes the kit supports, in order.
    static constexpr std::array<std::string_view, 25> s_supportedLanguages = {
        "en", "en-GB", "ja-JP", "it", "it-IT", "pt", "pt-BR", "ru-RU", "es", "es-ES", "fr", "fr-FR", "de",
        "de-DE", "ko-KR", "tr-TR", "ar", "zh-chs", "zh-cht", "zh-Hant", "nl", "an", "da", "pl", "sv"};

    /// Raised with the country code answering RequestProductLocale.
    static inline Event<const std::string&> RecievedCountryCode;

    virtual ~DeviceSettings() = default;
    /// The language code ("en_GB" here).
    virtual std::string GetLanguageCode() const { return "en_GB"; }
    /// The country code ("GB" here).
    virtual std::string GetRegion() const { return "GB"; }
    /// Looks the country up for a store product and raises RecievedCountryCode with GetRegion().
    virtual void RequestProductLocale(const std::string& productID);
    /// True when the app may write to shared storage (always here).
    virtual bool HasStoragePermission() const { return true; }

    /// The kit's language code for a device locale text (the rule in the file comment). Pure.
    static std::string LanguageCodeFromLocale(std::string_view localeText);
};

/// The device variant over the native location plugin (its desktop stand-in in platform/).
class AndroidDeviceSettings final : public DeviceSettings {
public:
    /// The plugin's locale text turned into the kit's language code.
    std::string GetLanguageCode() const override;
    /// The plugin's country code.
    std::string GetRegion() const override;
    /// The platform's storage-writing permission.
    bool HasStoragePermission() const override;
};

}  // namespace ZDCore
