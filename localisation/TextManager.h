#pragma once
// TextManager: the localisation service. Start-up creates and initialises it (step 4, after the backend
// client); it owns the LocalisationManager, sets the language once from the device, and answers every
// player-facing text by key. Reached through the Umbrella's LocalisationAccess or Zandor::GetLocalisedText:
//
//   std::string title = Zandor::GetLocalisedText("ClapperBoard.Level", {std::to_string(index + 1)});
//
// Ownership: owned by Bootstrap for the process; owns its LocalisationManager. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "localisation/LocalisationManager.h"

namespace ZDLocalisation {

/// The localisation service.
class TextManager {
public:
    /// A manager reading language files through `loader` (default: the engine's asset texts).
    explicit TextManager(LocalisationManager::TextLoader loader = {});

    /// Creates the LocalisationManager and sets the language from the device (InitializeInGame).
    void Initialise();
    /// Sets the language from the device's language code (core access; "en" without one).
    void InitializeInGame();
    /// Sets the language from `languageCode` ("en_US", "zh_Hans", ...; "" = the default).
    void InitializeInGame(const std::string& languageCode);

    /// The text of `key` in the current language, or "-KEY NOT FOUND-".
    std::string Get(const std::string& key) const;
    /// The text of `key` used as a composite format with `arguments` (see CompositeFormat.h); a malformed
    /// text answers unformatted.
    std::string Format(const std::string& key, const std::vector<std::string>& arguments) const;

    /// The language store (null before Initialise).
    LocalisationManager* GetLocalisationManager() const { return m_localisationManager.get(); }

private:
    LocalisationManager::TextLoader m_loader;
    std::unique_ptr<LocalisationManager> m_localisationManager;
};

}  // namespace ZDLocalisation
