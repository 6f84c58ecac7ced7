// The haptics manager is not part of this build yet: nothing vibrates.
#include "core/access/HapticsAccess.h"

namespace ZDCore {

Umbrella::HapticsAccess::HapticsAccess(Engine::WeakRef<ZDHaptics::HapticsManager> hapticsManager)
    : m_hapticsManager(std::move(hapticsManager)) {}

void Umbrella::HapticsAccess::Trigger(ZDHaptics::HapticType) {}
void Umbrella::HapticsAccess::TriggerBurst(int, float, ZDHaptics::HapticType) {}
bool Umbrella::HapticsAccess::GetSupported() const { return false; }
bool Umbrella::HapticsAccess::GetEnabled() const { return false; }
void Umbrella::HapticsAccess::SetEnabled(bool) {}

}  // namespace ZDCore
