#pragma once
// Stand-in for the device's native network-settings plugin, whose one question is "is airplane mode on?".
// The desktop has no airplane mode; the flag is set by the command line or by tests, and is off otherwise.
namespace Platform {

/// The airplane-mode plugin (static). Main thread. Ownership: holds its flag only.
class NetworkSettings {
public:
    /// True while airplane mode is switched on.
    static bool IsAirplaneModeOn();
    /// Switches the simulated airplane mode.
    static void SetAirplaneModeOn(bool on);
};

}  // namespace Platform
