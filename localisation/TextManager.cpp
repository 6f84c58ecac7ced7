/*
 * Answers texts by key through a LocalisationManager built from the stored loader. Initialise
 * creates a new one and then selects the language; both ways of choosing a language end in the
 * overload that takes a code. Before a manager exists, Get gives the fallback text, and Format
 * uses that as its format.
 */
#include "localisation/TextManager.h"

#include "core/Debugger.h"
#include "core/Umbrella.h"
#include "localisation/CompositeFormat.h"

namespace ZDLocalisation {

TextManager::TextManager(LocalisationManager::TextLoader loader) : m_loader(std::move(loader)) {}

void TextManager::Initialise() {
    m_localisationManager = std::make_unique<LocalisationManager>(m_loader);
    InitializeInGame();
}

void TextManager::InitializeInGame() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    // Without core access the code is empty, which selects the default language.
    InitializeInGame(core ? core->DeviceGetLanguageCode() : std::string());
}

void TextManager::InitializeInGame(const std::string& languageCode) {
    // Allows a language to be set without Initialise; an existing manager is kept and only
    // switches language.
    if (!m_localisationManager) m_localisationManager = std::make_unique<LocalisationManager>(m_loader);
    m_localisationManager->SetLanguage(languageCode);
    ZDCore::Debugger::Log("localisation: device language \"" + languageCode + "\", using \"" +
                              m_localisationManager->GetCurrentLanguageID() + "\"",
                          ZDCore::Subsystem::Localisation);
}

std::string TextManager::Get(const std::string& key) const {
    return m_localisationManager ? m_localisationManager->GetString(key)
                                 : std::string(LocalisationManager::FALLBACK_TEXT);
}

std::string TextManager::Format(const std::string& key, const std::vector<std::string>& arguments) const {
    return CompositeFormat::Format(Get(key), arguments);
}

}  // namespace ZDLocalisation
