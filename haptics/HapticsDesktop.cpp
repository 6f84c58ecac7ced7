/*
 * Turns each haptic type into one controller rumble: Trigger takes the motor strengths and length
 * from RumbleFor and passes them to the platform's device.
 */
#include "haptics/HapticsDesktop.h"

#include "platform/HapticDevice.h"

namespace ZDHaptics {

bool HapticsDesktop::IsSupported() { return Platform::HapticDevice::Open(); }

HapticsDesktop::Rumble HapticsDesktop::RumbleFor(HapticType type) {
    switch (type) {
        case HapticType::SELECTION: return {0x1800, 0x3000, 15};
        case HapticType::LIGHT: return {0x2800, 0x5000, 25};
        case HapticType::MEDIUM: return {0x6000, 0x8000, 40};
        // The high motor runs at its full 65535 for 70 ms; FAIL is weaker but lasts 140 ms.
        case HapticType::HEAVY: return {0xC000, 0xFFFF, 70};
        case HapticType::NOTIFICATION: return {0x4000, 0x6000, 60};
        case HapticType::SUCCESS: return {0x3000, 0x7000, 90};
        case HapticType::WARNING: return {0x8000, 0x8000, 110};
        case HapticType::FAIL: return {0xA000, 0xC000, 140};
    }
    // Reached only by a value outside the cases above, which still gets a short pulse.
    return {0x4000, 0x4000, 30};
}

void HapticsDesktop::Trigger(HapticType type) {
    const Rumble r = RumbleFor(type);
    Platform::HapticDevice::Pulse(r.low, r.high, r.milliseconds);
}

}  // namespace ZDHaptics
