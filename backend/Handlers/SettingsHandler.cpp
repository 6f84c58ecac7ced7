#include "backend/Handlers/SettingsHandler.h"

#include "core/Debugger.h"

namespace Nimbo {
namespace {

constexpr const char* SETTINGS_ID = "settings";
constexpr const char* SETTINGS_TYPE = "game";
constexpr const char* GAME_ID = "quibblet";

/// Publishes the document as the record "settings" and prepares the answer around it.
class SettingsSource final : public ContentSource {
public:
    SettingsSource(RecordStore& records, std::string path, bool builtInWhenMissing)
        : ContentSource(std::move(path), "settings document"), m_records(records),
          m_builtInWhenMissing(builtInWhenMissing) {}

protected:
    std::shared_ptr<const PreparedResources> Build(const JsonValue* document, int64_t nowMs,
                                                   std::string& error) override {
        JsonTable table;
        if (!document) {
            if (!m_builtInWhenMissing) {
                error = "the settings document " + Path() + " does not exist";
                return nullptr;
            }
            table = SettingsHandler::BuiltInDocument();
        } else if (const JsonTable* t = document->TryTable()) {
            table = *t;
        } else {
            error = "the document is not a JSON object";
            return nullptr;
        }
        if (table.GetString("gameID") != GAME_ID) {
            // The client never replaces its settings with another game's document; say so early.
            ZDCore::Debugger::Warning("settings document " + Path() + ": \"gameID\" is not \"quibblet\"; "
                                      "clients will ignore it", ZDCore::Subsystem::Server);
        }
        auto rows = m_records.Publish({{SETTINGS_ID, SETTINGS_TYPE, RecordBodyText(table)}}, {SETTINGS_TYPE}, nowMs);
        if (!rows) {
            error = "cannot store the settings record";
            return nullptr;
        }
        JsonTable helpers{{SETTINGS_ID, JsonValue(ServedRecordTable(rows->front()))}};
        return PreparedResources::Make(JsonTable{{"hits", JsonValue::MakeTable()},
                                                 {"order", JsonValue::MakeList()},
                                                 {"helper_objects", JsonValue(std::move(helpers))}});
    }

private:
    RecordStore& m_records;
    const bool m_builtInWhenMissing;
};

}  // namespace

SettingsHandler::SettingsHandler(RecordStore& records, std::string path, bool builtInWhenMissing)
    : ContentEndpoint(std::make_unique<SettingsSource>(records, std::move(path), builtInWhenMissing)) {}

JsonTable SettingsHandler::BuiltInDocument() {
    // The smallest document the client takes: its game id, the default group, and the two blocks the client
    // always constructs, with consent asking and the rating prompt switched off.
    return JsonTable{
        {"gameID", JsonValue(GAME_ID)},
        {"abGroup", JsonValue("default")},
        {"ratingsSettings", JsonValue(JsonTable{{"androidEnabled", JsonValue(false)}})},
        {"gdpr", JsonValue(JsonTable{{"enabled", JsonValue(false)}})},
    };
}

}  // namespace Nimbo
