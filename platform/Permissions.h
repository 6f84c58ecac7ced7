#pragma once
// Stand-in for the platform's run-time permissions. A permission is granted or not; requesting one shows
// the (simulated) system question, which grants it or not as scripted. Every request is counted, so tests
// can tell whether the game asked. Starts like a fresh install: nothing granted, a request is granted.
#include <string>

namespace Platform {

/// Run-time permissions (static). Main thread. Ownership: holds the simulated permission state.
class Permissions {
public:
    /// The storage-writing permission's platform name.
    static constexpr const char* WRITE_EXTERNAL_STORAGE = "android.permission.WRITE_EXTERNAL_STORAGE";

    /// True when `permission` is granted.
    static bool HasUserAuthorizedPermission(const std::string& permission);
    /// Asks the user for `permission`; the answer is the scripted one (SetGrantOnRequest).
    static void RequestUserPermission(const std::string& permission);

    /// Grants or revokes `permission` directly (tests, a device that already granted it).
    static void SetGranted(const std::string& permission, bool granted);
    /// What the user answers to the next requests (default true).
    static void SetGrantOnRequest(bool grant);
    /// How many times `permission` was requested since the last Reset.
    static int RequestCount(const std::string& permission);
    /// Back to the fresh-install state.
    static void Reset();
};

}  // namespace Platform
