#pragma once
// The GDPR access object: only holds the consent manager (it has no operations of its own).
#include "core/Umbrella.h"

namespace ZDCore {

/// GDPR access. Ownership: owned by the Umbrella; refers to the manager owned by Bootstrap.
class Umbrella::GDPRAccess {
public:
    /// Wraps the consent manager (may be null).
    explicit GDPRAccess(ZDGDPR::GDPR::GDPRManager* gdprManager) : m_gdprManager(gdprManager) {}
    /// The manager, or nullptr.
    ZDGDPR::GDPR::GDPRManager* GetGDPRManager() const { return m_gdprManager; }

private:
    ZDGDPR::GDPR::GDPRManager* m_gdprManager;
};

}  // namespace ZDCore
