/*
 * Loads a settings document in stages, each of which can refuse it: the text is decoded as JSON,
 * its shape is checked, and only then is the asset built. FromFile reads the bytes and passes them
 * to FromText with the path as the error prefix. Loading does not install anything: a caller hands
 * the accepted asset to SetOverride, and ShippedOrOverride then answers it in place of the shipped
 * settings.
 */
#include "game/SettingsDocument.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "core/Json.h"
#include "core/JsonSerializer.h"
#include "server/Server.h"

namespace {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

// Null means no override. Shared by SetOverride, ShippedOrOverride and HasOverride.
std::shared_ptr<ZDGameSettings::GameSettingsScriptable> s_override;

/// One check of the document's shape; answers the problem, or nullopt.
using Problem = std::optional<std::string>;

// Answers null exactly when it has set `problem`, so a caller can skip the nested checks on null
// and test `problem` afterwards. `path` is used only for the message; `key` does the lookup.
const JsonTable* TableAt(const JsonTable& parent, std::string_view key, const std::string& path, Problem& problem) {
    const JsonValue* value = parent.Find(key);
    if (value == nullptr) {
        problem = path + " is missing";
        return nullptr;
    }
    const JsonTable* table = value->TryTable();
    if (table == nullptr) problem = path + " must be an object";
    return table;
}

// Same contract as TableAt: a null answer comes with `problem` set. An empty list is refused like
// a value of the wrong kind, so CheckEntries gets at least one entry.
const JsonList* NonEmptyListAt(const JsonTable& parent, std::string_view key, const std::string& path, Problem& problem) {
    const JsonValue* value = parent.Find(key);
    if (value == nullptr) {
        problem = path + " is missing";
        return nullptr;
    }
    const JsonList* list = value->TryList();
    if (list == nullptr || list->empty()) {
        problem = path + " must be a list with at least one entry";
        return nullptr;
    }
    return list;
}

Problem WholeAtLeast(const JsonTable& parent, std::string_view key, const std::string& path, int64_t min) {
    const JsonValue* value = parent.Find(key);
    if (value == nullptr) return path + " is missing";
    // The kind is tested first, so AsInt64 is called only on an integer.
    if (!value->IsInteger() || value->AsInt64() < min)
        return path + " must be a whole number >= " + std::to_string(min);
    return std::nullopt;
}

Problem Text(const JsonTable& parent, std::string_view key, const std::string& path) {
    const JsonValue* value = parent.Find(key);
    if (value == nullptr) return path + " is missing";
    if (value->TryString() == nullptr || value->TryString()->empty()) return path + " must be a non-empty text";
    return std::nullopt;
}

/// Entries of a progression list: each an object with a text id, a whole order and (for objects) a health.
Problem CheckEntries(const JsonList& list, const std::string& path, std::string_view idKey, bool withHealth) {
    for (size_t i = 0; i < list.size(); ++i) {
        // The index is zero-based: a second droppable without its id is reported as
        // "droppableSettings.droppables[1].droppableClientID is missing".
        const std::string at = path + "[" + std::to_string(i) + "]";
        const JsonTable* entry = list[i].TryTable();
        if (entry == nullptr) return at + " must be an object";
        if (Problem p = Text(*entry, idKey, at + "." + std::string(idKey))) return p;
        // The low minimum lets negative orders through; the field must still be present and whole.
        if (Problem p = WholeAtLeast(*entry, "order", at + ".order", INT32_MIN)) return p;
        if (withHealth)
            if (Problem p = WholeAtLeast(*entry, "health", at + ".health", 1)) return p;
    }
    return std::nullopt;
}

// Stops at the first problem found, in the order game id, smashables, droppables, gameplay
// settings, so a document with several mistakes reports one per run.
Problem CheckDocument(const JsonTable& document) {
    const JsonValue* gameId = document.Find("gameID");
    if (gameId == nullptr || gameId->TryString() == nullptr || *gameId->TryString() != ZDServer::Server::Server::GAME_ID)
        return std::string("gameID must be \"") + ZDServer::Server::Server::GAME_ID + "\"";
    Problem problem;
    if (const JsonTable* smashables = TableAt(document, "smashableSettings", "smashableSettings", problem)) {
        if (const JsonList* list = NonEmptyListAt(*smashables, "smashables", "smashableSettings.smashables", problem))
            problem = CheckEntries(*list, "smashableSettings.smashables", "smashableClientID", true);
        // Runs only if the list passed; otherwise this result would overwrite the earlier problem,
        // possibly with nullopt.
        if (!problem) problem = WholeAtLeast(*smashables, "loopLastX", "smashableSettings.loopLastX", 1);
    }
    if (problem) return problem;
    if (const JsonTable* droppables = TableAt(document, "droppableSettings", "droppableSettings", problem)) {
        if (const JsonList* list = NonEmptyListAt(*droppables, "droppables", "droppableSettings.droppables", problem))
            problem = CheckEntries(*list, "droppableSettings.droppables", "droppableClientID", false);
    }
    if (problem) return problem;
    // This section is optional: a missing one passes, and only a present value that is not an
    // object is refused.
    if (const JsonValue* gameplay = document.Find("gameplaySettings"); gameplay != nullptr && !gameplay->IsTable())
        return std::string("gameplaySettings must be an object");
    return std::nullopt;
}

}  // namespace

SettingsDocument::Result SettingsDocument::FromText(std::string_view text, const std::string& name) {
    Result result;
    bool success = false;
    const JsonValue document = ZDCore::Utils::JsonSerializer::JsonDecode(text, success);
    if (!success) {
        result.error = name + ": not valid JSON";
        return result;
    }
    const JsonTable* table = document.TryTable();
    if (table == nullptr) {
        result.error = name + ": the document must be a JSON object";
        return result;
    }
    if (Problem problem = CheckDocument(*table)) {
        result.error = name + ": " + *problem;
        return result;
    }
    // FromJson gets the original text, not the decoded table; the decode above serves only the
    // checks. It can still answer null, which becomes an error of its own.
    result.asset = ZDGameSettings::GameSettingsScriptable::FromJson(text);
    if (!result.asset) result.error = name + ": the document could not be read as settings";
    return result;
}

SettingsDocument::Result SettingsDocument::FromFile(const std::string& path) {
    // Binary mode hands the bytes to the decoder without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result{nullptr, path + ": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return Result{nullptr, path + ": cannot be read"};
    return FromText(text.str(), path);
}

// Replaces any earlier override; passing null clears it.
void SettingsDocument::SetOverride(std::shared_ptr<ZDGameSettings::GameSettingsScriptable> asset) {
    s_override = std::move(asset);
}

std::shared_ptr<ZDGameSettings::GameSettingsScriptable> SettingsDocument::ShippedOrOverride() {
    // The override is answered as the same shared object on each call; without one, each call goes
    // through Load().
    return s_override ? s_override : ZDGameSettings::GameSettingsScriptable::Load();
}

bool SettingsDocument::HasOverride() { return s_override != nullptr; }
