#pragma once
// HapticsManager: short vibration feedback — single pulses, bursts of pulses at random intervals, and a
// pulse whenever the player taps a UI control — honouring the player's toggle ("haptic_enabled" in the
// bucket "BUCKET_HAPTIC_MANAGER", default on; read at every pulse, so a change applies at once).
//
// A component on its own object "Haptics" (kept across scenes), created by the haptics start-up step. The
// device side is a HapticsBase (the desktop's controller rumble unless another is given). Every pulse asked
// for is logged with what became of it ("haptics: HEAVY pulse", "... skipped (not supported)", "...
// skipped (switched off)"; visible with --log).
//
// Bursts: `amount` pulses, each followed by a wait of `timeBetween` × a random fraction in [0, 1); the
// fractions come from the burst's own generator, seeded from the engine's random stream (so a seeded run
// repeats). Both arguments are clamped (MAX_BURST_PULSES, MAX_BURST_GAP_SECONDS) so a bad caller cannot
// keep the device buzzing. Tap feedback: after each frame's updates in which the primary pointer went
// down, when the UI's selected object exists, is a selectable control and is not tagged
// "DontTriggerHaptic", SELECTION goes through the haptics access object. Main thread.
#include <memory>

#include "core/HapticType.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "haptics/HapticsBase.h"

namespace Engine {
class GameObject;
}

namespace ZDHaptics {

/// The haptics service. Ownership: owned by its GameObject; owns its platform class.
class HapticsManager : public Engine::Component {
public:
    /// Controls with this tag give no tap feedback.
    static constexpr const char* DONT_TRIGGER_HAPTIC_TAG = "DontTriggerHaptic";
    /// Most pulses one burst gives.
    static constexpr int MAX_BURST_PULSES = 20;
    /// Longest wait between two pulses of a burst, in seconds.
    static constexpr float MAX_BURST_GAP_SECONDS = 2.f;

    HapticsManager();
    ~HapticsManager() override;

    /// Takes the platform class (null: the desktop's) and asks it whether it is supported.
    void Initialise(std::unique_ptr<HapticsBase> platform = nullptr);
    /// The player's toggle (stored "haptic_enabled", default true).
    bool Enabled() const;
    /// Stores the player's toggle.
    void SetEnabled(bool enabled);
    /// True when the device can vibrate (asked once, at Initialise).
    bool Supported() const { return m_supported; }
    /// One pulse when the device exists, is supported and haptics are enabled.
    void Trigger(HapticType type);
    /// A burst (see the file comment).
    void TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, HapticType hapticType);

    /// The tap feedback check (see the file comment).
    void LateUpdate() override;
    /// True when a press that selected `selected` gives tap feedback. Pure.
    static bool SelectionWantsHaptic(const Engine::GameObject* selected);

private:
    Engine::Routine Burst(int amount, float timeBetween, HapticType type, unsigned seed);

    std::unique_ptr<HapticsBase> m_haptics;
    bool m_supported = false;
};

/// The name of a type as logged ("HEAVY").
const char* HapticTypeName(HapticType type);

}  // namespace ZDHaptics
