/*
 * Looks the template up at each call; nullptr tells the manager that no popup can be shown.
 */
#include "gdpr/GDPRInterface.h"

#include "engine/Resources.h"

namespace ZDGDPR::GDPR {

const Engine::Template* GDPRInterface::GetGDPRPopUpTemplate() const {
    if (m_popUpPath.empty() || !Engine::Resources::Exists(m_popUpPath)) return nullptr;
    return Engine::Resources::Load(m_popUpPath);
}

}  // namespace ZDGDPR::GDPR
