#pragma once
// One loaded language: the strings of a language file, looked up by dotted key.
//
// Language file (a text resource "Configs/Localisation/Localisation_<id>", one JSON object):
//   {"version": 3, "locale": "fr", "text": {"Generic": {"GameName": "Bonkaroo", ...}, "Tips": ["a", "b"]}}
// A string is found by the dotted path of member names below "text" ("Generic.GameName"). Objects are key
// groups; arrays of strings are kept apart, under the dotted path of the array ("Tips", "Group.Tips"), and
// are never answered as strings. Members of any other kind (numbers, booleans, null, non-string array
// elements) are skipped with a warning, so one bad value does not cost the whole language.
//
// Ownership: immutable once parsed; shared (std::shared_ptr) by the localisation manager. Safe to read from
// any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ZDLocalisation {

/// A parsed language file.
class LocalisedLanguage {
public:
    struct StringMap;
    /// A member of a key group: a string or a nested group.
    using Member = std::variant<std::string, std::shared_ptr<const StringMap>>;
    /// A key group: member name → string or nested group.
    struct StringMap {
        std::unordered_map<std::string, Member> members;
    };

    /// Parses a language file's text. Null when the text is not a JSON object with an integer "version",
    /// a string "locale" and an object "text"; `error` then says why.
    static std::shared_ptr<const LocalisedLanguage> FromJson(std::string_view fileText, std::string& error);

    /// The language id the file registers under ("locale").
    const std::string& GetID() const { return m_id; }
    /// The file's version ("version").
    int32_t GetVersion() const { return m_version; }

    /// The string at the dotted `key`, or nullptr when a part is missing, a part before the last names a
    /// string, or the last part names a group or an array.
    const std::string* FindString(std::string_view key) const;
    /// The string array at the dotted `key`, or nullptr.
    const std::vector<std::string>* FindArray(std::string_view key) const;
    /// Every string key (dotted), sorted. For tools and tests.
    std::vector<std::string> StringKeys() const;

private:
    LocalisedLanguage() = default;

    std::string m_id;
    int32_t m_version = 0;
    StringMap m_strings;
    std::unordered_map<std::string, std::vector<std::string>> m_arrays;
};

}  // namespace ZDLocalisation
