#pragma once
// Backend records ("server objects"): the base class, the per-type mapping tables that tie JSON keys to
// fields, and the JSON → field conversions.
//
// Declaring a record type:
//
//   struct WebImageSettings : ZDServer::Requests::ServerObjectBase {
//       int32_t imageCacheTimeout = 0;
//   protected:
//       void AddMappings() override {
//           AddMapping("image_cache_timeout", &WebImageSettings::imageCacheTimeout, /*uploadable*/ false);
//       }
//   };
//
//   struct Player : ZDServer::Requests::ServerObjectDocument {          // a top-level record
//       std::string country;
//       ZDServer::Requests::ServerArray<std::shared_ptr<Acquisition>> acquisition;
//   protected:
//       void AddMappings() override {
//           ServerObjectDocument::AddMappings();                          // the five document keys first
//           AddMapping("country", &Player::country);
//           AddMapping("acquisition", &Player::acquisition);
//       }
//   };
//
// Field kinds (deduced from the member's C++ type):
//   scalar   std::string, bool, int32_t, int64_t, float; also JSON::Value (kept as it is)
//   record   std::shared_ptr<R>, R derived from ServerObjectBase (null until filled)
//   array    ServerArray<E> = std::optional<std::vector<E>> (nullable), or std::vector<E>; E any kind
//   map      ServerMap<E> = std::optional<std::map<std::string, E>> (nullable), or std::map<std::string, E>
// Arrays and maps nest to any depth (std::vector<std::optional<std::vector<int32_t>>> etc.).
//
// Mapping tables: one per record type for the process, declared on the first use of any instance of the
// type (C++ cannot dispatch virtually inside a base constructor, so "first use" is the first fill, table
// form or GetMappings; the factory's registration asks at once). Declaration order is key order; for a
// key declared twice the first declaration wins. Declaring a field whose type holds a record type
// declares that type's table at once. Tables are guarded by a lock, so records may be filled on any thread,
// one record by one thread at a time.
//
// Filling from a table (ParseResponseInternal), per mapped key in order; a key absent or null is skipped:
//   scalar field   stored when the JSON kind matches, else converted, else left unchanged
//   record field   the current record (or a new one) filled from the value's table (or an empty table)
//   array field    from the value's list (or an empty list): when not empty, or empty arrays are asked for,
//                  a new array of that length; elements converted (left at their default when not
//                  convertible), records made new, inner arrays by the same rule (an inner empty list
//                  leaves a nullable slot null unless empty arrays are asked for)
//   map field      the current map (or a new one), updated from the value's table (or an empty table):
//                  records updated in place or made new (non-table entries skipped), nested maps one
//                  level down, arrays made with empty lists kept, scalars converted or dropped, nulls skipped
// Conversions: int32 ← float (nearest, halves to even) or int64 (when it fits); int64 ← int32 or float
// (rounded the same way); float ← int32 or int64; string ← any number (decimal text); int32, int64 and
// float ← string (decimal text; a text that does not parse converts to nothing). Nothing converts to or
// from bool.
//
// Ownership: a record owns its fields; nested records are shared (std::shared_ptr). The raw table a record
// was made from is shared, immutable, and kept until the record dies.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Json.h"

namespace ZDServer::Requests {

using JsonValue = ZDCore::Utils::JsonValue;
using JsonTable = ZDCore::Utils::JsonTable;
using JsonList = ZDCore::Utils::JsonList;

/// A nullable array field (null until the JSON gives a list, see the file comment).
template <class E>
using ServerArray = std::optional<std::vector<E>>;
/// A nullable map field (string keys).
template <class E>
using ServerMap = std::optional<std::map<std::string, E>>;

/// The values a number field accepts, both ends included. A value outside it (or not convertible) leaves
/// the field as it was (for a new record: its default) and logs the key, the value and the value kept.
template <class T>
struct Range {
    T min;
    T max;
};

class ServerObjectBase;

namespace detail {

/// JSON → scalar conversions of the file comment. Each answers true and writes `out` when the value is of
/// the field's kind or converts to it; false (out untouched) otherwise.
bool ReadScalar(const JsonValue& value, std::string& out);
bool ReadScalar(const JsonValue& value, bool& out);
bool ReadScalar(const JsonValue& value, int32_t& out);
bool ReadScalar(const JsonValue& value, int64_t& out);
bool ReadScalar(const JsonValue& value, float& out);
bool ReadScalar(const JsonValue& value, JsonValue& out);

/// Logs a value refused by its field's Range (the key, the value, the range and the value kept).
void ReportOutOfRange(const std::string& key, double value, double min, double max, double kept);

/// The shared empty table used where the rules say "else an empty table".
const JsonTable& EmptyTable();
/// The shared empty list.
const JsonList& EmptyList();

template <class T>
inline constexpr bool IS_SCALAR_KIND = std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                                       std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                                       std::is_same_v<T, float> || std::is_same_v<T, JsonValue>;

template <class T>
struct FieldKind {
    static_assert(IS_SCALAR_KIND<T>,
                  "AddMapping: unsupported field type. Use std::string, bool, int32_t, int64_t, float, "
                  "JSON::Value, std::shared_ptr<Record>, ServerArray<E>/std::vector<E> or "
                  "ServerMap<E>/std::map<std::string, E>.");
    static void Declare() {}
    static void FillField(T& field, const JsonValue& value, bool) { ReadScalar(value, field); }
    static void FillElement(T& slot, const JsonValue& value, bool) { ReadScalar(value, slot); }
    static void FillMapValue(std::map<std::string, T>& map, const std::string& key, const JsonValue& value,
                             bool) {
        T converted{};
        if (ReadScalar(value, converted)) map[key] = std::move(converted);
    }
    static JsonValue ToJson(const T& field, bool) { return JsonValue(field); }
};

}  // namespace detail

/// One mapped key of a record type: how to fill its field and how to write it back.
class MappedField {
public:
    MappedField(std::string key, bool uploadable) : m_key(std::move(key)), m_uploadable(uploadable) {}
    virtual ~MappedField() = default;
    /// The JSON key.
    const std::string& Key() const { return m_key; }
    /// True when the field goes into the uploadable table form.
    bool Uploadable() const { return m_uploadable; }
    /// Fills the field of `record` from a non-null JSON value (rules in the file comment).
    virtual void Fill(ServerObjectBase& record, const JsonValue& value, bool initEmptyArrays) const = 0;
    /// The field's table-form value.
    virtual JsonValue ToJson(const ServerObjectBase& record, bool onlyUploadableFields) const = 0;
    /// True when the field is a null record, array or map.
    virtual bool IsNull(const ServerObjectBase& record) const = 0;

private:
    std::string m_key;
    bool m_uploadable;
};

/// The ordered mapping table of one record type: server key → (field, uploadable). Static for the process.
class ServerObjectMappings {
public:
    /// Appends a field; ignored (false) when the key is already declared (first declaration wins).
    bool Add(std::unique_ptr<MappedField> field);
    /// The fields in declaration order.
    const std::vector<std::unique_ptr<MappedField>>& Fields() const { return m_fields; }
    /// The field of `key`, or nullptr.
    const MappedField* Find(std::string_view key) const;
    /// Number of keys.
    std::size_t size() const { return m_fields.size(); }

private:
    std::vector<std::unique_ptr<MappedField>> m_fields;
    std::unordered_map<std::string, std::size_t> m_byKey;
};

/// Base of every backend record. Main thread as a rule; a record may be filled on a worker thread when
/// no other thread touches it meanwhile.
/// Ownership: owns its fields and shares its raw JSON table; records themselves are held by std::shared_ptr
/// (the record store, answers and nested fields share them).
class ServerObjectBase {
public:
    ServerObjectBase() = default;
    ServerObjectBase(const ServerObjectBase&) = default;
    ServerObjectBase& operator=(const ServerObjectBase&) = default;
    virtual ~ServerObjectBase() = default;

    /// True when this record should replace `cacheData` (the copy held in the store). Base: always.
    virtual bool IsNewer(const ServerObjectBase* cacheData) const;
    /// Prepares a locally made record under a generated id. Base: nothing.
    virtual void Initialise(const std::string& objectID);
    /// The record's identity, or nullptr when it has none (nested records).
    virtual const std::string* GetObjectID() const;
    /// Ids of stored records a stored answer naming this record also needs. Populates the record first.
    /// Base: none (an empty list).
    virtual std::vector<std::string> GetCacheDependecies();

    /// Marks (or unmarks) the record for the cache file.
    void SetWriteToDisk(bool writeToDisk = true) { m_writeToDisk = writeToDisk; }
    /// True when the record belongs in the cache file.
    bool ShouldWriteToDisk() const { return m_writeToDisk; }

    /// Keeps `responseData` as the raw table; with `populateNow` fills every field and marks the record
    /// populated, else fills only what ParseResponePartial reads (a document's five keys).
    void ParseResponse(std::shared_ptr<const JsonTable> responseData, bool populateNow);
    /// Same, copying the table.
    void ParseResponse(const JsonTable& responseData, bool populateNow);
    /// Fills the fields from the raw table once, when not yet populated and a raw table exists.
    void Populate();
    /// True once the fields have been filled.
    bool IsPopulated() const { return m_populated; }
    /// Marks the record populated (or not) without filling anything.
    void SetPopulated(bool populated) { m_populated = populated; }
    /// The raw table the record was made from, or nullptr.
    const std::shared_ptr<const JsonTable>& GetResponseData() const { return m_responseData; }

    /// Fills this record from `other`'s full table form, making empty arrays where `other` has them.
    void Clone(ServerObjectBase& other);
    /// The table form: every mapped key in order (only the uploadable ones when asked) with its value.
    /// Populates first.
    JsonTable GenerateHashTable(bool onlyUploadableFields = false);
    /// The table form for the cache file: like GenerateHashTable(false), but fields (at any depth) that
    /// are null (a null record, array or map) are left out, so that filling a record from it gives them
    /// back as null rather than as an empty record or map.
    JsonTable GenerateCacheTable();
    /// The table-form value of one mapped key (null when the key is not mapped). Populates first.
    JsonValue GetMappedValue(std::string_view key);
    /// Fills the mapped fields from `table` in mapping order (rules in the file comment); does not touch
    /// the raw table or the populated flag.
    void ParseResponseInternal(const JsonTable& table, bool initEmptyArrays);

    /// This record type's mapping table, declaring it on first use.
    const ServerObjectMappings& GetMappings() const;

protected:
    /// Declares the type's keys with AddMapping, in key order. Called once per type per process.
    virtual void AddMappings() {}
    /// The cheap parse made when a record is kept unpopulated. Base: nothing.
    virtual void ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays);

    /// Declares `serverKey` for `field` (a pointer to a member of this record type or one of its bases).
    /// Only valid inside AddMappings.
    template <class Owner, class T>
    void AddMapping(std::string serverKey, T Owner::*field, bool uploadable = false);
    /// Same, for a number field that accepts only values within `range` (see Range).
    template <class Owner, class T>
        requires std::is_arithmetic_v<T> && (!std::is_same_v<T, bool>)
    void AddMapping(std::string serverKey, T Owner::*field, Range<T> range, bool uploadable = false);

private:
    template <class Owner, class T>
    class MemberField;
    template <class Owner, class T>
    class RangedMemberField;
    /// Adds a field to the table being declared on this thread; false (and logged) outside AddMappings.
    static bool AddToCurrentDeclaration(std::unique_ptr<MappedField> field);

    std::shared_ptr<const JsonTable> m_responseData;
    mutable const ServerObjectMappings* m_mappings = nullptr;
    bool m_populated = false;
    bool m_writeToDisk = false;
};

// ---- field kinds for records, arrays and maps ----

namespace detail {

template <class R>
    requires std::is_base_of_v<ServerObjectBase, R>
struct FieldKind<std::shared_ptr<R>> {
    static void Declare() {
        static_assert(std::is_default_constructible_v<R>, "a record type must be constructible without arguments");
        R probe;
        probe.GetMappings();
    }
    static void Fill(R& record, const JsonValue& value, bool initEmptyArrays) {
        const JsonTable* table = value.TryTable();
        record.ParseResponseInternal(table ? *table : EmptyTable(), initEmptyArrays);
        record.SetPopulated(true);
    }
    static void FillField(std::shared_ptr<R>& field, const JsonValue& value, bool initEmptyArrays) {
        if (!field) field = std::make_shared<R>();
        Fill(*field, value, initEmptyArrays);
    }
    static void FillElement(std::shared_ptr<R>& slot, const JsonValue& value, bool initEmptyArrays) {
        slot = std::make_shared<R>();
        Fill(*slot, value, initEmptyArrays);
    }
    static void FillMapValue(std::map<std::string, std::shared_ptr<R>>& map, const std::string& key,
                             const JsonValue& value, bool initEmptyArrays) {
        if (!value.IsTable()) return;
        auto& entry = map[key];
        if (!entry) entry = std::make_shared<R>();
        Fill(*entry, value, initEmptyArrays);
    }
    static JsonValue ToJson(const std::shared_ptr<R>& field, bool onlyUploadable) {
        if (!field) return JsonValue::MakeTable();
        return JsonValue(field->GenerateHashTable(onlyUploadable));
    }
};

/// Arrays, plain (never null) or nullable.
template <class E>
struct ArrayKind {
    using Vector = std::vector<E>;
    static void Declare() { FieldKind<E>::Declare(); }
    static const JsonList& ListOf(const JsonValue& value) {
        const JsonList* list = value.TryList();
        return list ? *list : EmptyList();
    }
    static Vector Make(const JsonList& list, bool initEmptyArrays) {
        Vector out(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) FieldKind<E>::FillElement(out[i], list[i], initEmptyArrays);
        return out;
    }
    static JsonValue ToJson(const Vector& v, bool onlyUploadable) {
        JsonList out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(FieldKind<E>::ToJson(e, onlyUploadable));
        return JsonValue(std::move(out));
    }
};

template <class E>
struct FieldKind<std::vector<E>> {
    using A = ArrayKind<E>;
    static void Declare() { A::Declare(); }
    static void FillField(std::vector<E>& field, const JsonValue& value, bool initEmptyArrays) {
        const JsonList& list = A::ListOf(value);
        if (!list.empty() || initEmptyArrays) field = A::Make(list, initEmptyArrays);
    }
    static void FillElement(std::vector<E>& slot, const JsonValue& value, bool initEmptyArrays) {
        FillField(slot, value, initEmptyArrays);
    }
    static void FillMapValue(std::map<std::string, std::vector<E>>& map, const std::string& key,
                             const JsonValue& value, bool) {
        map[key] = A::Make(A::ListOf(value), true);
    }
    static JsonValue ToJson(const std::vector<E>& field, bool onlyUploadable) {
        return A::ToJson(field, onlyUploadable);
    }
};

template <class E>
struct FieldKind<std::optional<std::vector<E>>> {
    using A = ArrayKind<E>;
    static void Declare() { A::Declare(); }
    static void FillField(std::optional<std::vector<E>>& field, const JsonValue& value, bool initEmptyArrays) {
        const JsonList& list = A::ListOf(value);
        if (!list.empty() || initEmptyArrays) field = A::Make(list, initEmptyArrays);
    }
    static void FillElement(std::optional<std::vector<E>>& slot, const JsonValue& value, bool initEmptyArrays) {
        FillField(slot, value, initEmptyArrays);
    }
    static void FillMapValue(std::map<std::string, std::optional<std::vector<E>>>& map, const std::string& key,
                             const JsonValue& value, bool) {
        map[key] = A::Make(A::ListOf(value), true);
    }
    static JsonValue ToJson(const std::optional<std::vector<E>>& field, bool onlyUploadable) {
        if (!field) return JsonValue();
        return A::ToJson(*field, onlyUploadable);
    }
};

/// Maps, plain (never null) or nullable.
template <class E>
struct MapKind {
    using Map = std::map<std::string, E>;
    static void Declare() { FieldKind<E>::Declare(); }
    static void Update(Map& map, const JsonValue& value, bool initEmptyArrays) {
        const JsonTable* table = value.TryTable();
        if (!table) return;
        for (const auto& [key, entry] : *table) {
            if (entry.IsNull()) continue;
            FieldKind<E>::FillMapValue(map, key, entry, initEmptyArrays);
        }
    }
    static JsonValue ToJson(const Map& map, bool onlyUploadable) {
        JsonTable out;
        out.Reserve(map.size());
        for (const auto& [key, entry] : map) out.Set(key, FieldKind<E>::ToJson(entry, onlyUploadable));
        return JsonValue(std::move(out));
    }
};

template <class E>
struct FieldKind<std::map<std::string, E>> {
    using M = MapKind<E>;
    static void Declare() { M::Declare(); }
    static void FillField(std::map<std::string, E>& field, const JsonValue& value, bool initEmptyArrays) {
        M::Update(field, value, initEmptyArrays);
    }
    static void FillElement(std::map<std::string, E>& slot, const JsonValue& value, bool initEmptyArrays) {
        M::Update(slot, value, initEmptyArrays);
    }
    static void FillMapValue(std::map<std::string, std::map<std::string, E>>& map, const std::string& key,
                             const JsonValue& value, bool initEmptyArrays) {
        M::Update(map[key], value, initEmptyArrays);
    }
    static JsonValue ToJson(const std::map<std::string, E>& field, bool onlyUploadable) {
        return M::ToJson(field, onlyUploadable);
    }
};

template <class E>
struct FieldKind<std::optional<std::map<std::string, E>>> {
    using M = MapKind<E>;
    using Nullable = std::optional<std::map<std::string, E>>;
    static void Declare() { M::Declare(); }
    static void FillField(Nullable& field, const JsonValue& value, bool initEmptyArrays) {
        if (!field) field.emplace();
        M::Update(*field, value, initEmptyArrays);
    }
    static void FillElement(Nullable& slot, const JsonValue& value, bool initEmptyArrays) {
        FillField(slot, value, initEmptyArrays);
    }
    static void FillMapValue(std::map<std::string, Nullable>& map, const std::string& key, const JsonValue& value,
                             bool initEmptyArrays) {
        FillField(map[key], value, initEmptyArrays);
    }
    static JsonValue ToJson(const Nullable& field, bool onlyUploadable) {
        if (!field) return JsonValue::MakeTable();
        return M::ToJson(*field, onlyUploadable);
    }
};

/// True for a null record, array or map field; plain fields are never null.
template <class T>
bool IsNullField(const T&) {
    return false;
}
template <class R>
bool IsNullField(const std::shared_ptr<R>& field) {
    return !field;
}
template <class E>
bool IsNullField(const std::optional<E>& field) {
    return !field.has_value();
}

}  // namespace detail

// ---- AddMapping ----

template <class Owner, class T>
class ServerObjectBase::MemberField final : public MappedField {
public:
    MemberField(std::string key, bool uploadable, T Owner::*member)
        : MappedField(std::move(key), uploadable), m_member(member) {}
    void Fill(ServerObjectBase& record, const JsonValue& value, bool initEmptyArrays) const override {
        detail::FieldKind<T>::FillField(static_cast<Owner&>(record).*m_member, value, initEmptyArrays);
    }
    JsonValue ToJson(const ServerObjectBase& record, bool onlyUploadableFields) const override {
        return detail::FieldKind<T>::ToJson(static_cast<const Owner&>(record).*m_member, onlyUploadableFields);
    }
    bool IsNull(const ServerObjectBase& record) const override {
        return detail::IsNullField(static_cast<const Owner&>(record).*m_member);
    }

private:
    T Owner::*m_member;
};

template <class Owner, class T>
class ServerObjectBase::RangedMemberField final : public MappedField {
public:
    RangedMemberField(std::string key, bool uploadable, T Owner::*member, Range<T> range)
        : MappedField(std::move(key), uploadable), m_member(member), m_range(range) {}
    void Fill(ServerObjectBase& record, const JsonValue& value, bool) const override {
        T& field = static_cast<Owner&>(record).*m_member;
        T candidate = field;
        if (!detail::ReadScalar(value, candidate)) return;
        if (candidate >= m_range.min && candidate <= m_range.max) {
            field = candidate;
            return;
        }
        detail::ReportOutOfRange(Key(), static_cast<double>(candidate), static_cast<double>(m_range.min),
                                 static_cast<double>(m_range.max), static_cast<double>(field));
    }
    JsonValue ToJson(const ServerObjectBase& record, bool) const override {
        return JsonValue(static_cast<const Owner&>(record).*m_member);
    }
    bool IsNull(const ServerObjectBase&) const override { return false; }

private:
    T Owner::*m_member;
    Range<T> m_range;
};

template <class Owner, class T>
    requires std::is_arithmetic_v<T> && (!std::is_same_v<T, bool>)
void ServerObjectBase::AddMapping(std::string serverKey, T Owner::*field, Range<T> range, bool uploadable) {
    static_assert(std::is_base_of_v<ServerObjectBase, Owner>,
                  "AddMapping: the field must be a member of a record type (derived from ServerObjectBase)");
    AddToCurrentDeclaration(std::make_unique<RangedMemberField<Owner, T>>(std::move(serverKey), uploadable, field, range));
}

template <class Owner, class T>
void ServerObjectBase::AddMapping(std::string serverKey, T Owner::*field, bool uploadable) {
    static_assert(std::is_base_of_v<ServerObjectBase, Owner>,
                  "AddMapping: the field must be a member of a record type (derived from ServerObjectBase)");
    if (AddToCurrentDeclaration(std::make_unique<MemberField<Owner, T>>(std::move(serverKey), uploadable, field)))
        detail::FieldKind<T>::Declare();
}

}  // namespace ZDServer::Requests
