// Application facts: folder resolution from the environment, creation on first use, display
// detection, and opening URLs without a shell.
#include "engine/Application.h"
#include "engine/Log.h"
#include "tests/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace fs = std::filesystem;
using Engine::Application;

namespace {

// Sets or clears an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // may stop being valid once the environment changes. A variable that was not set leaves m_old
    // empty, which the destructor reads as "unset it again". Passing nullopt clears the variable
    // for the scope.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after a later scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

class ApplicationTest : public ::testing::Test {
protected:
    // Application keeps this state in statics that outlive the fixture, so each test has to hand
    // it back. TearDown runs before the members are destroyed, so the paths stop pointing into
    // m_temp while that folder object still exists.
    void TearDown() override {
        Application::SetPersistentDataPath("");
        Application::SetTemporaryCachePath("");
        Application::SetAssetsPath("");
        Application::SetOpenURLHandler({});
        Engine::Log::SetEnabled(false);
    }
    // Must stay declared above m_root, whose initializer reads its path.
    BonkTest::TempFolder m_temp{"bonk-app"};
    const fs::path m_root = m_temp.Path();
};

TEST_F(ApplicationTest, DataAndCacheFoldersFollowTheEnvironmentAndAreCreated) {
    const std::string home = (m_root / "home").string();
    struct Case {
        const char* name;
        std::optional<std::string> xdgData, xdgCache;
        std::string expectData, expectCache;
    };
    // Everything lives under m_root, so creating folders never touches the real home. The first
    // row gives the data folder a trailing slash and expects a single separator before "bonkaroo".
    const std::vector<Case> cases = {
        {"xdg set", (m_root / "xd").string() + "/", (m_root / "xc").string(),
         (m_root / "xd" / "bonkaroo").string(), (m_root / "xc" / "bonkaroo").string()},
        {"xdg unset", std::nullopt, std::nullopt, home + "/.local/share/bonkaroo", home + "/.cache/bonkaroo"},
        // Relative XDG values are invalid by the base-directory rules and must be ignored.
        {"xdg relative", std::string("rel/data"), std::string(""), home + "/.local/share/bonkaroo",
         home + "/.cache/bonkaroo"},
    };
    ScopedEnv homeEnv("HOME", home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are put back at the end of each pass, so no row inherits the values of
        // the one before it. HOME stays replaced for the whole loop.
        ScopedEnv data("XDG_DATA_HOME", c.xdgData);
        ScopedEnv cache("XDG_CACHE_HOME", c.xdgCache);
        Application::SetPersistentDataPath("");
        Application::SetTemporaryCachePath("");
        EXPECT_EQ(Application::PersistentDataPath(), c.expectData);
        EXPECT_EQ(Application::TemporaryCachePath(), c.expectCache);
        EXPECT_TRUE(fs::is_directory(c.expectData));
        EXPECT_TRUE(fs::is_directory(c.expectCache));
    }
}

// Neither "a" nor "a/b" exists beforehand, so the whole chain has to be made. The doubled slash at
// the end must be gone from the path that is read back.
TEST_F(ApplicationTest, ExplicitFoldersWinAndAreCreatedWithParents) {
    const fs::path data = m_root / "a" / "b" / "data";
    Application::SetPersistentDataPath(data.string() + "//");
    Application::SetTemporaryCachePath((m_root / "cache").string());
    EXPECT_EQ(Application::PersistentDataPath(), data.string());
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(Application::TemporaryCachePath(), (m_root / "cache").string());
    EXPECT_TRUE(fs::is_directory(m_root / "cache"));
}

// Only the strings are compared; the test creates none of these folders. The trailing slash of the
// environment value is dropped.
TEST_F(ApplicationTest, AssetsPathComesFromTheEnvironmentOrTheBuild) {
    {
        ScopedEnv env("BONKAROO_ASSETS", std::string("/opt/bonk/assets/"));
        Application::SetAssetsPath("");
        EXPECT_EQ(Application::AssetsPath(), "/opt/bonk/assets");
    }
    {
        // Clearing the variable keeps a value from the developer's own shell from hiding the
        // built-in default.
        ScopedEnv env("BONKAROO_ASSETS", std::nullopt);
        Application::SetAssetsPath("");
        EXPECT_EQ(Application::AssetsPath(), BONK_DEFAULT_ASSETS_DIR);
    }
    Application::SetAssetsPath("/elsewhere");
    EXPECT_EQ(Application::AssetsPath(), "/elsewhere");
}

// Reachability is a flag that the setter changes, and it starts out true. TearDown does not reset
// it, so the test has to end by setting it back to true.
TEST_F(ApplicationTest, VersionAndReachability) {
    EXPECT_EQ(Application::Version(), "1.1.5.1182");
    EXPECT_TRUE(Application::InternetReachable());
    Application::SetInternetReachable(false);
    EXPECT_FALSE(Application::InternetReachable());
    Application::SetInternetReachable(true);
    EXPECT_TRUE(Application::InternetReachable());
}

TEST_F(ApplicationTest, DisplayIsDetectedFromEitherVariable) {
    struct Case {
        std::optional<std::string> x11, wayland;
        bool expect;
    };
    const std::vector<Case> cases = {{std::nullopt, std::nullopt, false}, {std::string(""), std::nullopt, false},
                                     {std::string(":0"), std::nullopt, true},
                                     {std::nullopt, std::string("wayland-0"), true}};
    // Both variables are replaced in every row, so the display of the session running the tests
    // cannot decide the result. One usable variable is enough.
    for (const Case& c : cases) {
        ScopedEnv x("DISPLAY", c.x11);
        ScopedEnv w("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(Application::HasDisplay(), c.expect) << c.x11.value_or("<unset>") << " / "
                                                       << c.wayland.value_or("<unset>");
    }
}

TEST_F(ApplicationTest, OpenUrlGoesToTheHandlerWhenOneIsSet) {
    std::vector<std::string> opened;
    // The handler receives the string unchanged, even with a scheme that is not a web address. It
    // holds a reference to the local vector, which is why TearDown removes it before another test
    // can open a URL.
    Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    Application::OpenURL("market://details?id=x");
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=x"});
}

TEST_F(ApplicationTest, OpenUrlWithoutDisplayOnlyLogs) {
    ScopedEnv x("DISPLAY", std::nullopt);
    ScopedEnv w("WAYLAND_DISPLAY", std::nullopt);
    // Logging has to be on before the call or nothing reaches the captured stderr; TearDown
    // switches it off again.
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    Application::OpenURL("https://example.org/page");
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("https://example.org/page"), std::string::npos) << logged;
}

// A fake xdg-open first on PATH records its arguments, one per line.
TEST_F(ApplicationTest, OpenUrlRunsXdgOpenWithTheUrlAsOneArgumentAndNoShell) {
    const fs::path bin = m_root / "bin";
    const fs::path record = m_root / "record";
    fs::create_directories(bin);
    {
        // The inner scope closes the stream, so the script is complete on disk before anything
        // runs it.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
    }
    // A file made by ofstream has no execute permission, and without it the lookup on PATH would
    // pass over the script.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    ScopedEnv x("DISPLAY", std::string(":99"));

    const fs::path marker = m_root / "pwned";
    // The space would split the URL into two recorded lines if it were not passed as one argument.
    // The semicolon, the $( ) and the backticks would each create the marker file if a shell read
    // the string.
    const std::string url = "https://example.org/a b?q=1;touch " + marker.string() + "&x=$(touch " +
                            marker.string() + ")`touch " + marker.string() + "`";
    Application::OpenURL("--help");  // would be an option to xdg-open: refused
    Application::OpenURL(url);

    std::string text;
    // The script runs in another process, so its output is polled for up to 400 times 5 ms, about
    // 2 seconds, ending early once text appears.
    for (int i = 0; i < 400 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(record);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a wrongly started second run
    std::ifstream in(record);
    std::ostringstream all;
    all << in.rdbuf();
    // Comparing the whole record proves three things at once: one run, one argument and no
    // "--help" line before it.
    EXPECT_EQ(all.str(), url + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
