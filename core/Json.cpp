#include "core/Json.h"

#include <cmath>
#include <functional>
#include <utility>

#include "core/Debugger.h"

namespace ZDCore::Utils {
namespace {

// Tables up to this size are searched linearly; beyond it they keep a hash index.
constexpr std::size_t INDEX_THRESHOLD = 16;

uint32_t HashKey(std::string_view key) { return static_cast<uint32_t>(std::hash<std::string_view>{}(key) >> 7); }

const JsonValue& SharedNull() {
    static const JsonValue s_null;
    return s_null;
}

template <class To, class From>
To SaturatingCast(From v) {
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(v)) return 0;
        if (v <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
        if (v >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
        return static_cast<To>(v);
    } else {
        if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
        if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
        return static_cast<To>(v);
    }
}

// Converts any number kind to T; false when the value is not a number.
template <class T>
bool NumberAs(const JsonValue::Storage& s, T& out) {
    switch (s.index()) {
        case 2: out = SaturatingCast<T>(std::get<2>(s)); return true;
        case 3: out = SaturatingCast<T>(std::get<3>(s)); return true;
        case 4: out = SaturatingCast<T>(std::get<4>(s)); return true;
        case 5: out = SaturatingCast<T>(std::get<5>(s)); return true;
        default: return false;
    }
}

template <>
bool NumberAs<float>(const JsonValue::Storage& s, float& out) {
    switch (s.index()) {
        case 2: out = static_cast<float>(std::get<2>(s)); return true;
        case 3: out = static_cast<float>(std::get<3>(s)); return true;
        case 4: out = std::get<4>(s); return true;
        case 5: out = static_cast<float>(std::get<5>(s)); return true;
        default: return false;
    }
}

template <>
bool NumberAs<double>(const JsonValue::Storage& s, double& out) {
    switch (s.index()) {
        case 2: out = std::get<2>(s); return true;
        case 3: out = static_cast<double>(std::get<3>(s)); return true;
        case 4: out = std::get<4>(s); return true;
        case 5: out = std::get<5>(s); return true;
        default: return false;
    }
}

void WrongKind(const char* wanted) {
    Debugger::Error(std::string("JsonValue: value is not ") + wanted + "; test its kind (IsTable/IsString/...) or use a Get* getter with a default");
}

}  // namespace

// ---------------------------------------------------------------- JsonTable

JsonTable::JsonTable(std::initializer_list<Member> members) {
    m_members.reserve(members.size());
    for (const auto& m : members) Set(m.first, m.second);
}

JsonTable::JsonTable(std::vector<Member>&& members) : m_members(std::move(members)) {
    RebuildIndex();
    if (!HasDuplicates()) return;
    std::vector<Member> all = std::move(m_members);
    m_members.clear();
    m_index.reset();
    m_members.reserve(all.size());
    for (auto& m : all) Set(std::move(m.first), std::move(m.second));
}

bool JsonTable::HasDuplicates() const {
    const std::size_t n = m_members.size();
    if (!m_index) {
        // Small table: compare cheap signatures (length and first and last byte) pairwise, names only on a match.
        uint32_t sig[INDEX_THRESHOLD];
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& k = m_members[i].first;
            sig[i] = k.empty() ? 0u
                               : (static_cast<uint32_t>(k.size()) << 16) ^
                                     (static_cast<uint32_t>(static_cast<unsigned char>(k.front())) << 8) ^
                                     static_cast<unsigned char>(k.back());
        }
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (sig[i] == sig[j] && m_members[i].first == m_members[j].first) return true;
        return false;
    }
    // With linear probing a later duplicate sits further along its probe chain, so lookup finds the earlier.
    for (std::size_t i = 0; i < n; ++i)
        if (IndexOf(m_members[i].first) != i) return true;
    return false;
}

std::size_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_index) {
        for (std::size_t i = 0; i < m_members.size(); ++i)
            if (m_members[i].first == key) return i;
        return NOT_FOUND;
    }
    const uint32_t h = HashKey(key);
    const std::vector<uint64_t>& index = *m_index;
    const std::size_t mask = index.size() - 1;
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const uint64_t e = index[slot];
        if (e == 0) return NOT_FOUND;
        if (static_cast<uint32_t>(e >> 32) == h) {
            const std::size_t pos = static_cast<uint32_t>(e) - 1;
            if (m_members[pos].first == key) return pos;
        }
    }
}

void JsonTable::IndexInsert(std::size_t position) {
    const uint32_t h = HashKey(m_members[position].first);
    std::vector<uint64_t>& index = *m_index;
    const std::size_t mask = index.size() - 1;
    std::size_t slot = h & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = (static_cast<uint64_t>(h) << 32) | static_cast<uint64_t>(position + 1);
}

void JsonTable::RebuildIndex() {
    if (m_members.size() <= INDEX_THRESHOLD) {
        m_index.reset();
        return;
    }
    std::size_t capacity = 64;
    while (capacity < m_members.size() * 2) capacity <<= 1;
    if (!m_index) m_index = std::make_unique<std::vector<uint64_t>>();
    m_index->assign(capacity, 0);
    for (std::size_t i = 0; i < m_members.size(); ++i) IndexInsert(i);
}

const JsonValue* JsonTable::Find(std::string_view key) const {
    const std::size_t i = IndexOf(key);
    return i == NOT_FOUND ? nullptr : &m_members[i].second;
}

JsonValue* JsonTable::Find(std::string_view key) {
    const std::size_t i = IndexOf(key);
    return i == NOT_FOUND ? nullptr : &m_members[i].second;
}

JsonValue& JsonTable::Set(std::string key, JsonValue value) {
    const std::size_t i = IndexOf(key);
    if (i != NOT_FOUND) {
        m_members[i].second = std::move(value);
        return m_members[i].second;
    }
    m_members.emplace_back(std::move(key), std::move(value));
    const std::size_t pos = m_members.size() - 1;
    if (m_index && m_members.size() * 2 <= m_index->size()) {
        IndexInsert(pos);
    } else if (m_members.size() > INDEX_THRESHOLD) {
        RebuildIndex();
    }
    return m_members[pos].second;
}

JsonValue& JsonTable::operator[](std::string_view key) {
    if (JsonValue* v = Find(key)) return *v;
    return Set(std::string(key), JsonValue());
}

bool JsonTable::Remove(std::string_view key) {
    const std::size_t i = IndexOf(key);
    if (i == NOT_FOUND) return false;
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_index) RebuildIndex();
    return true;
}

void JsonTable::Clear() {
    m_members.clear();
    m_index.reset();
}

std::vector<JsonTable::Member> JsonTable::Release() {
    std::vector<Member> out = std::move(m_members);
    m_members.clear();
    m_index.reset();
    return out;
}

bool JsonTable::GetBool(std::string_view key, bool def) const {
    const JsonValue* v = Find(key);
    return v ? v->GetBool(def) : def;
}
int32_t JsonTable::GetInt32(std::string_view key, int32_t def) const {
    const JsonValue* v = Find(key);
    return v ? v->GetInt32(def) : def;
}
int64_t JsonTable::GetInt64(std::string_view key, int64_t def) const {
    const JsonValue* v = Find(key);
    return v ? v->GetInt64(def) : def;
}
float JsonTable::GetFloat(std::string_view key, float def) const {
    const JsonValue* v = Find(key);
    return v ? v->GetFloat(def) : def;
}
double JsonTable::GetDouble(std::string_view key, double def) const {
    const JsonValue* v = Find(key);
    return v ? v->GetDouble(def) : def;
}
std::string JsonTable::GetString(std::string_view key, std::string_view def) const {
    const JsonValue* v = Find(key);
    return v ? v->GetString(def) : std::string(def);
}
const JsonTable* JsonTable::GetTable(std::string_view key) const {
    const JsonValue* v = Find(key);
    return v ? v->TryTable() : nullptr;
}
const JsonList* JsonTable::GetList(std::string_view key) const {
    const JsonValue* v = Find(key);
    return v ? v->TryList() : nullptr;
}

bool operator==(const JsonTable& a, const JsonTable& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Same order is the common case; fall back to lookup otherwise.
        if (a.m_members[i].first == b.m_members[i].first) {
            if (!(a.m_members[i].second == b.m_members[i].second)) return false;
            continue;
        }
        const JsonValue* other = b.Find(a.m_members[i].first);
        if (!other || !(*other == a.m_members[i].second)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- JsonValue

bool JsonValue::AsBool() const {
    if (const bool* b = std::get_if<1>(&m_value)) return *b;
    WrongKind("a bool");
    return false;
}

#define BONK_JSON_NUMBER_ACCESSORS(T, Name)                 \
    T JsonValue::As##Name() const {                         \
        T out{};                                            \
        if (NumberAs<T>(m_value, out)) return out;          \
        WrongKind("a number");                              \
        return T{};                                         \
    }                                                       \
    T JsonValue::Get##Name(T def) const {                   \
        T out{};                                            \
        return NumberAs<T>(m_value, out) ? out : def;       \
    }
BONK_JSON_NUMBER_ACCESSORS(int32_t, Int32)
BONK_JSON_NUMBER_ACCESSORS(int64_t, Int64)
BONK_JSON_NUMBER_ACCESSORS(float, Float)
BONK_JSON_NUMBER_ACCESSORS(double, Double)
#undef BONK_JSON_NUMBER_ACCESSORS

const std::string& JsonValue::AsString() const {
    if (const std::string* s = std::get_if<6>(&m_value)) return *s;
    WrongKind("a string");
    static const std::string s_empty;
    return s_empty;
}

const JsonTable& JsonValue::AsTable() const {
    if (const JsonTable* t = std::get_if<7>(&m_value)) return *t;
    WrongKind("a table");
    static const JsonTable s_empty;
    return s_empty;
}

const JsonList& JsonValue::AsList() const {
    if (const JsonList* l = std::get_if<8>(&m_value)) return *l;
    WrongKind("a list");
    static const JsonList s_empty;
    return s_empty;
}

std::string& JsonValue::AsString() {
    if (std::string* s = std::get_if<6>(&m_value)) return *s;
    if (!IsNull()) WrongKind("a string");
    return m_value.emplace<6>();
}

JsonTable& JsonValue::AsTable() {
    if (JsonTable* t = std::get_if<7>(&m_value)) return *t;
    if (!IsNull()) WrongKind("a table");
    return m_value.emplace<7>();
}

JsonList& JsonValue::AsList() {
    if (JsonList* l = std::get_if<8>(&m_value)) return *l;
    if (!IsNull()) WrongKind("a list");
    return m_value.emplace<8>();
}

bool JsonValue::GetBool(bool def) const {
    const bool* b = std::get_if<1>(&m_value);
    return b ? *b : def;
}

std::string JsonValue::GetString(std::string_view def) const {
    const std::string* s = std::get_if<6>(&m_value);
    return s ? *s : std::string(def);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    const JsonTable* t = TryTable();
    return t ? t->Find(key) : nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
    JsonTable* t = TryTable();
    return t ? t->Find(key) : nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* v = Find(key);
    return v ? *v : SharedNull();
}

const JsonValue& JsonValue::operator[](std::size_t i) const {
    const JsonList* l = TryList();
    return l && i < l->size() ? (*l)[i] : SharedNull();
}

std::size_t JsonValue::size() const noexcept {
    if (const JsonTable* t = TryTable()) return t->size();
    if (const JsonList* l = TryList()) return l->size();
    return 0;
}

bool JsonEquivalent(const JsonValue& a, const JsonValue& b) {
    if (a.IsNumber() && b.IsNumber()) {
        const bool aInt = a.IsInteger(), bInt = b.IsInteger();
        if (aInt && bInt) return a.AsInt64() == b.AsInt64();
        // A float or double against anything: compare exactly in double (every int32, float and double is
        // exact there; an int64 beyond 2^53 against a floating value is compared after rounding).
        return a.AsDouble() == b.AsDouble();
    }
    if (a.Type() != b.Type()) return false;
    if (const JsonTable* ta = a.TryTable()) {
        const JsonTable& tb = *b.TryTable();
        if (ta->size() != tb.size()) return false;
        for (const auto& [key, value] : *ta) {
            const JsonValue* other = tb.Find(key);
            if (!other || !JsonEquivalent(value, *other)) return false;
        }
        return true;
    }
    if (const JsonList* la = a.TryList()) {
        const JsonList& lb = *b.TryList();
        if (la->size() != lb.size()) return false;
        for (std::size_t i = 0; i < la->size(); ++i)
            if (!JsonEquivalent((*la)[i], lb[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace ZDCore::Utils
