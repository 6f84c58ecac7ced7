/*
 * Turns the text of a settings document into a shared asset around one parsed record. Load fetches
 * the text, FromJson decodes it and fills the record, and FromRecord wraps it, each handing its
 * result to the next. A null from a later stage is returned unchanged, and no state is kept
 * between calls.
 */
#include "game_settings/GameSettingsScriptable.h"

#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "engine/Resources.h"

namespace ZDGameSettings {

using ZDCore::Debugger;
using ZDCore::Subsystem;

std::shared_ptr<GameSettingsScriptable> GameSettingsScriptable::FromJson(std::string_view documentText) {
    bool success = false;
    ZDCore::Utils::JsonValue document = ZDCore::Utils::JsonSerializer::JsonDecode(documentText, success);
    const ZDCore::Utils::JsonTable* table = document.TryTable();
    // Decoding without error is not enough: a document such as [1, 2] is valid JSON but has no
    // table to fill a record from, so it ends here as well.
    if (!success || !table) {
        Debugger::Error("settings asset: the document is not a JSON object; using the built-in defaults",
                        Subsystem::GameSettings);
        return nullptr;
    }
    auto record = std::make_shared<GameSettings>();
    record->ParseResponse(*table, true);
    // A foreign gameID is only logged; the record is still wrapped and returned.
    if (!record->IsThisGame())
        Debugger::Warning("settings asset: \"gameID\" is not this game's; a backend document will replace it",
                          Subsystem::GameSettings);
    return FromRecord(std::move(record));
}

std::shared_ptr<GameSettingsScriptable> GameSettingsScriptable::FromRecord(std::shared_ptr<GameSettings> record) {
    if (!record) return nullptr;
    auto asset = std::make_shared<GameSettingsScriptable>();
    asset->gameSettings = std::move(record);
    return asset;
}

std::shared_ptr<GameSettingsScriptable> GameSettingsScriptable::Load(const std::string& resourcePath) {
    std::optional<std::string> text = Engine::Resources::LoadText(resourcePath);
    if (!text) {
        Debugger::Error("settings asset: no resource \"" + resourcePath + "\"; using the built-in defaults",
                        Subsystem::GameSettings);
        return nullptr;
    }
    return FromJson(*text);
}

}  // namespace ZDGameSettings
