// A language file. A text that parses gives a language whose every listed key finds its string (unless a
// member name holds a dot itself, which dotted keys cannot address), and lookups of arbitrary keys (the
// file's own text cut into pieces) never fail.
#include <cstdint>
#include <string>

#include "core/JsonSerializer.h"
#include "fuzz/FuzzCheck.h"
#include "localisation/LocalisedLanguage.h"

namespace {
bool HasDottedName(const ZDCore::Utils::JsonValue& value) {
    const ZDCore::Utils::JsonTable* table = value.TryTable();
    if (!table) return false;
    for (const auto& [name, member] : *table)
        if (name.find('.') != std::string::npos || HasDottedName(member)) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto language = ZDLocalisation::LocalisedLanguage::FromJson(input, error);
    if (!language) {
        if (error.empty()) BonkFuzz::Fail("language_file", "refused without a reason", input);
        return 0;
    }
    bool ok = false;
    const auto doc = ZDCore::Utils::JsonSerializer::JsonDecode(input, ok);
    const ZDCore::Utils::JsonValue* text = doc.IsTable() ? doc.AsTable().Find("text") : nullptr;
    if (text && HasDottedName(*text)) return 0;
    for (const std::string& key : language->StringKeys())
        if (language->FindString(key) == nullptr) BonkFuzz::Fail("language_file", "a listed key finds nothing", input);
    for (size_t at = 0; at < input.size() && at < 64; at += 7) {
        language->FindString(input.substr(at, 12));
        language->FindArray(input.substr(at, 12));
    }
    return 0;
}
