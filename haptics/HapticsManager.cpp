/*
 * Funnels single pulses and bursts through Trigger, which checks device support and then the
 * stored toggle before it calls the platform object. A burst is a coroutine that calls Trigger for
 * each of its pulses, so switching haptics off midway silences the rest. The tap check in
 * LateUpdate sends its pulse through the Umbrella's haptics object instead. Initialise has to run
 * first: until then there is no platform object, and Trigger only logs the pulse as skipped.
 */
#include "haptics/HapticsManager.h"

#include <algorithm>
#include <random>

#include "core/Debugger.h"
#include "core/SystemBuckets.h"
#include "core/Umbrella.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "haptics/HapticsDesktop.h"

namespace ZDHaptics {
namespace {

using ZDCore::BucketHaptic;

void LogPulse(HapticType type, const char* outcome) {
    ZDCore::Debugger::Log(std::string("haptics: ") + HapticTypeName(type) + " " + outcome, ZDCore::Subsystem::Haptics);
}

}  // namespace

const char* HapticTypeName(HapticType type) {
    static constexpr const char* names[] = {"SELECTION", "LIGHT", "MEDIUM", "HEAVY", "NOTIFICATION", "SUCCESS", "WARNING", "FAIL"};
    // A value outside the table, such as 8 or -1, answers UNKNOWN instead of reading past the
    // array. The names are looked up by position, so their order has to match the enumerators'
    // values.
    const int index = static_cast<int>(type);
    return index >= 0 && index < 8 ? names[index] : "UNKNOWN";
}

HapticsManager::HapticsManager() = default;
HapticsManager::~HapticsManager() = default;

void HapticsManager::Initialise(std::unique_ptr<HapticsBase> platform) {
    m_haptics = platform ? std::move(platform) : std::make_unique<HapticsDesktop>();
    m_supported = m_haptics->IsSupported();
}

bool HapticsManager::Enabled() const {
    auto* core = ZDCore::Umbrella::Instance().Core();
    // Without a core object there is no stored toggle, and haptics count as on.
    return core == nullptr || core->GetBool(BucketHaptic::HAPTIC_ENABLED, true);
}

void HapticsManager::SetEnabled(bool enabled) {
    if (auto* core = ZDCore::Umbrella::Instance().Core()) core->SetBool(BucketHaptic::HAPTIC_ENABLED, enabled);
}

void HapticsManager::Trigger(HapticType type) {
    if (m_haptics == nullptr || !m_supported) {
        LogPulse(type, "skipped (not supported)");
        return;
    }
    if (!Enabled()) {
        LogPulse(type, "skipped (switched off)");
        return;
    }
    LogPulse(type, "pulse");
    m_haptics->Trigger(type);
}

void HapticsManager::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, HapticType hapticType) {
    // A negative amount becomes 0 and 50 becomes 20.
    const int amount = std::clamp(hapticBurstAmount, 0, MAX_BURST_PULSES);
    // NaN compares false everywhere: it becomes 0.
    const float gap = timeBetweenHapticsBurst > 0.f ? std::min(timeBetweenHapticsBurst, MAX_BURST_GAP_SECONDS) : 0.f;
    // Leaving before the seed is drawn keeps an empty burst from using up a number of the engine's
    // random stream.
    if (amount == 0) return;
    const auto seed = static_cast<unsigned>(Engine::Random::Range(0, 0x7fffffff));
    StartRoutine(Burst(amount, gap, hapticType, seed));
}

Engine::Routine HapticsManager::Burst(int amount, float timeBetween, HapticType type, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> fraction(0.f, 1.f);
    for (int i = 0; i < amount; ++i) {
        Trigger(type);
        // With a gap of 0.5 and a drawn fraction of 0.4, the next pulse comes after 0.2 seconds.
        co_await Engine::WaitForSeconds(timeBetween * fraction(random));
    }
}

bool HapticsManager::SelectionWantsHaptic(const Engine::GameObject* selected) {
    // A control that was destroyed by its own press counts as no selection.
    if (selected == nullptr || selected->IsPendingDestroy()) return false;
    if (selected->CompareTag(DONT_TRIGGER_HAPTIC_TAG)) return false;
    return selected->GetComponent<Engine::Selectable>() != nullptr;
}

void HapticsManager::LateUpdate() {
    // The pointer test comes first, so the stored toggle is read only in frames with a press. With
    // haptics off the tap ends here, before any pulse is asked for.
    if (!Engine::Input::GetPointerDown() || !Enabled()) return;
    if (!SelectionWantsHaptic(Engine::EventSystem::currentSelectedGameObject())) return;
    if (auto* haptics = ZDCore::Umbrella::Instance().Haptics()) haptics->Trigger(HapticType::SELECTION);
}

}  // namespace ZDHaptics
