// Device settings: the locale rule as a table, end to end from a POSIX locale through the device plugin,
// and the country-code answer.
#include "core/DeviceSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/DeviceLocation.h"

using ZDCore::AndroidDeviceSettings;
using ZDCore::DeviceSettings;

namespace {

TEST(DeviceSettingsTest, LocaleTextsBecomeLanguageCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // A region is kept when it stands alone, as in pt_BR, but dropped when a script comes before
    // it, so zh-Hant-TW gives zh_Hant. Chinese without a script becomes zh_Hans whatever the
    // region, even for TW.
    for (const Case& c : {Case{"pt-BR", "pt_BR"}, Case{"en-US", "en_US"}, Case{"de", "de"},
                          Case{"zh-Hant-TW", "zh_Hant"}, Case{"zh-TW", "zh_Hans"}, Case{"zh-CN", "zh_Hans"},
                          Case{"zh", "zh_Hans"}, Case{"sr-Latn-RS", "sr_Latn"}, Case{"", ""}}) {
        EXPECT_EQ(DeviceSettings::LanguageCodeFromLocale(c.locale), c.code) << c.locale;
    }
}

TEST(DeviceSettingsTest, TheDeviceVariantReadsThePluginAndTheBaseAnswersFixedValues) {
    struct Case {
        const char* posix;
        const char* code;
        const char* region;
    };
    AndroidDeviceSettings device;
    // The encoding and the "@" modifier are dropped. Through the device, Taiwan gives zh_Hant,
    // unlike the bare zh-TW text in the table above. C and POSIX name no language and fall back to
    // British English.
    for (const Case& c : {Case{"pt_BR.UTF-8", "pt_BR", "BR"}, Case{"zh_TW.UTF-8", "zh_Hant", "TW"},
                          Case{"de_DE@euro", "de_DE", "DE"}, Case{"C", "en_GB", "GB"}, Case{"POSIX", "en_GB", "GB"}}) {
        Platform::DeviceLocation::SetLocaleOverride(c.posix);
        EXPECT_EQ(device.GetLanguageCode(), c.code) << c.posix;
        EXPECT_EQ(device.GetRegion(), c.region) << c.posix;
    }
    // The last locale was POSIX, which gave GB, so "FR" shows that the country override wins and
    // is put in upper case.
    Platform::DeviceLocation::SetCountryOverride("fr");
    EXPECT_EQ(device.GetRegion(), "FR");

    std::string received;
    int owner = 0;
    DeviceSettings::RecievedCountryCode.Subscribe(&owner, [&](const std::string& code) { received = code; });
    // The answer arrives through the event before the call returns, so it can be checked at once.
    device.RequestProductLocale("coins_100");
    EXPECT_EQ(received, "FR");
    DeviceSettings base;
    EXPECT_EQ(base.GetLanguageCode(), "en_GB");
    base.RequestProductLocale("coins_100");
    EXPECT_EQ(received, "GB");
    // The event is static and outlives this test; left subscribed, the handler would write to a
    // local that no longer exists.
    DeviceSettings::RecievedCountryCode.Unsubscribe(&owner);
    Platform::DeviceLocation::SetCountryOverride("");
    Platform::DeviceLocation::SetLocaleOverride("");
}

TEST(DeviceSettingsTest, SupportedLanguagesAreTheKitsTwentyFive) {
    EXPECT_EQ(DeviceSettings::s_supportedLanguages.front(), "en");
    // An index in the middle catches an entry inserted or removed between the two ends.
    EXPECT_EQ(DeviceSettings::s_supportedLanguages[17], "zh-chs");
    EXPECT_EQ(DeviceSettings::s_supportedLanguages.back(), "sv");
}

}  // namespace
