/*
 * Turns the JSON text of a language file into a tree of string groups plus a flat table of string
 * arrays, and answers lookups by dotted key. FromJson checks the three required members before it
 * builds anything, so a caller gets either a usable language or null with a reason. FindString
 * descends the tree one key part at a time, while FindArray needs a single lookup because arrays
 * are stored under their whole path.
 */
#include "localisation/LocalisedLanguage.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"

namespace ZDLocalisation {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

}  // namespace

std::shared_ptr<const LocalisedLanguage> LocalisedLanguage::FromJson(std::string_view fileText, std::string& error) {
    bool decoded = false;
    JsonValue document = ZDCore::Utils::JsonSerializer::JsonDecode(fileText, decoded);
    // This pointer and the ones found through it refer into `document`, which must stay alive
    // until `fill` has copied the strings out.
    const JsonTable* root = document.TryTable();
    if (!decoded || !root) {
        error = "the text is not a JSON object";
        return nullptr;
    }
    const JsonValue* version = root->Find("version");
    const JsonValue* locale = root->Find("locale");
    const JsonValue* text = root->Find("text");
    // The range is checked on the 64-bit value, before the narrowing cast below: 2147483648 is
    // refused instead of being stored as a different number.
    if (!version || !version->IsInteger() || version->AsInt64() < std::numeric_limits<int32_t>::min() ||
        version->AsInt64() > std::numeric_limits<int32_t>::max()) {
        error = "\"version\" is missing or not a 32-bit integer";
        return nullptr;
    }
    if (!locale || !locale->IsString() || locale->AsString().empty()) {
        error = "\"locale\" is missing or not a text";
        return nullptr;
    }
    if (!text || !text->IsTable()) {
        error = "\"text\" is missing or not an object";
        return nullptr;
    }

    // The constructor is private, so std::make_shared could not reach it; `new` inside this member
    // can.
    std::shared_ptr<LocalisedLanguage> language(new LocalisedLanguage());
    language->m_id = locale->AsString();
    language->m_version = static_cast<int32_t>(version->AsInt64());

    const std::string& id = language->m_id;
    // `prefix` is the dotted key of the enclosing group with its dot ("" at the top), so a group with an
    // empty name still gives keys FindString resolves (".name").
    std::function<void(const JsonTable&, const std::string&, StringMap&)> fill =
        [&](const JsonTable& table, const std::string& prefix, StringMap& into) {
            // For {"A": {"B": "x", "C": ["y"]}} the recursion stores "x" as member B of group A,
            // and the list in m_arrays under "A.C".
            for (const auto& [name, value] : table) {
                const std::string key = prefix + name;
                if (const auto* s = value.TryString()) {
                    into.members[name] = *s;
                } else if (const JsonTable* group = value.TryTable()) {
                    // The group is filled while still mutable and stored as pointer-to-const
                    // afterwards.
                    auto nested = std::make_shared<StringMap>();
                    fill(*group, key + ".", *nested);
                    into.members[name] = std::shared_ptr<const StringMap>(std::move(nested));
                } else if (const auto* list = value.TryList()) {
                    std::vector<std::string> strings;
                    strings.reserve(list->size());
                    for (const JsonValue& element : *list) {
                        // Skipped elements leave no gap, so later ones move up: ["a", 1, "b"]
                        // gives "b" index 1. A list without any strings is still stored, as an
                        // empty vector.
                        if (const auto* s = element.TryString())
                            strings.push_back(*s);
                        else
                            Debugger::Warning("language \"" + id + "\": a non-text element of \"" + key + "\" is skipped",
                                              Subsystem::Localisation);
                    }
                    language->m_arrays[key] = std::move(strings);
                } else {
                    Debugger::Warning("language \"" + id + "\": \"" + key + "\" is not a text; skipped",
                                      Subsystem::Localisation);
                }
            }
        };
    fill(text->AsTable(), std::string(), language->m_strings);
    return language;
}

const std::string* LocalisedLanguage::FindString(std::string_view key) const {
    const StringMap* map = &m_strings;
    for (;;) {
        // For "Generic.GameName" the first pass looks up "Generic" and drops eight characters; the
        // second finds no dot, so substr takes the whole rest, "GameName", and the loop ends
        // there.
        const std::size_t dot = key.find('.');
        const std::string part(key.substr(0, dot));
        auto it = map->members.find(part);
        if (it == map->members.end()) return nullptr;
        if (dot == std::string_view::npos) return std::get_if<std::string>(&it->second);
        const auto* group = std::get_if<std::shared_ptr<const StringMap>>(&it->second);
        if (!group) return nullptr;
        map = group->get();
        key.remove_prefix(dot + 1);
    }
}

const std::vector<std::string>* LocalisedLanguage::FindArray(std::string_view key) const {
    auto it = m_arrays.find(std::string(key));
    return it == m_arrays.end() ? nullptr : &it->second;
}

std::vector<std::string> LocalisedLanguage::StringKeys() const {
    std::vector<std::string> keys;
    std::function<void(const StringMap&, const std::string&)> walk = [&](const StringMap& map, const std::string& prefix) {
        for (const auto& [name, member] : map.members) {
            if (std::holds_alternative<std::string>(member))
                keys.push_back(prefix + name);
            else
                walk(*std::get<std::shared_ptr<const StringMap>>(member), prefix + name + ".");
        }
    };
    walk(m_strings, std::string());
    // The groups are unordered maps with no fixed iteration order; sorting makes the result
    // repeatable.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace ZDLocalisation
