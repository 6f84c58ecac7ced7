#pragma once
// The haptics access object: pulses and bursts and the player's haptics toggle, through the haptics
// manager. The manager is a scene component; once destroyed (or before the service exists) nothing
// vibrates and the queries answer false.
#include "core/HapticType.h"
#include "core/Umbrella.h"
#include "engine/Object.h"

namespace ZDCore {

/// Haptics access. Ownership: owned by the Umbrella; holds a weak handle to the manager.
class Umbrella::HapticsAccess {
public:
    /// Wraps the haptics manager (may be empty).
    explicit HapticsAccess(Engine::WeakRef<ZDHaptics::HapticsManager> hapticsManager);

    /// One pulse of `hapticType`.
    void Trigger(ZDHaptics::HapticType hapticType);
    /// `hapticBurstAmount` pulses at random intervals of up to `timeBetweenHapticsBurst` seconds.
    void TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, ZDHaptics::HapticType hapticType);
    /// True when the device supports haptics.
    bool GetSupported() const;
    /// True when the player's haptics toggle is on.
    bool GetEnabled() const;
    /// Sets the player's haptics toggle.
    void SetEnabled(bool enabled);

    /// The manager while it exists, else nullptr.
    ZDHaptics::HapticsManager* GetHapticsManager() const { return m_hapticsManager.Get(); }

private:
    Engine::WeakRef<ZDHaptics::HapticsManager> m_hapticsManager;
};

}  // namespace ZDCore
