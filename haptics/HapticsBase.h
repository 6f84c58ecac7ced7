#pragma once
// HapticsBase: the device side of haptic feedback, one subclass per platform.
#include "core/HapticType.h"

namespace ZDHaptics {

/// A platform's vibration device. Ownership: owned by the haptics manager. Main thread.
class HapticsBase {
public:
    virtual ~HapticsBase() = default;
    /// True when this device can vibrate.
    virtual bool IsSupported() = 0;
    /// One pulse of `type` (the device picks its strength and length).
    virtual void Trigger(HapticType type) = 0;
};

}  // namespace ZDHaptics
