/*
 * Fills typed record fields from JSON tables and writes them back, using one key table per record
 * type that is built on first use and shared by the whole process. A raw table enters through
 * ParseResponse and is turned into fields either at once or later by Populate, which the
 * table-form methods call before they read. Each mapped field receives its JSON value in
 * declaration order, and the ReadScalar overloads decide which conversions are accepted. Two
 * thread-local variables carry state through nested calls: the table being declared and the choice
 * to omit null fields.
 */
#include "server/ServerObjectBase.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <typeindex>

#include "core/Debugger.h"

namespace ZDServer::Requests {

namespace {

// Mapping tables by record type. The lock is recursive because declaring a type declares the record types
// its fields hold, from inside the same call.
std::recursive_mutex& RegistryLock() {
    static std::recursive_mutex lock;
    return lock;
}
// Tables are held by pointer, so their addresses survive a rehash; records keep those raw
// addresses in m_mappings.
std::unordered_map<std::type_index, std::unique_ptr<ServerObjectMappings>>& Registry() {
    static std::unordered_map<std::type_index, std::unique_ptr<ServerObjectMappings>> registry;
    return registry;
}
// Null except while an AddMappings call runs on this thread. It tells AddMapping which table
// receives the key.
thread_local ServerObjectMappings* t_declaring = nullptr;

// Nearest integer, halves to even, independent of the floating-point environment.
double RoundHalfEven(double d) {
    double floor = std::floor(d);
    double diff = d - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    // Only an exact half gets here: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <class I>
bool RoundToInteger(double d, I& out) {
    if (!std::isfinite(d)) return false;
    double r = RoundHalfEven(d);
    // The bounds are exact powers of two, so the comparisons are exact in double.
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    // The upper bound is max + 1 and is excluded below, because the int64 maximum has no exact
    // double. For int32 it is 2147483648, so 2147483647.5, which rounds up to that, is refused.
    constexpr double hi = -lo;
    if (r < lo || r >= hi) return false;
    out = static_cast<I>(r);
    return true;
}

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Decimal integer text with optional surrounding white space and sign.
template <class I>
bool ParseInteger(std::string_view text, I& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus, so the plus is stripped by hand; without this
        // check "+-5" would parse as -5.
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    I value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12abc" and "12.5" are refused rather than read as 12.
    // Overflow of the target type arrives as an error code and is refused too.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Decimal floating text (sign, point, exponent; invariant culture). Non-finite results do not parse.
bool ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return false;  // no "inf", "nan", hex forms
    }
    float value = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // As with integers, trailing characters fail the parse, and out is written only after every
    // check has passed.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// The general ("G") text of a number: 7 significant digits for 32-bit floats, 15 for doubles, exponent
// form "1E+10" / "1E-05" outside the plain range.
std::string GeneralText(double d, int digits) {
    char buffer[48];
    // With 7 digits, 1234567 stays plain while 12345678 becomes 1.234568E+07.
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, d);
    return buffer;
}

}  // namespace

namespace detail {

void ReportOutOfRange(const std::string& key, double value, double min, double max, double kept) {
    char text[320];
    // snprintf cuts the message to the buffer, so a very long key shortens the log line instead of
    // overrunning it.
    std::snprintf(text, sizeof text, "record key \"%s\": %.7g is outside [%.7g, %.7g]; the default %.7g is used instead",
                  key.c_str(), value, min, max, kept);
    ZDCore::Debugger::Warning(text, ZDCore::Subsystem::Server);
}

const JsonTable& EmptyTable() {
    // Callers hold the result by reference, so it must outlive the call; a static object does.
    static const JsonTable empty;
    return empty;
}
const JsonList& EmptyList() {
    static const JsonList empty;
    return empty;
}

bool ReadScalar(const JsonValue& value, std::string& out) {
    switch (value.Type()) {
        case ZDCore::Utils::JsonType::String: out = value.AsString(); return true;
        case ZDCore::Utils::JsonType::Int32: out = std::to_string(value.AsInt32()); return true;
        case ZDCore::Utils::JsonType::Int64: out = std::to_string(value.AsInt64()); return true;
        // Seven digits hide the noise of widening to double: the float 0.1 prints as 0.1, not
        // 0.10000000149.
        case ZDCore::Utils::JsonType::Float: out = GeneralText(value.AsFloat(), 7); return true;
        case ZDCore::Utils::JsonType::Double: out = GeneralText(value.AsDouble(), 15); return true;
        // Bools, nulls, tables and lists have no text form here, so the caller's string stays as
        // it was.
        default: return false;
    }
}

bool ReadScalar(const JsonValue& value, bool& out) {
    if (!value.IsBool()) return false;
    out = value.AsBool();
    return true;
}

bool ReadScalar(const JsonValue& value, int32_t& out) {
    switch (value.Type()) {
        case ZDCore::Utils::JsonType::Int32: out = value.AsInt32(); return true;
        case ZDCore::Utils::JsonType::Int64: {
            int64_t v = value.AsInt64();
            // Checked before narrowing: 2147483648 is refused instead of wrapping to a negative
            // number.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
            out = static_cast<int32_t>(v);
            return true;
        }
        case ZDCore::Utils::JsonType::Float: return RoundToInteger(static_cast<double>(value.AsFloat()), out);
        case ZDCore::Utils::JsonType::Double: return RoundToInteger(value.AsDouble(), out);
        case ZDCore::Utils::JsonType::String: return ParseInteger(value.AsString(), out);
        default: return false;
    }
}

bool ReadScalar(const JsonValue& value, int64_t& out) {
    switch (value.Type()) {
        case ZDCore::Utils::JsonType::Int32: out = value.AsInt32(); return true;
        case ZDCore::Utils::JsonType::Int64: out = value.AsInt64(); return true;
        case ZDCore::Utils::JsonType::Float: return RoundToInteger(static_cast<double>(value.AsFloat()), out);
        case ZDCore::Utils::JsonType::Double: return RoundToInteger(value.AsDouble(), out);
        case ZDCore::Utils::JsonType::String: return ParseInteger(value.AsString(), out);
        default: return false;
    }
}

bool ReadScalar(const JsonValue& value, float& out) {
    switch (value.Type()) {
        case ZDCore::Utils::JsonType::Float: out = value.AsFloat(); return true;
        case ZDCore::Utils::JsonType::Double: {
            // A double beyond the float range has no float value (the cast would be undefined).
            const double d = value.AsDouble();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
            out = static_cast<float>(d);
            return true;
        }
        case ZDCore::Utils::JsonType::Int32: out = static_cast<float>(value.AsInt32()); return true;
        // Large integers lose precision without being refused: 16777217 becomes 16777216, since a
        // float holds 24 significant bits.
        case ZDCore::Utils::JsonType::Int64: out = static_cast<float>(value.AsInt64()); return true;
        case ZDCore::Utils::JsonType::String: return ParseFloat(value.AsString(), out);
        default: return false;
    }
}

bool ReadScalar(const JsonValue& value, JsonValue& out) {
    out = value;
    return true;
}

}  // namespace detail

// ---- ServerObjectMappings ----

bool ServerObjectMappings::Add(std::unique_ptr<MappedField> field) {
    // A refused field is destroyed on return, as this call owns it.
    if (m_byKey.count(field->Key())) return false;
    // Stores the index the field is about to take, so this must run before the push_back. The key
    // is also read here, before the pointer is moved away.
    m_byKey.emplace(field->Key(), m_fields.size());
    m_fields.push_back(std::move(field));
    return true;
}

const MappedField* ServerObjectMappings::Find(std::string_view key) const {
    auto it = m_byKey.find(std::string(key));
    return it == m_byKey.end() ? nullptr : m_fields[it->second].get();
}

// ---- ServerObjectBase ----

bool ServerObjectBase::IsNewer(const ServerObjectBase*) const { return true; }
void ServerObjectBase::Initialise(const std::string&) {}
const std::string* ServerObjectBase::GetObjectID() const { return nullptr; }
std::vector<std::string> ServerObjectBase::GetCacheDependecies() {
    Populate();
    return {};
}
void ServerObjectBase::ParseResponePartial(const JsonTable&, bool) {}

const ServerObjectMappings& ServerObjectBase::GetMappings() const {
    // The pointer cached in the record spares later calls the lock and the lookup.
    if (m_mappings) return *m_mappings;
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    auto& registry = Registry();
    // typeid of the object gives its most derived type, so a call through a base reference still
    // finds the right table. Inside a base constructor it would name the base instead.
    std::type_index type(typeid(*this));
    auto it = registry.find(type);
    if (it != registry.end()) {
        m_mappings = it->second.get();
        return *m_mappings;
    }
    // The table exists (empty) before AddMappings runs, so a record type that holds itself finds it.
    ServerObjectMappings* table = registry.emplace(type, std::make_unique<ServerObjectMappings>()).first->second.get();
    // Declarations nest: a field holding another record type declares that type from inside this
    // one's AddMappings. Restoring the outer table afterwards sends the remaining keys to the
    // right type.
    ServerObjectMappings* outer = t_declaring;
    t_declaring = table;
    try {
        // AddMappings is not const, but a const record may be the first of its type to be asked
        // for its table.
        const_cast<ServerObjectBase*>(this)->AddMappings();
    } catch (...) {
        ZDCore::Debugger::Error("AddMappings threw; the record type keeps the keys declared so far",
                                ZDCore::Subsystem::Server);
    }
    t_declaring = outer;
    m_mappings = table;
    return *table;
}

bool ServerObjectBase::AddToCurrentDeclaration(std::unique_ptr<MappedField> field) {
    if (!t_declaring) {
        ZDCore::Debugger::Error("AddMapping called outside AddMappings: declare keys only in the AddMappings override",
                                ZDCore::Subsystem::Server);
        return false;
    }
    return t_declaring->Add(std::move(field));
}

void ServerObjectBase::ParseResponse(std::shared_ptr<const JsonTable> responseData, bool populateNow) {
    // A null table still replaces the old raw table, while the fields keep their values.
    m_responseData = std::move(responseData);
    if (!m_responseData) return;
    if (populateNow) {
        ParseResponseInternal(*m_responseData, false);
        m_populated = true;
    } else {
        // The populated flag is left alone here, so a new record gets its full fill from the first
        // Populate.
        ParseResponePartial(*m_responseData, false);
    }
}

void ServerObjectBase::ParseResponse(const JsonTable& responseData, bool populateNow) {
    ParseResponse(std::make_shared<const JsonTable>(responseData), populateNow);
}

void ServerObjectBase::Populate() {
    // SetPopulated(true) also stops this fill, so values set by hand on such a record are not
    // overwritten from the raw table.
    if (m_populated || !m_responseData) return;
    ParseResponseInternal(*m_responseData, false);
    // Set only after the fill, so one that throws can be tried again.
    m_populated = true;
}

void ServerObjectBase::ParseResponseInternal(const JsonTable& table, bool initEmptyArrays) {
    for (const auto& field : GetMappings().Fields()) {
        const JsonValue* value = table.Find(field->Key());
        // An absent key and an explicit null act alike: the field keeps its current value, which
        // is what lets a partial table update a record.
        if (!value || value->IsNull()) continue;
        field->Fill(*this, *value, initEmptyArrays);
    }
}

void ServerObjectBase::Clone(ServerObjectBase& other) {
    // Copying through the table form gives this record its own nested records instead of sharing
    // those of the other.
    JsonTable full = other.GenerateHashTable(false);
    // Asking for empty arrays lets an empty list replace what this record held. A null array in
    // the other is written as JSON null and skipped, so this record's array stays; a null record
    // or map is written as an empty table and arrives here as an empty object.
    ParseResponseInternal(full, true);
    m_populated = true;
}

namespace {
// Nested records are written by their own GenerateHashTable calls, which take no argument for this
// choice, so it travels through the thread instead.
thread_local bool t_omitNullFields = false;
}

JsonTable ServerObjectBase::GenerateHashTable(bool onlyUploadableFields) {
    Populate();
    const auto& fields = GetMappings().Fields();
    JsonTable out;
    out.Reserve(fields.size());
    for (const auto& field : fields) {
        if (onlyUploadableFields && !field->Uploadable()) continue;
        if (t_omitNullFields && field->IsNull(*this)) continue;
        // The uploadable choice is passed down, so nested records filter their own keys as well.
        out.Set(field->Key(), field->ToJson(*this, onlyUploadableFields));
    }
    return out;
}

JsonTable ServerObjectBase::GenerateCacheTable() {
    // The earlier value is restored on both the normal and the throwing path. A flag left set
    // would make later GenerateHashTable calls on this thread drop null fields.
    const bool outer = t_omitNullFields;
    t_omitNullFields = true;
    JsonTable out;
    try {
        out = GenerateHashTable(false);
    } catch (...) {
        t_omitNullFields = outer;
        throw;
    }
    t_omitNullFields = outer;
    return out;
}

JsonValue ServerObjectBase::GetMappedValue(std::string_view key) {
    Populate();
    const MappedField* field = GetMappings().Find(key);
    // A null answer is ambiguous: it can mean an unmapped key or a nullable array that is null.
    return field ? field->ToJson(*this, false) : JsonValue();
}

}  // namespace ZDServer::Requests
