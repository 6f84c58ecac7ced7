/*
 * Keeps process-wide settings in file-level variables and opens links. Both writable folders work
 * alike: ResolveFolder works out the path and creates the folder on the first read, and
 * AssignFolder resets that state for the next read. g_mutex guards the paths and the URL handler,
 * while the on/off switches are atomics. The path getters answer references to the shared strings,
 * which a setter rewrites in place, so paths must be set before other threads read them.
 */
#include "engine/Application.h"

#include "engine/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef BONK_DEFAULT_ASSETS_DIR
// Used when the build defines no folder; being relative, it depends on the working directory.
#define BONK_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Engine {
namespace {

constexpr const char* LOG_TAG = "Application";
constexpr const char* APP_FOLDER = "bonkaroo";
constexpr const char* VERSION_TEXT = "1.1.5.1182";

// A folder path resolved lazily and created on its first read after being (re)set.
struct FolderSetting {
    std::string path;
    bool resolved = false;
    bool created = false;
};

std::mutex g_mutex;
FolderSetting g_dataFolder;
FolderSetting g_cacheFolder;
std::string g_assetsPath;
bool g_assetsResolved = false;
std::atomic<bool> g_reachable{true};
std::function<void(const std::string&)> g_openUrlHandler;

// Unset and empty variables come out alike, so callers have a single case for falling back.
std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr) ? std::string(v) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    // Covers processes started without HOME. The record lives in static storage that a later call
    // may overwrite, so the folder is copied into the returned string at once.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return {};
}

// Stops at one character so that "/" remains the root: "/a//" becomes "/a", and an empty path
// stays empty.
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string TmpFallback(const char* suffix) {
    // The user id keeps users of one machine apart in the shared /tmp: for id 1000 the suffix
    // "-data" ends the name in "-data-1000", and the empty cache suffix in just "-1000".
    return "/tmp/" + std::string(APP_FOLDER) + suffix + "-" + std::to_string(getuid());
}

// XDG base directories must be absolute; a relative value is to be ignored.
std::string XdgFolder(const char* variable, const char* homeRelative, const char* tmpSuffix) {
    std::string base = EnvOrEmpty(variable);
    // "/srv/data/" loses its slash and gets the app folder appended; "data" is relative, so the
    // home folder is tried next, and /tmp only when no home is known.
    if (!base.empty() && base.front() == '/') return StripTrailingSlashes(base) + "/" + APP_FOLDER;
    std::string home = HomeFolder();
    if (!home.empty()) return StripTrailingSlashes(home) + "/" + homeRelative + "/" + APP_FOLDER;
    return TmpFallback(tmpSuffix);
}

const std::string& ResolveFolder(FolderSetting& folder, const char* variable, const char* homeRelative,
                                 const char* tmpSuffix) {
    // Held through resolving and creating, so two threads making the first read cannot both write
    // the path.
    std::lock_guard lock(g_mutex);
    if (!folder.resolved) {
        folder.path = XdgFolder(variable, homeRelative, tmpSuffix);
        folder.resolved = true;
    }
    if (!folder.created) {
        std::error_code ec;
        // The error_code overload reports failure without throwing, and a folder that already
        // exists is not an error.
        std::filesystem::create_directories(folder.path, ec);
        if (ec) {
            Log::Write(LogSeverity::Warning, LOG_TAG,
                       "cannot create folder " + folder.path + ": " + ec.message());
        }
        // Marked done even on failure so a read-only disk does not log on every call.
        folder.created = true;
    }
    return folder.path;
}

void AssignFolder(FolderSetting& folder, std::string path) {
    std::lock_guard lock(g_mutex);
    folder.path = StripTrailingSlashes(std::move(path));
    // An empty path leaves this false, so the next read takes the default from the environment
    // again. created is cleared in both cases because the new folder may not exist yet.
    folder.resolved = !folder.path.empty();
    folder.created = false;
}

void LaunchBrowser(const std::string& url) {
    // Double fork: the grandchild runs xdg-open and is adopted by init, so we never leave a zombie
    // and never wait on the browser. The argument list is built before forking because only
    // async-signal-safe calls are allowed in the child of a threaded process.
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = fork();
    if (child < 0) {
        Log::Write(LogSeverity::Warning, LOG_TAG, std::string("cannot open URL, fork failed: ") + std::strerror(errno));
        return;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv.data());
            // Reached only when execvp fails. _exit skips the atexit handlers and stdio buffers
            // copied from the parent, which exit would run and flush a second time.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // The child exits right after its own fork, so this wait is short and does not depend on the
    // browser. A signal can interrupt it, and giving up then would leave the child unreaped.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

const std::string& Application::PersistentDataPath() {
    return ResolveFolder(g_dataFolder, "XDG_DATA_HOME", ".local/share", "-data");
}

void Application::SetPersistentDataPath(std::string path) { AssignFolder(g_dataFolder, std::move(path)); }

const std::string& Application::TemporaryCachePath() {
    return ResolveFolder(g_cacheFolder, "XDG_CACHE_HOME", ".cache", "");
}

void Application::SetTemporaryCachePath(std::string path) { AssignFolder(g_cacheFolder, std::move(path)); }

std::string Application::Version() { return VERSION_TEXT; }

bool Application::InternetReachable() { return g_reachable.load(); }

void Application::SetInternetReachable(bool reachable) { g_reachable.store(reachable); }

namespace {
std::atomic<bool> g_adTracking{true};
std::atomic<bool> g_runInBackground{false};
}  // namespace

bool Application::AdvertisingTrackingEnabled() { return g_adTracking.load(); }

void Application::SetAdvertisingTrackingEnabled(bool enabled) { g_adTracking.store(enabled); }

bool Application::RunInBackground() { return g_runInBackground.load(); }

void Application::SetRunInBackground(bool run) { g_runInBackground.store(run); }

void Application::OpenURL(const std::string& url) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(g_mutex);
        // Copied under the lock and called outside it: g_mutex is not recursive, so a handler that
        // asked for a path or replaced itself would otherwise deadlock.
        handler = g_openUrlHandler;
    }
    // A handler takes over completely: it runs before the URL and display checks below, so it also
    // receives empty URLs and works without a display.
    if (handler) {
        handler(url);
        return;
    }
    // An argument starting with '-' would be read by xdg-open as an option.
    if (url.empty() || url.front() == '-') {
        Log::Write(LogSeverity::Warning, LOG_TAG, "refusing to open a URL that is empty or starts with '-'");
        return;
    }
    if (!HasDisplay()) {
        Log::Write(LogSeverity::Message, LOG_TAG, "no display; would open URL: " + url);
        return;
    }
    Log::Write(LogSeverity::Message, LOG_TAG, "opening URL: " + url);
    LaunchBrowser(url);
}

void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(g_mutex);
    g_openUrlHandler = std::move(handler);
}

bool Application::HasDisplay() {
    return !EnvOrEmpty("DISPLAY").empty() || !EnvOrEmpty("WAYLAND_DISPLAY").empty();
}

const std::string& Application::AssetsPath() {
    std::lock_guard lock(g_mutex);
    // The environment is read once and the answer kept; a later change to it counts only after
    // SetAssetsPath is called with an empty path. Unlike the writable folders, this one is not
    // created here.
    if (!g_assetsResolved) {
        std::string env = EnvOrEmpty("BONKAROO_ASSETS");
        g_assetsPath = StripTrailingSlashes(env.empty() ? std::string(BONK_DEFAULT_ASSETS_DIR) : env);
        g_assetsResolved = true;
    }
    return g_assetsPath;
}

void Application::SetAssetsPath(std::string path) {
    std::lock_guard lock(g_mutex);
    g_assetsPath = StripTrailingSlashes(std::move(path));
    g_assetsResolved = !g_assetsPath.empty();
}

}  // namespace Engine
