#pragma once
// The settings asset shipped with the app: a settings document (assets/Configs/GameSettings.json, the same
// file nimbo-server serves by default) read once into a record. It is what the game plays with until the
// backend's first answer, and whenever the backend cannot be reached.
//
// A document that is missing, not JSON or not a JSON object gives no asset (logged); the settings manager
// then starts from the record defaults. Values of the wrong kind inside a good document follow the record
// rules (converted where possible, else the default).
//
// Ownership: an asset owns (shares) its record; assets are shared (std::shared_ptr) by the scene
// components that reference them. Main thread (loading only reads a file).
#include <memory>
#include <string>
#include <string_view>

#include "game_settings/GameSettings.h"

namespace ZDGameSettings {

/// Base of the settings assets.
class GameSettingsScriptableBase {
public:
    virtual ~GameSettingsScriptableBase() = default;
};

/// The shipped settings asset.
class GameSettingsScriptable : public GameSettingsScriptableBase {
public:
    /// Resource path of the shipped document (below the assets folder, extension omitted).
    static constexpr const char* SHIPPED_RESOURCE = "Configs/GameSettings";

    /// The shipped record (never null in an asset made by the loaders below).
    std::shared_ptr<GameSettings> gameSettings;

    /// An asset from a document's text; null (logged) when the text is not a JSON object.
    static std::shared_ptr<GameSettingsScriptable> FromJson(std::string_view documentText);
    /// An asset from a record (tests, tools); null for a null record.
    static std::shared_ptr<GameSettingsScriptable> FromRecord(std::shared_ptr<GameSettings> record);
    /// An asset from the text resource at `resourcePath`; null (logged) when it is missing or unreadable.
    static std::shared_ptr<GameSettingsScriptable> Load(const std::string& resourcePath = SHIPPED_RESOURCE);
};

}  // namespace ZDGameSettings
