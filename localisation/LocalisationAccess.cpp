// Forwards to the text manager; without one every key answers the empty text.
#include "core/access/LocalisationAccess.h"

#include "localisation/CompositeFormat.h"
#include "localisation/TextManager.h"

namespace ZDCore {

Umbrella::LocalisationAccess::LocalisationAccess(ZDLocalisation::TextManager* textManager) : m_textManager(textManager) {}

std::string Umbrella::LocalisationAccess::GetLocalisedString(const std::string& key) const {
    return m_textManager ? m_textManager->Get(key) : std::string();
}

std::string Umbrella::LocalisationAccess::FormatComposite(const std::string& format,
                                                        const std::vector<std::string>& arguments) {
    return ZDLocalisation::CompositeFormat::Format(format, arguments);
}

}  // namespace ZDCore
