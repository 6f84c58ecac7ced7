#pragma once
// HapticsDesktop: haptic feedback on a desktop, through a game controller's rumble (platform's
// HapticDevice). Supported when a controller with rumble is connected while the windowed game runs;
// otherwise "not supported". Each HapticType has its own strength and length.
#include "haptics/HapticsBase.h"

namespace ZDHaptics {

/// The desktop device. Ownership: none (the controller belongs to the platform's HapticDevice).
class HapticsDesktop final : public HapticsBase {
public:
    /// Motor strengths (0-65535) and length of one pulse.
    struct Rumble {
        unsigned short low = 0;
        unsigned short high = 0;
        unsigned int milliseconds = 0;
    };

    /// True when a controller with rumble is there (opens it on first use).
    bool IsSupported() override;
    /// Rumbles the controller as RumbleFor(type) says; nothing without one.
    void Trigger(HapticType type) override;
    /// The rumble of `type`. Pure.
    static Rumble RumbleFor(HapticType type);
};

}  // namespace ZDHaptics
