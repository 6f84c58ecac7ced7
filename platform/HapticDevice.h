#pragma once
// HapticDevice: the desktop's vibration hardware — the rumble motors of a game controller, through SDL.
// Available only while the windowed game runs (SDL's video is up, in the SDL the GL renderer module
// loaded, and pumps the controller events) and a controller with rumble is connected; otherwise nothing is
// opened and no SDL call is made, so a headless run initialises nothing. Tests replace the hardware with a recorder (SetRecorderForTests).
//
// Implemented: the first controller with rumble found at Open; one rumble per Pulse. Not implemented:
// hot-plugging after Open.
#include <functional>

namespace Platform {

/// The controller rumble (static). Main thread.
class HapticDevice {
public:
    /// Looks for a controller with rumble (see the file comment); true when one is open.
    static bool Open();
    /// True while a controller (or a test recorder) is there.
    static bool Available();
    /// Rumbles: motor strengths 0-65535, for `milliseconds`. Nothing without a controller.
    static void Pulse(unsigned short low, unsigned short high, unsigned int milliseconds);
    /// Closes the controller.
    static void Close();
    /// Tests: a recorder stands in for a controller (empty function: back to the hardware).
    static void SetRecorderForTests(std::function<void(unsigned short, unsigned short, unsigned int)> recorder);
};

}  // namespace Platform
