#pragma once
// Facts about the running application: where it may keep files, which build it is, whether the
// internet is reachable, and how to hand a link to the desktop's browser. The engine's stand-in for
// the handful of device facilities the kit asks the platform about.
#include <functional>
#include <string>

namespace Engine {

/// Process-wide application facts (static). The setters are meant for start-up (command-line flags)
/// and tests, before other threads start; the getters may then be called from any thread.
/// Ownership: holds its paths and flags itself for the life of the process.
class Application {
public:
    /// Folder for files that must survive restarts: the path set with SetPersistentDataPath, else
    /// $XDG_DATA_HOME/bonkaroo, else ~/.local/share/bonkaroo. Created (with parents) on first use;
    /// a creation failure is logged and the path is still answered.
    static const std::string& PersistentDataPath();
    /// Replaces the persistent data folder (the --data-dir flag, tests); empty goes back to the
    /// default above, read from the environment again. Created on the next read.
    static void SetPersistentDataPath(std::string path);

    /// Folder for files the app may lose at any time (downloaded images): the path set with
    /// SetTemporaryCachePath, else $XDG_CACHE_HOME/bonkaroo, else ~/.cache/bonkaroo, else
    /// /tmp/bonkaroo-<uid>. Created on first use.
    static const std::string& TemporaryCachePath();
    /// Replaces the temporary cache folder (tests, flags); empty goes back to the default, read from
    /// the environment again. Created on the next read.
    static void SetTemporaryCachePath(std::string path);

    /// The embedded version text of this build, "1.1.5.1182".
    static std::string Version();

    /// Whether the device believes it can reach the internet. Default true; never probes the network.
    static bool InternetReachable();
    /// Sets the reachability answer (tests and the headless bot simulate going offline with it).
    static void SetInternetReachable(bool reachable);

    /// The device's ad-tracking switch (the operating system's "limit ad tracking" turned round). Default
    /// true: a desktop has no such switch.
    static bool AdvertisingTrackingEnabled();
    /// Sets the ad-tracking answer (tests, the --no-ad-tracking flag).
    static void SetAdvertisingTrackingEnabled(bool enabled);

    /// Whether the app keeps running while its window has lost focus (a video on screen keeps playing
    /// and its timers keep counting). Default false: losing focus pauses, as on a phone. Going to the
    /// background always pauses.
    static bool RunInBackground();
    /// Asks the app to keep running without focus (views that play media call it), or not.
    static void SetRunInBackground(bool run);

    /// Opens `url` in the desktop's browser: runs `xdg-open url` directly (fork/exec, never through a
    /// shell, so the URL cannot become a command) when a display exists; without one the URL is only
    /// logged. Returns at once; never blocks on the browser. Main thread.
    static void OpenURL(const std::string& url);
    /// Routes OpenURL to `handler` instead of the browser (tests, the headless bot); an empty function
    /// restores the default. The handler runs synchronously inside OpenURL.
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);

    /// True when $DISPLAY or $WAYLAND_DISPLAY is set and not empty.
    static bool HasDisplay();

    /// Folder of the read-only resources shipped with the app (it holds "Configs/"): the path set with
    /// SetAssetsPath, else $BONKAROO_ASSETS, else the build's assets folder. No trailing slash.
    static const std::string& AssetsPath();
    /// Replaces the assets folder (tests that ship their own resources); empty goes back to the default.
    static void SetAssetsPath(std::string path);
};

}  // namespace Engine
