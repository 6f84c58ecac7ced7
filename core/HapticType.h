#pragma once
// The kinds of haptic feedback the game asks for (the haptics service maps them to the device's own).
namespace ZDHaptics {

/// A haptic pulse kind. Values are fixed.
enum class HapticType : int {
    SELECTION = 0,
    LIGHT = 1,
    MEDIUM = 2,
    HEAVY = 3,
    NOTIFICATION = 4,
    SUCCESS = 5,
    WARNING = 6,
    FAIL = 7,
};

}  // namespace ZDHaptics
