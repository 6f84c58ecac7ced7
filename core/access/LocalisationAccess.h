#pragma once
// The localisation access object: player-facing text by key, from the text manager. Without a manager
// every key answers the empty text (so popups keep their built-in text).
#include <string>
#include <vector>

#include "core/Umbrella.h"

namespace ZDCore {

/// Localisation access. Ownership: owned by the Umbrella; refers to the text manager owned by Bootstrap.
class Umbrella::LocalisationAccess {
public:
    /// Wraps the text manager (may be null).
    explicit LocalisationAccess(ZDLocalisation::TextManager* textManager);

    /// The text of `key` in the current language; empty without a text manager.
    std::string GetLocalisedString(const std::string& key) const;

    /// The current language's id ("en", "de", ...; "" without a text manager).
    std::string GetCurrentLanguageID() const;
    /// The thousands separator of the current language's culture: "," for English (and without a text
    /// manager), "." for German, a no-break space for French.
    std::string GetNumberGroupSeparator() const;
    /// The thousands separator of the culture of `languageID` ("," for an unknown one). Any thread.
    static std::string NumberGroupSeparatorOf(const std::string& languageID);

    /// `format` with its "{n}" items replaced by `arguments` (the texts' composite formatting); works
    /// without a text manager. Any thread.
    static std::string FormatComposite(const std::string& format, const std::vector<std::string>& arguments);

    /// The text manager, or nullptr.
    ZDLocalisation::TextManager* GetTextManager() const { return m_textManager; }

private:
    ZDLocalisation::TextManager* m_textManager;
};

}  // namespace ZDCore
