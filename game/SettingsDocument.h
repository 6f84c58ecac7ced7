#pragma once
// SettingsDocument: a settings document given on the command line (`bonkaroo --settings FILE`) in place of
// the shipped one. A designer tries a tuning this way without a backend, and the balance report compares
// two tunings with the same bot.
//
// The file is checked before the game starts; a document the game cannot play with is refused with one
// line naming what is wrong (main() prints it and exits 2):
//   - the file cannot be read, or is not JSON, or is not a JSON object;
//   - "gameID" is not this game's;
//   - a part the progression needs is missing or of the wrong kind: "smashableSettings" with a non-empty
//     "smashables" list whose entries have a text "smashableClientID", a whole "order" and a whole "health"
//     of at least 1, and a whole "loopLastX" of at least 1; "droppableSettings" with a non-empty
//     "droppables" list (text "droppableClientID", whole "order");
//   - "gameplaySettings" present but not an object.
// Other values follow the record rules (converted where possible, else the default).
//
// An accepted document becomes the scene's settings asset (MainScene reads ShippedOrOverride()). Main thread.
#include <memory>
#include <string>
#include <string_view>

#include "game_settings/GameSettingsScriptable.h"

/// Loads and checks a settings document; holds the run's override. Static.
class SettingsDocument {
public:
    /// Outcome of a load: the asset, or the reason it was refused.
    struct Result {
        std::shared_ptr<ZDGameSettings::GameSettingsScriptable> asset;  ///< Set when accepted.
        std::string error;  ///< "FILE: smashableSettings.smashables[2].health must be a whole number >= 1"; empty when accepted.
        bool ok() const { return asset != nullptr; }
    };

    /// Checks a document's text; `name` prefixes the error (the file path).
    static Result FromText(std::string_view text, const std::string& name);
    /// Reads and checks the document at `path` (any path the player can read).
    static Result FromFile(const std::string& path);

    /// Makes `asset` the settings asset of the main scene built after this call (null: back to the shipped one).
    static void SetOverride(std::shared_ptr<ZDGameSettings::GameSettingsScriptable> asset);
    /// The override when one is set, else the shipped document (GameSettingsScriptable::Load()).
    static std::shared_ptr<ZDGameSettings::GameSettingsScriptable> ShippedOrOverride();
    /// True when an override is set.
    static bool HasOverride();
};
