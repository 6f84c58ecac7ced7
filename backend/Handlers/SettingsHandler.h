#pragma once
// GET "games-settings": the settings document as the helper object "settings" (record type "game",
// object id "settings"). The document comes from a JSON file; when the file does not exist and no file
// was named explicitly, a minimal document built in is served instead.
//
// Ownership: owns its content source (through ContentEndpoint); borrows the record store. Thread-safe.
#include <string>

#include "backend/Api.h"
#include "backend/Content/ContentSource.h"
#include "backend/Storage/RecordStore.h"

namespace Nimbo {

/// The settings endpoint: Load (false when the document is missing and may not be, or invalid), Reload, and
/// Get for GET "games-settings".
class SettingsHandler : public ContentEndpoint {
public:
    /// `path`: the settings document. `builtInWhenMissing`: serve the built-in document while the file is absent.
    SettingsHandler(RecordStore& records, std::string path, bool builtInWhenMissing);

    /// The built-in document served while no settings file exists.
    static JsonTable BuiltInDocument();
};

}  // namespace Nimbo
