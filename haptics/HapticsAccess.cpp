// The haptics access object's definitions: each forwards to the haptics manager while it exists; otherwise
// nothing vibrates and the queries answer false.
#include "core/access/HapticsAccess.h"

#include "haptics/HapticsManager.h"

namespace ZDCore {

Umbrella::HapticsAccess::HapticsAccess(Engine::WeakRef<ZDHaptics::HapticsManager> hapticsManager)
    : m_hapticsManager(std::move(hapticsManager)) {}

void Umbrella::HapticsAccess::Trigger(ZDHaptics::HapticType hapticType) {
    if (auto* manager = m_hapticsManager.Get()) manager->Trigger(hapticType);
}

void Umbrella::HapticsAccess::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst,
                                           ZDHaptics::HapticType hapticType) {
    if (auto* manager = m_hapticsManager.Get()) manager->TriggerBurst(hapticBurstAmount, timeBetweenHapticsBurst, hapticType);
}

bool Umbrella::HapticsAccess::GetSupported() const {
    auto* manager = m_hapticsManager.Get();
    return manager != nullptr && manager->Supported();
}

bool Umbrella::HapticsAccess::GetEnabled() const {
    auto* manager = m_hapticsManager.Get();
    return manager != nullptr && manager->Enabled();
}

void Umbrella::HapticsAccess::SetEnabled(bool enabled) {
    if (auto* manager = m_hapticsManager.Get()) manager->SetEnabled(enabled);
}

}  // namespace ZDCore
