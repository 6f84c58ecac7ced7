// Forwards to the text manager; without one every key answers the empty text.
#include "core/access/LocalisationAccess.h"

#include "localisation/CompositeFormat.h"
#include "localisation/LocalisationManager.h"
#include "localisation/TextManager.h"

namespace ZDCore {

Umbrella::LocalisationAccess::LocalisationAccess(ZDLocalisation::TextManager* textManager) : m_textManager(textManager) {}

std::string Umbrella::LocalisationAccess::GetLocalisedString(const std::string& key) const {
    return m_textManager ? m_textManager->Get(key) : std::string();
}

std::string Umbrella::LocalisationAccess::GetCurrentLanguageID() const {
    // When either manager is absent the id is empty, and GetNumberGroupSeparator then falls
    // through to the comma.
    const ZDLocalisation::LocalisationManager* manager = m_textManager ? m_textManager->GetLocalisationManager() : nullptr;
    return manager ? manager->GetCurrentLanguageID() : std::string();
}

std::string Umbrella::LocalisationAccess::GetNumberGroupSeparator() const {
    return NumberGroupSeparatorOf(GetCurrentLanguageID());
}

std::string Umbrella::LocalisationAccess::NumberGroupSeparatorOf(const std::string& languageID) {
    // The cultures' own group separators; a no-break space keeps "1 234" on one line.
    static const std::pair<const char*, const char*> SEPARATORS[] = {
        {"de", "."}, {"es", "."}, {"it", "."}, {"nl", "."}, {"pt", "."}, {"tr", "."}, {"da", "."}, {"id", "."},
        {"fr", "\u00A0"}, {"ru", "\u00A0"}, {"pl", "\u00A0"}, {"sv", "\u00A0"}, {"fi", "\u00A0"},
        {"nb", "\u00A0"}, {"cs", "\u00A0"}, {"uk", "\u00A0"}};
    // Cuts off region or script, so "pt_BR" and "pt-BR" both look up "pt"; an id without either
    // mark is kept whole. The comparison is case-sensitive, so "DE" does not match "de".
    const std::string base = languageID.substr(0, languageID.find_first_of("-_"));
    for (const auto& [id, separator] : SEPARATORS)
        if (base == id) return separator;
    // Languages outside the table, English among them, get the comma.
    return ",";
}

std::string Umbrella::LocalisationAccess::FormatComposite(const std::string& format,
                                                        const std::vector<std::string>& arguments) {
    // The success flag is not requested here, so for a malformed format the caller just receives
    // the text unformatted, and the logged warning is the only sign.
    return ZDLocalisation::CompositeFormat::Format(format, arguments);
}

}  // namespace ZDCore
