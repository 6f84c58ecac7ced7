#pragma once
// The holder texts the save store wraps collections in (the records ListSaveHolder and TemplateDictionary),
// and the conversions between the element types the store accepts and the kit's JSON value.
//
//   ListSaveHolder<T>        {"savedList": [e0, e1, ...]}
//   TemplateDictionary<K, V> {"key": [k0, k1, ...], "value": [v0, v1, ...]}   (equal lengths, pair i = (ki, vi))
//
// Element types: bool, any integer type, float, double, std::string, and Utils::JsonValue itself. On reading,
// the number kinds convert into one another (a float 2.0 is written "2" and comes back as an integer); an
// element of another kind (a string where a number is expected, ...) becomes T{} so positions stay aligned.
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "core/JsonSerializer.h"

namespace ZDCore {

namespace SaveDataJson {

/// The JSON form of one element.
template <class T>
Utils::JsonValue ToJson(const T& value) {
    if constexpr (std::is_same_v<T, Utils::JsonValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, char>) {
        return Utils::JsonValue(std::string(1, value));
    } else {
        return Utils::JsonValue(value);
    }
}

/// The element held by a JSON value; T{} when the value is of a kind that does not convert.
template <class T>
T FromJson(const Utils::JsonValue& v) {
    if constexpr (std::is_same_v<T, Utils::JsonValue>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        return v.GetBool(false);
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.IsNumber()) return T{};
        if constexpr (sizeof(T) <= 4 && std::is_signed_v<T>)
            return static_cast<T>(v.GetInt32());
        else
            return static_cast<T>(v.GetInt64());
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v.GetDouble());
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v.GetString();
    } else {
        static_assert(sizeof(T) == 0, "the save store keeps bool, integers, float, double, std::string or JsonValue");
    }
}

/// The JSON text of a list holder, or nullopt when an element cannot be written (a NaN or infinity).
template <class T>
std::optional<std::string> EncodeList(const std::vector<T>& list) {
    Utils::JsonList items;
    items.reserve(list.size());
    for (const T& e : list) items.push_back(ToJson(e));
    Utils::JsonTable holder;
    holder.Set("savedList", Utils::JsonValue(std::move(items)));
    return Utils::JsonSerializer::JsonEncode(Utils::JsonValue(std::move(holder)));
}

/// The list held by a holder text; nullopt when the text is not a holder object.
template <class T>
std::optional<std::vector<T>> DecodeList(const std::string& text) {
    bool ok = false;
    Utils::JsonValue decoded = Utils::JsonSerializer::JsonDecode(text, ok);
    if (!ok || !decoded.IsTable()) return std::nullopt;
    std::vector<T> out;
    if (const Utils::JsonList* items = decoded.AsTable().GetList("savedList")) {
        out.reserve(items->size());
        for (const auto& e : *items) out.push_back(FromJson<T>(e));
    }
    return out;
}

/// The JSON text of a dictionary holder (pairs in the map's order), or nullopt when a value cannot be written.
template <class K, class V, class Map>
std::optional<std::string> EncodeDictionary(const Map& map) {
    Utils::JsonList keys, values;
    keys.reserve(map.size());
    values.reserve(map.size());
    for (const auto& [k, v] : map) {
        keys.push_back(ToJson<K>(k));
        values.push_back(ToJson<V>(v));
    }
    Utils::JsonTable holder;
    holder.Set("key", Utils::JsonValue(std::move(keys)));
    holder.Set("value", Utils::JsonValue(std::move(values)));
    return Utils::JsonSerializer::JsonEncode(Utils::JsonValue(std::move(holder)));
}

/// The pairs held by a holder text in index order (a later duplicate key replaces the earlier pair; a key
/// without a value at its index is dropped); nullopt when the text is not a holder object.
template <class K, class V>
std::optional<std::map<K, V>> DecodeDictionary(const std::string& text) {
    bool ok = false;
    Utils::JsonValue decoded = Utils::JsonSerializer::JsonDecode(text, ok);
    if (!ok || !decoded.IsTable()) return std::nullopt;
    std::map<K, V> out;
    const Utils::JsonList* keys = decoded.AsTable().GetList("key");
    const Utils::JsonList* values = decoded.AsTable().GetList("value");
    if (keys == nullptr) return out;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        if (values == nullptr || i >= values->size()) break;
        out.insert_or_assign(FromJson<K>((*keys)[i]), FromJson<V>((*values)[i]));
    }
    return out;
}

}  // namespace SaveDataJson
}  // namespace ZDCore
