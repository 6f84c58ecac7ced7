#pragma once
// LocalisationManager: loads the language files shipped with the app (text resources
// "Configs/Localisation/Localisation_<id>"), keeps one LocalisedLanguage per loaded id, and answers string
// lookups by dotted key in the current language.
//
// Choosing a language (SetLanguage): the id itself when its file loads or it is already loaded; else the
// part before the first "_" ("pt_BR" → "pt", "zh_Hant" → "zh"); else "en". A file registers under its own
// "locale"; a second file of a loaded id replaces it only with a higher "version". A file that does not
// decode is logged ("The text file is not in JSON format, ...") and skipped; nothing stops the game, and a
// missing key answers FALLBACK_TEXT.
//
// Language ids come from the device; only letters, digits, "_" and "-" (at most 32) name a resource, any
// other id is treated as a language that does not exist.
//
// Ownership: owned by the TextManager; owns (shares) its languages. Main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localisation/LocalisedLanguage.h"

namespace ZDLocalisation {

/// The language store and lookup.
class LocalisationManager {
public:
    static constexpr const char* FALLBACK_TEXT = "-KEY NOT FOUND-";
    static constexpr const char* DEFAULT_LANGUAGE_ID = "en";
    static constexpr const char* FILEFOLDER = "Configs/Localisation";
    static constexpr const char* BASEFILENAME = "Localisation_";
    static constexpr const char* FILEEXTENSION = ".txt";

    /// Reads a text resource by path; answers nullopt when there is none.
    using TextLoader = std::function<std::optional<std::string>(const std::string& resourcePath)>;

    /// A manager reading resources through `loader` (default: the engine's asset texts). No language yet.
    explicit LocalisationManager(TextLoader loader = {});

    /// The resource path of a language id ("Configs/Localisation/Localisation_en").
    static std::string ResourcePath(const std::string& languageId);

    /// Chooses the language for `languageID` (see the file comment) and makes it current when loaded.
    void SetLanguage(const std::string& languageID);
    /// Same as SetLanguage.
    void SetCurrentLanguage(const std::string& languageID) { SetLanguage(languageID); }
    /// True when a language of that id is loaded.
    bool DoLanguageExist(const std::string& languageID) const;
    /// The current language's version; 0 without a current language.
    int32_t GetCurrentVersion() const;
    /// Loads the file of `languageId`: true when it was added or replaced a lower version; false when it is
    /// missing, unreadable (logged) or not newer than the loaded one.
    bool ReadLanguageFile(const std::string& languageId);

    /// The string at the dotted `key` in the current language, or FALLBACK_TEXT.
    std::string GetString(const std::string& key) const;
    /// Same; a null key answers FALLBACK_TEXT.
    std::string GetString(const char* key) const;
    /// The string array at the dotted `key` in the current language, or nullptr.
    const std::vector<std::string>* GetArray(const std::string& key) const;

    /// The id chosen by the last SetLanguage ("en" before any).
    const std::string& GetCurrentLanguageID() const { return m_currentLanguageID; }
    /// The language lookups use, or null until one is set.
    const std::shared_ptr<const LocalisedLanguage>& GetCurrentLanguage() const { return m_currentLanguage; }
    /// The loaded language of `languageID`, or null.
    std::shared_ptr<const LocalisedLanguage> GetLanguage(const std::string& languageID) const;

private:
    /// Taken when its file loads or it is loaded already.
    bool TryTake(const std::string& languageID);

    TextLoader m_loader;
    std::string m_currentLanguageID = DEFAULT_LANGUAGE_ID;
    std::map<std::string, std::shared_ptr<const LocalisedLanguage>> m_languages;
    std::shared_ptr<const LocalisedLanguage> m_currentLanguage;
};

}  // namespace ZDLocalisation
