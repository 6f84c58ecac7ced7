#include "core/Json.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "core/Debugger.h"
#include "core/Saturating.h"

namespace ZDCore::Utils {

// A quick 32-bit hash of a member name: each eight-byte block is multiplied on its own (the products do not
// wait on one another) and folded in with a rotation; one final multiply spreads the bits. Stable only within
// a run (nothing stores it).
uint32_t JsonTable::HashKey(std::string_view key) {
    constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull, K2 = 0xC2B2AE3D27D4EB4Full;
    const char* p = key.data();
    std::size_t n = key.size();
    uint64_t h = n * K1;
    while (n >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        h = ((h << 29) | (h >> 35)) ^ (x * K2);
        p += 8;
        n -= 8;
    }
    uint64_t tail = 0;
    if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        tail = uint64_t{lo} | (uint64_t{hi} << 32);
    } else if (n > 0) {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        tail = uint64_t{b[0]} | (uint64_t{b[n / 2]} << 8) | (uint64_t{b[n - 1]} << 16);
    }
    h = (((h << 29) | (h >> 35)) ^ (tail * K2)) * K1;
    return static_cast<uint32_t>(h >> 32);
}

namespace {

const JsonValue& SharedNull() {
    static const JsonValue s_null;
    return s_null;
}

// Converts any number kind to T; false when the value is not a number.
template <class T>
bool NumberAs(const JsonValue& v, T& out) {
    switch (v.Type()) {
        case JsonType::Int32: out = SaturatingCast<T>(v.UncheckedInt32()); return true;
        case JsonType::Int64: out = SaturatingCast<T>(v.UncheckedInt64()); return true;
        case JsonType::Float: out = SaturatingCast<T>(v.UncheckedFloat()); return true;
        case JsonType::Double: out = SaturatingCast<T>(v.UncheckedDouble()); return true;
        default: return false;
    }
}

template <>
bool NumberAs<float>(const JsonValue& v, float& out) {
    switch (v.Type()) {
        case JsonType::Int32: out = static_cast<float>(v.UncheckedInt32()); return true;
        case JsonType::Int64: out = static_cast<float>(v.UncheckedInt64()); return true;
        case JsonType::Float: out = v.UncheckedFloat(); return true;
        case JsonType::Double: out = static_cast<float>(v.UncheckedDouble()); return true;
        default: return false;
    }
}

template <>
bool NumberAs<double>(const JsonValue& v, double& out) {
    switch (v.Type()) {
        case JsonType::Int32: out = v.UncheckedInt32(); return true;
        case JsonType::Int64: out = static_cast<double>(v.UncheckedInt64()); return true;
        case JsonType::Float: out = v.UncheckedFloat(); return true;
        case JsonType::Double: out = v.UncheckedDouble(); return true;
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
    if (!RebuildIndex() && !HasDuplicates()) return;
    std::vector<Member> all = std::move(m_members);
    m_members.clear();
    m_index.reset();
    m_members.reserve(all.size());
    for (auto& m : all) Set(std::move(m.first), std::move(m.second));
}

JsonTable JsonTable::FromDecodedMembers(std::vector<Member>&& members, const uint32_t* hashes) {
    JsonTable table;
    table.m_members = std::move(members);
    if (table.m_members.size() > INDEX_THRESHOLD && table.RebuildIndex(hashes)) return JsonTable(table.Release());
    return table;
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
        // A 64-bit filter of the signatures seen so far: only a hit in it costs a scan of the earlier members.
        uint64_t seen = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const uint64_t bit = 1ull << ((sig[i] * 2654435761u) >> 26);
            if (seen & bit) {
                for (std::size_t j = 0; j < i; ++j)
                    if (sig[i] == sig[j] && m_members[i].first == m_members[j].first) return true;
            }
            seen |= bit;
        }
        return false;
    }
    return false;  // an indexed table was checked while its index was built
}

std::size_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_index) {
        for (std::size_t i = 0; i < m_members.size(); ++i)
            if (m_members[i].first == key) return i;
        return NOT_FOUND;
    }
    const uint32_t h = HashKey(key);
    const uint64_t* index = m_index.get() + 1;
    const std::size_t mask = m_index[0] - 1;
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const uint64_t e = index[slot];
        if (e == 0) return NOT_FOUND;
        if (static_cast<uint32_t>(e >> 32) == h) {
            const std::size_t pos = static_cast<uint32_t>(e) - 1;
            if (m_members[pos].first == key) return pos;
        }
    }
}

bool JsonTable::IndexInsert(std::size_t position, uint32_t h) {
    const std::string& key = m_members[position].first;
    uint64_t* index = m_index.get() + 1;
    const std::size_t mask = m_index[0] - 1;
    std::size_t slot = h & mask;
    for (uint64_t e; (e = index[slot]) != 0; slot = (slot + 1) & mask)
        if (static_cast<uint32_t>(e >> 32) == h && m_members[static_cast<uint32_t>(e) - 1].first == key) return false;
    index[slot] = (static_cast<uint64_t>(h) << 32) | static_cast<uint64_t>(position + 1);
    return true;
}

bool JsonTable::RebuildIndex(const uint32_t* hashes) {
    if (m_members.size() <= INDEX_THRESHOLD) {
        m_index.reset();
        return false;
    }
    std::size_t capacity = 64;
    while (capacity < m_members.size() * 2) capacity <<= 1;
    if (!m_index || m_index[0] != capacity) m_index = std::make_unique_for_overwrite<uint64_t[]>(capacity + 1);
    m_index[0] = capacity;
    std::fill_n(m_index.get() + 1, capacity, uint64_t{0});
    bool duplicates = false;
    for (std::size_t i = 0; i < m_members.size(); ++i)
        duplicates |= !IndexInsert(i, hashes ? hashes[i] : HashKey(m_members[i].first));
    return duplicates;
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
    if (m_index && m_members.size() * 2 <= m_index[0]) {
        IndexInsert(pos, HashKey(m_members[pos].first));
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

static_assert(sizeof(JsonValue) == 40, "JsonValue should stay five words: decoding moves a great many of them");

JsonValue::JsonValue(const JsonValue& other) : m_type(other.m_type) {
    switch (m_type) {
        case JsonType::String: new (&m_u.s) std::string(other.m_u.s); break;
        case JsonType::Table: new (&m_u.t) JsonTable(other.m_u.t); break;
        case JsonType::List: new (&m_u.l) JsonList(other.m_u.l); break;
        default: m_u.i64 = other.m_u.i64; break;
    }
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        JsonValue copy(other);  // other may live inside this value
        *this = std::move(copy);
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        JsonValue taken(std::move(other));  // other may live inside this value
        Destroy();
        MoveFrom(taken);
    }
    return *this;
}

std::string& JsonValue::SetString() {
    Destroy();
    m_type = JsonType::String;
    return *new (&m_u.s) std::string();
}

JsonTable& JsonValue::SetTable(JsonTable&& t) {
    JsonTable taken(std::move(t));
    Destroy();
    m_type = JsonType::Table;
    return *new (&m_u.t) JsonTable(std::move(taken));
}

JsonList& JsonValue::SetList(JsonList&& l) {
    JsonList taken(std::move(l));
    Destroy();
    m_type = JsonType::List;
    return *new (&m_u.l) JsonList(std::move(taken));
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.m_type != b.m_type) return false;
    switch (a.m_type) {
        case JsonType::Null: return true;
        case JsonType::Bool: return a.m_u.b == b.m_u.b;
        case JsonType::Int32: return a.m_u.i32 == b.m_u.i32;
        case JsonType::Int64: return a.m_u.i64 == b.m_u.i64;
        case JsonType::Float: return a.m_u.f == b.m_u.f;
        case JsonType::Double: return a.m_u.d == b.m_u.d;
        case JsonType::String: return a.m_u.s == b.m_u.s;
        case JsonType::Table: return a.m_u.t == b.m_u.t;
        case JsonType::List: return a.m_u.l == b.m_u.l;
    }
    return false;
}

bool JsonValue::AsBool() const {
    if (IsBool()) return m_u.b;
    WrongKind("a bool");
    return false;
}

#define BONK_JSON_NUMBER_ACCESSORS(T, Name)                 \
    T JsonValue::As##Name() const {                         \
        T out{};                                            \
        if (NumberAs<T>(*this, out)) return out;            \
        WrongKind("a number");                              \
        return T{};                                         \
    }                                                       \
    T JsonValue::Get##Name(T def) const {                   \
        T out{};                                            \
        return NumberAs<T>(*this, out) ? out : def;         \
    }
BONK_JSON_NUMBER_ACCESSORS(int32_t, Int32)
BONK_JSON_NUMBER_ACCESSORS(int64_t, Int64)
BONK_JSON_NUMBER_ACCESSORS(float, Float)
BONK_JSON_NUMBER_ACCESSORS(double, Double)
#undef BONK_JSON_NUMBER_ACCESSORS

const std::string& JsonValue::AsString() const {
    if (IsString()) return m_u.s;
    WrongKind("a string");
    static const std::string s_empty;
    return s_empty;
}

const JsonTable& JsonValue::AsTable() const {
    if (IsTable()) return m_u.t;
    WrongKind("a table");
    static const JsonTable s_empty;
    return s_empty;
}

const JsonList& JsonValue::AsList() const {
    if (IsList()) return m_u.l;
    WrongKind("a list");
    static const JsonList s_empty;
    return s_empty;
}

std::string& JsonValue::AsString() {
    if (IsString()) return m_u.s;
    if (!IsNull()) WrongKind("a string");
    return SetString();
}

JsonTable& JsonValue::AsTable() {
    if (IsTable()) return m_u.t;
    if (!IsNull()) WrongKind("a table");
    return SetTable(JsonTable());
}

JsonList& JsonValue::AsList() {
    if (IsList()) return m_u.l;
    if (!IsNull()) WrongKind("a list");
    return SetList(JsonList());
}

bool JsonValue::GetBool(bool def) const { return IsBool() ? m_u.b : def; }

std::string JsonValue::GetString(std::string_view def) const { return IsString() ? m_u.s : std::string(def); }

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
