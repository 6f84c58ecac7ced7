#pragma once
// GET "games-settings": the settings document as the helper object "settings" (record type "game",
// object id "settings"). The document comes from a JSON file; when the file does not exist and no file
// was named explicitly, a minimal document built in is served instead.
//
// Ownership: owns its content source; borrows the record store. Thread-safe.
#include <memory>
#include <string>

#include "backend/Api.h"
#include "backend/Content/ContentSource.h"
#include "backend/Storage/RecordStore.h"

namespace Nimbo {

/// The settings endpoint.
class SettingsHandler {
public:
    /// `path`: the settings document. `builtInWhenMissing`: serve the built-in document while the file is absent.
    SettingsHandler(RecordStore& records, std::string path, bool builtInWhenMissing);
    ~SettingsHandler();

    /// The built-in document served while no settings file exists.
    static JsonTable BuiltInDocument();

    /// Reads the document at start-up. False, with `error` set, when it is missing (and may not be) or invalid.
    bool Load(int64_t nowMs, std::string& error);
    /// Reads the document again now (admin reload).
    bool Reload(int64_t nowMs, std::string& error);
    /// GET "games-settings".
    ApiResult Get(const ApiRequest& request);

private:
    class Source;
    std::unique_ptr<Source> m_source;
};

}  // namespace Nimbo
