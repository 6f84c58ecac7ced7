// The platform stand-ins: locale texts and countries from POSIX locale names and the environment,
// permissions, and local notifications (records, and the desktop helper that runs notify-send).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "engine/Clock.h"
#include "platform/DeviceLocation.h"
#include "platform/LocalNotifications.h"
#include "platform/NetworkSettings.h"
#include "platform/Permissions.h"
#include "tests/engine/TempFolder.h"

using Platform::DeviceLocation;
using Platform::LocalNotifications;
using Platform::Permissions;

namespace {

/// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before anything is set, because a later setenv may invalidate the
    // pointer getenv returned. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        m_had = std::getenv(name) != nullptr;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that did not exist before is removed rather than set to empty, since the two are
    // different states to a reader of the environment.
    ~ScopedEnv() {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* m_name;
    std::string m_old;
    // Tells a variable that was set to an empty string from one that was not set, as m_old is
    // empty in both cases.
    bool m_had = false;
};

TEST(DeviceLocationTest, PosixLocaleNamesBecomeLocaleTextsAndTerritories) {
    struct Case {
        const char* posix;
        const char* text;
        const char* territory;
    };
    for (const Case& c : {
             // The part from '.' or '@' on is dropped and '_' becomes '-'. Taiwan and Hong Kong
             // also get the script Hant, while zh_CN stays without one. A bare language has an
             // empty territory, and C, POSIX and the empty name fall back to en-GB.
             Case{"pt_BR.UTF-8", "pt-BR", "BR"},
             Case{"en_US", "en-US", "US"},
             Case{"de", "de", ""},
             Case{"de_AT.ISO-8859-1@euro", "de-AT", "AT"},
             Case{"sr_RS@latin", "sr-RS", "RS"},
             Case{"zh_TW.UTF-8", "zh-Hant-TW", "TW"},
             Case{"zh_HK", "zh-Hant-HK", "HK"},
             Case{"zh_CN.UTF-8", "zh-CN", "CN"},
             Case{"C", "en-GB", "GB"},
             Case{"C.UTF-8", "en-GB", "GB"},
             Case{"POSIX", "en-GB", "GB"},
             Case{"", "en-GB", "GB"},
         }) {
        EXPECT_EQ(DeviceLocation::LocaleTextFromPosix(c.posix), c.text) << c.posix;
        EXPECT_EQ(DeviceLocation::TerritoryFromPosix(c.posix), c.territory) << c.posix;
    }
}

TEST(DeviceLocationTest, EnvironmentPrecedenceAndOverrides) {
    // An empty text means no override. The overrides are static, so they are cleared first to let
    // the environment decide.
    DeviceLocation::SetLocaleOverride("");
    DeviceLocation::SetCountryOverride("");
    // Both variables outrank LANG, so a value from the machine running the tests would hide the
    // ones set below. They stay unset until the test ends, apart from the scope that sets LC_ALL
    // itself.
    ScopedEnv lcAll("LC_ALL", nullptr), lcMessages("LC_MESSAGES", nullptr);
    {
        ScopedEnv lang("LANG", "fr_FR.UTF-8"), language("LANGUAGE", "pt_BR:pt:en");
        EXPECT_EQ(DeviceLocation::GetLanguageCode(), "pt-BR");  // LANGUAGE's first entry wins
        EXPECT_EQ(DeviceLocation::GetCountry(), "BR");
    }
    {
        ScopedEnv lang("LANG", "C"), language("LANGUAGE", "pt_BR");
        EXPECT_EQ(DeviceLocation::GetLanguageCode(), "en-GB");  // ignored while the locale is C
    }
    {
        // LANGUAGE has to be unset here, as its first entry would win over LC_ALL as well as LANG.
        ScopedEnv lang("LANG", "fr_FR.UTF-8"), all("LC_ALL", "it_IT.UTF-8"), language("LANGUAGE", nullptr);
        EXPECT_EQ(DeviceLocation::GetLanguageCode(), "it-IT");
    }
    {
        ScopedEnv lang("LANG", "de"), language("LANGUAGE", nullptr);
        EXPECT_EQ(DeviceLocation::GetCountry(), "GB");  // no territory: the default country
        // The override is given in lower case and comes back in upper case.
        DeviceLocation::SetCountryOverride("es");
        EXPECT_EQ(DeviceLocation::GetCountry(), "ES");
        // A locale override is a POSIX name as well and goes through the same conversion, ahead of
        // the environment.
        DeviceLocation::SetLocaleOverride("ja_JP.UTF-8");
        EXPECT_EQ(DeviceLocation::GetLanguageCode(), "ja-JP");
        EXPECT_EQ(DeviceLocation::GetCountry(), "ES");  // the country override still wins
        // With the country override gone, the country comes from the territory of the locale
        // override, not from LANG.
        DeviceLocation::SetCountryOverride("");
        EXPECT_EQ(DeviceLocation::GetCountry(), "JP");
        DeviceLocation::SetLocaleOverride("");
        EXPECT_EQ(DeviceLocation::GetLanguageCode(), "de");
    }
}

TEST(PermissionsTest, RequestsAreCountedAndAnsweredAsScripted) {
    // Grants and counts are static and shared by the whole test program, so the test starts and
    // ends with a reset.
    Permissions::Reset();
    const std::string p = Permissions::WRITE_EXTERNAL_STORAGE;
    EXPECT_FALSE(Permissions::HasUserAuthorizedPermission(p));
    Permissions::SetGrantOnRequest(false);
    Permissions::RequestUserPermission(p);
    EXPECT_FALSE(Permissions::HasUserAuthorizedPermission(p));
    Permissions::SetGrantOnRequest(true);
    Permissions::RequestUserPermission(p);
    EXPECT_TRUE(Permissions::HasUserAuthorizedPermission(p));
    // The refused request counts as well as the granted one.
    EXPECT_EQ(Permissions::RequestCount(p), 2);
    Permissions::Reset();
    EXPECT_EQ(Permissions::RequestCount(p), 0);
    EXPECT_FALSE(Permissions::HasUserAuthorizedPermission(p));
}

TEST(NetworkSettingsTest, AirplaneModeIsOffUntilSwitchedOn) {
    EXPECT_FALSE(Platform::NetworkSettings::IsAirplaneModeOn());
    Platform::NetworkSettings::SetAirplaneModeOn(true);
    EXPECT_TRUE(Platform::NetworkSettings::IsAirplaneModeOn());
    // Switched back off because the setting is static and would stay on for the tests that follow.
    Platform::NetworkSettings::SetAirplaneModeOn(false);
}

TEST(LocalNotificationsTest, ScheduleAndCancelAreRecorded) {
    // Keeps this test to the records alone, so no helper process is started.
    LocalNotifications::SetShowOnDesktop(false);
    LocalNotifications::Reset();
    Engine::Clock::SetFakeMs(1000000);
    int a = LocalNotifications::Schedule(60, "Come back", "Money waits");
    // A negative delay is stored as 0, which makes this notification due at once.
    int b = LocalNotifications::Schedule(-5, "Now", "");
    EXPECT_EQ(b, a + 1);
    auto all = LocalNotifications::Scheduled();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].delaySeconds, 60);
    EXPECT_EQ(all[0].title, "Come back");
    EXPECT_EQ(all[0].scheduledAtMs, 1000000);
    EXPECT_EQ(all[1].delaySeconds, 0);
    EXPECT_FALSE(all[0].onDesktop);
    // The clock moves to 1001000 ms. The first notification is due at 1000000 + 60 * 1000 =
    // 1060000 and can still be cancelled; the second was due at 1000000.
    Engine::Clock::AdvanceFakeMs(1000);
    LocalNotifications::CancelAll();
    EXPECT_EQ(LocalNotifications::CancelAllCount(), 1);
    auto pending = LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 1u);  // the one already due was shown, not cancelled
    EXPECT_EQ(pending[0].id, b);
    // The fake clock is static too, so it is cleared for later tests.
    Engine::Clock::ClearFake();
}

TEST(LocalNotificationsTest, DesktopHelperRunsNotifySendWithPlainArguments) {
    BonkTest::TempFolder folder("bonk-notify");
    const std::string out = (folder.Path() / "args.txt").string();
    const std::string script = (folder.Path() / "notify-send").string();
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << ".tmp'\nmv '" << out
          << ".tmp' '" << out << "'\n";
    }
    ::chmod(script.c_str(), 0755);
    // The test folder comes first so the script is found ahead of an installed notify-send; the
    // system folders stay in the path because the script needs mv.
    ScopedEnv path("PATH", (folder.Path().string() + ":/usr/bin:/bin").c_str());
    LocalNotifications::SetShowOnDesktop(true);
    LocalNotifications::Reset();
    // The title and body hold command substitutions and a semicolon. Passed through a shell they
    // would be expanded, and the title's touch would leave a file behind, which the last check
    // looks for.
    const std::string title = "Back $(touch " + (folder.Path() / "pwned").string() + ") `id`";
    LocalNotifications::Schedule(0, title, "line; rm -rf /nothing");
    EXPECT_TRUE(LocalNotifications::Scheduled().front().onDesktop);
    // The helper runs as its own process, so the test polls for its file for up to 500 * 10 ms = 5
    // s. If the file never appears, the read below gives an empty text and the comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // The "--" ends the options, so a title that begins with a dash is still taken as text. Title
    // and body each arrive as one argument, unchanged.
    EXPECT_EQ(got.str(), "--app-name=Bonkaroo\n--\n" + title + "\nline; rm -rf /nothing\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
    LocalNotifications::SetShowOnDesktop(false);
    LocalNotifications::Reset();
}

}  // namespace
