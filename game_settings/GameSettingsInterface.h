#pragma once
// GameSettingsInterface: the scene's settings configuration. It hands the shipped settings record to the
// settings manager at start-up (Bootstrap step 5). The main scene places it beside the start-up component:
//
//   auto* settings = root->AddComponent<ZDGameSettings::GameSettingsInterface>(
//       ZDGameSettings::GameSettingsScriptable::Load());          // assets/Configs/GameSettings.json
//   config.gameSettingsInterface = settings;
//
// Without an asset (none assigned, or the document did not load) it answers null and the manager starts
// from the record defaults.
//
// Ownership: owned by its object; shares the asset. Main thread.
#include <memory>

#include "engine/Component.h"
#include "game_settings/GameSettingsManager.h"
#include "game_settings/GameSettingsScriptable.h"

namespace ZDGameSettings {

/// The settings configuration component.
class GameSettingsInterface : public Engine::Component, public GameSettingsManager::IDelegate {
public:
    /// No asset assigned.
    GameSettingsInterface() = default;
    /// With `gameSettingsScriptable` (may be null).
    explicit GameSettingsInterface(std::shared_ptr<GameSettingsScriptable> gameSettingsScriptable)
        : m_gameSettingsScriptable(std::move(gameSettingsScriptable)) {}

    /// Assigns the asset (before start-up reads it).
    void SetGameSettingsScriptable(std::shared_ptr<GameSettingsScriptable> gameSettingsScriptable) {
        m_gameSettingsScriptable = std::move(gameSettingsScriptable);
    }
    /// The assigned asset, or null.
    const std::shared_ptr<GameSettingsScriptable>& GetGameSettingsScriptable() const { return m_gameSettingsScriptable; }

    /// The asset's record, or null when no asset is assigned.
    std::shared_ptr<GameSettings> GetGameSettings() override {
        return m_gameSettingsScriptable ? m_gameSettingsScriptable->gameSettings : nullptr;
    }

    /// Makes the asset the run's only settings (no backend request, no stored answer taken).
    void SetKeepsShippedSettings(bool keep) { m_keepShipped = keep; }
    /// See SetKeepsShippedSettings.
    bool KeepsShippedSettings() const override { return m_keepShipped; }

private:
    std::shared_ptr<GameSettingsScriptable> m_gameSettingsScriptable;
    bool m_keepShipped = false;
};

}  // namespace ZDGameSettings
