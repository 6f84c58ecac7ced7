/*
 * Loads language files on demand, stores them by id and points all lookups at one of them.
 * SetLanguage drives this: it tries ids through TryTake, which reads a file or accepts a language
 * already held, and then makes the stored language current. GetString and GetArray consult only
 * that language. Languages are shared and constant, so replacing one in the store leaves the older
 * object intact for whoever still holds it.
 */
#include "localisation/LocalisationManager.h"

#include "core/Debugger.h"
#include "engine/Resources.h"

namespace ZDLocalisation {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;

constexpr std::size_t MAX_LANGUAGE_ID_LENGTH = 32;

/// Ids name resource files: keep them to plain language-code characters.
bool IsResourceSafeId(const std::string& id) {
    // Neither "/" nor "." is accepted, so an id cannot lead the resource path into another folder.
    if (id.empty() || id.size() > MAX_LANGUAGE_ID_LENGTH) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

LocalisationManager::LocalisationManager(TextLoader loader) : m_loader(std::move(loader)) {
    // An empty function would throw when called, so it is replaced here once and ReadLanguageFile
    // can call the loader without a test.
    if (!m_loader) m_loader = [](const std::string& path) { return Engine::Resources::LoadText(path); };
}

std::string LocalisationManager::ResourcePath(const std::string& languageId) {
    return std::string(FILEFOLDER) + "/" + BASEFILENAME + languageId;
}

bool LocalisationManager::ReadLanguageFile(const std::string& languageId) {
    if (!IsResourceSafeId(languageId)) return false;
    std::optional<std::string> text;
    // Whatever the loader throws is treated like a missing file, so a failed read cannot interrupt
    // the choice of language.
    try {
        text = m_loader(ResourcePath(languageId));
    } catch (...) {
        text.reset();
    }
    if (!text) return false;
    std::string error;
    std::shared_ptr<const LocalisedLanguage> language = LocalisedLanguage::FromJson(*text, error);
    if (!language) {
        Debugger::Error("The text file is not in JSON format, " + error + " (" + ResourcePath(languageId) + ")",
                        Subsystem::Localisation);
        return false;
    }
    auto held = m_languages.find(language->GetID());
    // Equal versions keep the one already held: with version 3 loaded, another 3 answers false and
    // a 4 replaces it.
    if (held != m_languages.end() && held->second->GetVersion() >= language->GetVersion()) return false;
    m_languages[language->GetID()] = std::move(language);
    return true;
}

bool LocalisationManager::TryTake(const std::string& languageID) {
    // Reading comes first so that a newer file can replace the held language. A false answer may
    // only mean that the file is not newer, which is why the store is checked afterwards.
    return ReadLanguageFile(languageID) || DoLanguageExist(languageID);
}

void LocalisationManager::SetLanguage(const std::string& languageID) {
    m_currentLanguageID.clear();
    if (!languageID.empty() && TryTake(languageID)) {
        m_currentLanguageID = languageID;
    } else if (const std::size_t underscore = languageID.find('_');
               underscore != std::string::npos && underscore > 0 && TryTake(languageID.substr(0, underscore))) {
        m_currentLanguageID = languageID.substr(0, underscore);
    } else {
        m_currentLanguageID = DEFAULT_LANGUAGE_ID;
        // Unlike the ids tried above, the default is read only when it is not held yet.
        if (!DoLanguageExist(m_currentLanguageID)) ReadLanguageFile(m_currentLanguageID);
    }
    // If nothing is stored under the chosen id, the language used before stays current and its
    // texts still resolve.
    if (auto chosen = GetLanguage(m_currentLanguageID)) m_currentLanguage = std::move(chosen);
}

bool LocalisationManager::DoLanguageExist(const std::string& languageID) const {
    return m_languages.count(languageID) != 0;
}

int32_t LocalisationManager::GetCurrentVersion() const { return m_currentLanguage ? m_currentLanguage->GetVersion() : 0; }

std::shared_ptr<const LocalisedLanguage> LocalisationManager::GetLanguage(const std::string& languageID) const {
    auto it = m_languages.find(languageID);
    return it == m_languages.end() ? nullptr : it->second;
}

std::string LocalisationManager::GetString(const std::string& key) const {
    if (!m_currentLanguage) return FALLBACK_TEXT;
    const std::string* text = m_currentLanguage->FindString(key);
    return text ? *text : std::string(FALLBACK_TEXT);
}

std::string LocalisationManager::GetString(const char* key) const {
    // The null test has to come before the conversion, since building a std::string from a null
    // pointer is undefined.
    return key ? GetString(std::string(key)) : std::string(FALLBACK_TEXT);
}

const std::vector<std::string>* LocalisationManager::GetArray(const std::string& key) const {
    return m_currentLanguage ? m_currentLanguage->FindArray(key) : nullptr;
}

}  // namespace ZDLocalisation
