// The text manager is not part of this build yet: every key answers the empty text.
#include "core/access/LocalisationAccess.h"

namespace ZDCore {

Umbrella::LocalisationAccess::LocalisationAccess(ZDLocalisation::TextManager* textManager) : m_textManager(textManager) {}

std::string Umbrella::LocalisationAccess::GetLocalisedString(const std::string&) const { return {}; }

}  // namespace ZDCore
