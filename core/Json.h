#pragma once
// The kit's JSON value: one variant type for everything the codec reads and writes, the save store
// keeps and the backend client's records hold.
//
//   JsonValue  null | bool | int32 | int64 | float | double | string (UTF-8) | JsonTable | JsonList
//   JsonTable  string-keyed members in insertion order; looked up by name (a hash index is kept once the
//              table is large, so lookups stay cheap on big tables)
//   JsonList   std::vector<JsonValue>
//
// Ownership: a JsonValue owns its whole tree by value (copying copies it, moving moves it); there is no
// shared state, so distinct values may be used from distinct threads freely, and one value may be read
// (const) from several threads at once.
//
// The text codec lives in core/JsonSerializer.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZDCore::Utils {

class JsonValue;
namespace detail {
class JsonDecoder;
}

/// A JSON array: values in order.
using JsonList = std::vector<JsonValue>;

/// The kinds a JsonValue can hold.
enum class JsonType : uint8_t { Null, Bool, Int32, Int64, Float, Double, String, Table, List };

/// A JSON object: members in insertion order, unique names. Setting an existing name replaces its value in
/// place (the member keeps its position). Iteration is read-only and in order; change values through
/// Find/operator[]/ValueAt. Owns its members by value.
class JsonTable {
public:
    /// One member: name and value.
    using Member = std::pair<std::string, JsonValue>;
    using const_iterator = std::vector<Member>::const_iterator;

    /// An empty table.
    JsonTable();
    /// A table of the given members, in order; a later member of the same name replaces the earlier one.
    JsonTable(std::initializer_list<Member> members);
    /// Builds from members in order (moved in); duplicates resolved as above.
    explicit JsonTable(std::vector<Member>&& members);
    JsonTable(const JsonTable& other);
    JsonTable(JsonTable&& other) noexcept;
    JsonTable& operator=(const JsonTable& other);
    JsonTable& operator=(JsonTable&& other) noexcept;
    ~JsonTable();

    /// Number of members.
    std::size_t size() const;
    /// True when there are no members.
    bool empty() const;
    /// Members in insertion order.
    const_iterator begin() const;
    const_iterator end() const;

    /// The member's value, or nullptr when absent.
    const JsonValue* Find(std::string_view key) const;
    /// The member's value (mutable), or nullptr when absent. The pointer is valid until the table changes shape.
    JsonValue* Find(std::string_view key);
    /// True when the member exists.
    bool Contains(std::string_view key) const;
    /// Sets a member: replaces the value in place when the name exists, else appends. Returns the stored value.
    JsonValue& Set(std::string key, JsonValue value);
    /// The member's value, appending a null member first when absent.
    JsonValue& operator[](std::string_view key);
    /// Removes a member, keeping the others' order. Returns false when it was absent.
    bool Remove(std::string_view key);
    /// Removes every member.
    void Clear();
    /// Reserves room for n members.
    void Reserve(std::size_t n);

    /// Name of the member at position i (0 <= i < size()).
    const std::string& KeyAt(std::size_t i) const;
    /// Value of the member at position i (0 <= i < size()).
    const JsonValue& ValueAt(std::size_t i) const;
    JsonValue& ValueAt(std::size_t i);
    /// Moves every member out, in order, leaving the table empty.
    std::vector<Member> Release();

    /// Safe getters: the member's value when present and of a fitting kind (any number kind converts to the
    /// requested number type), else the default.
    bool GetBool(std::string_view key, bool def = false) const;
    int32_t GetInt32(std::string_view key, int32_t def = 0) const;
    int64_t GetInt64(std::string_view key, int64_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    double GetDouble(std::string_view key, double def = 0.0) const;
    /// The member's text when it is a string, else the default.
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    /// The member's table / list, or nullptr when absent or of another kind.
    const JsonTable* GetTable(std::string_view key) const;
    const JsonList* GetList(std::string_view key) const;

    /// Same members with equal values (JsonValue's strict equality); member order is not compared.
    friend bool operator==(const JsonTable& a, const JsonTable& b);

private:
    friend class detail::JsonDecoder;
    // For the decoder, which has already ruled out duplicate names among small tables: adopts the members
    // as they are (only a large table is still checked, while its index is built). `hashes`, when given,
    // holds HashKey of every name in order, taken while the names were still in the cache.
    static JsonTable FromDecodedMembers(std::vector<Member>&& members, const uint32_t* hashes);
    // The index's hash of a member name.
    static uint32_t HashKey(std::string_view key);

    // Tables up to this size are searched linearly; beyond it they keep a hash index.
    static constexpr std::size_t INDEX_THRESHOLD = 16;
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);
    std::size_t IndexOf(std::string_view key) const;
    bool HasDuplicates() const;
    // Both answer whether a name was already present (RebuildIndex: whether the members hold duplicates).
    bool RebuildIndex(const uint32_t* hashes = nullptr);
    bool IndexInsert(std::size_t position, uint32_t hash);

    std::vector<Member> m_members;
    // Open-addressed hash index over m_members, present only once the table is large: word 0 holds the
    // slot count (a power of two), each slot after it (hash << 32) | (position + 1), 0 = empty. Positions, not
    // pointers: members move. One allocation, held by pointer so that a small table costs one word for it.
    std::unique_ptr<uint64_t[]> m_index;
};

/// One JSON value. Constructible from the C++ types it holds; integers of other widths map to int32 when they
/// always fit, else int64 (uint64 values above INT64_MAX become double); const char* is text, never bool.
/// A tagged union (not std::variant) so that moving and destroying values, which decoding does for every
/// element, is an inline switch rather than a call through a visitation table.
class JsonValue {
public:
    /// Null.
    JsonValue() noexcept {}
    JsonValue(std::nullptr_t) noexcept {}
    /// Bool (a template so that pointers and numbers never convert to bool silently).
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    JsonValue(B b) noexcept : m_type(JsonType::Bool) { m_u.b = b; }
    /// Integers.
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char>, int> = 0>
    JsonValue(I i) noexcept {
        if constexpr (std::is_signed_v<I> ? sizeof(I) <= 4 : sizeof(I) < 4) {
            SetInt32(static_cast<int32_t>(i));
        } else if constexpr (std::is_signed_v<I> || sizeof(I) < 8) {
            SetInt64(static_cast<int64_t>(i));
        } else if (i > static_cast<I>(std::numeric_limits<int64_t>::max())) {
            SetDouble(static_cast<double>(i));
        } else {
            SetInt64(static_cast<int64_t>(i));
        }
    }
    /// Floating values keep their width; long double becomes double.
    JsonValue(float f) noexcept { SetFloat(f); }
    JsonValue(double d) noexcept { SetDouble(d); }
    JsonValue(long double d) noexcept { SetDouble(static_cast<double>(d)); }
    /// Text (UTF-8).
    JsonValue(const char* s) : JsonValue(std::string(s ? s : "")) {}
    JsonValue(std::string s) noexcept : m_type(JsonType::String) { new (&m_u.s) std::string(std::move(s)); }
    JsonValue(std::string_view s) : JsonValue(std::string(s)) {}
    /// Table and list.
    JsonValue(JsonTable t) noexcept;
    JsonValue(JsonList l) noexcept : m_type(JsonType::List) { new (&m_u.l) JsonList(std::move(l)); }

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept { MoveFrom(other); }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { Destroy(); }

    /// An empty table / an empty list.
    static JsonValue MakeTable();
    static JsonValue MakeList() { return JsonValue(JsonList{}); }

    /// The kind held.
    JsonType Type() const noexcept { return m_type; }
    bool IsNull() const noexcept { return m_type == JsonType::Null; }
    bool IsBool() const noexcept { return m_type == JsonType::Bool; }
    bool IsInt32() const noexcept { return m_type == JsonType::Int32; }
    bool IsInt64() const noexcept { return m_type == JsonType::Int64; }
    /// int32 or int64.
    bool IsInteger() const noexcept { return IsInt32() || IsInt64(); }
    bool IsFloat() const noexcept { return m_type == JsonType::Float; }
    bool IsDouble() const noexcept { return m_type == JsonType::Double; }
    /// Any of int32, int64, float, double.
    bool IsNumber() const noexcept { return m_type >= JsonType::Int32 && m_type <= JsonType::Double; }
    bool IsString() const noexcept { return m_type == JsonType::String; }
    bool IsTable() const noexcept { return m_type == JsonType::Table; }
    bool IsList() const noexcept { return m_type == JsonType::List; }

    /// Typed accessors. Precondition: the value is of that kind (for numbers: any number kind, converted:
    /// integers truncate floats toward zero and saturate; NaN gives 0). A violated precondition is logged as
    /// an error and answers false / 0 / an empty string, table or list; never throws.
    bool AsBool() const;
    int32_t AsInt32() const;
    int64_t AsInt64() const;
    float AsFloat() const;
    double AsDouble() const;
    const std::string& AsString() const;
    const JsonTable& AsTable() const;
    const JsonList& AsList() const;
    /// Mutable accessors. A null value first becomes an empty string / table / list (handy when building);
    /// another kind is a logged error and is replaced by an empty one.
    std::string& AsString();
    JsonTable& AsTable();
    JsonList& AsList();

    /// Safe getters: the value when of a fitting kind (numbers convert as above), else the default. Silent.
    bool GetBool(bool def = false) const;
    int32_t GetInt32(int32_t def = 0) const;
    int64_t GetInt64(int64_t def = 0) const;
    float GetFloat(float def = 0.f) const;
    double GetDouble(double def = 0.0) const;
    std::string GetString(std::string_view def = {}) const;

    /// Pointer access: nullptr when of another kind.
    const std::string* TryString() const { return IsString() ? &m_u.s : nullptr; }
    std::string* TryString() { return IsString() ? &m_u.s : nullptr; }
    const JsonTable* TryTable() const;
    JsonTable* TryTable();
    const JsonList* TryList() const { return IsList() ? &m_u.l : nullptr; }
    JsonList* TryList() { return IsList() ? &m_u.l : nullptr; }

    /// The exact stored scalar, for code that has already switched on Type(). Precondition: that kind.
    bool UncheckedBool() const noexcept { return m_u.b; }
    int32_t UncheckedInt32() const noexcept { return m_u.i32; }
    int64_t UncheckedInt64() const noexcept { return m_u.i64; }
    float UncheckedFloat() const noexcept { return m_u.f; }
    double UncheckedDouble() const noexcept { return m_u.d; }

    /// Replace the value in place with one of the given kind (what a reader uses to fill a value).
    void SetNull() noexcept { Destroy(); m_type = JsonType::Null; }
    void SetBool(bool b) noexcept { Destroy(); m_type = JsonType::Bool; m_u.b = b; }
    void SetInt32(int32_t i) noexcept { Destroy(); m_type = JsonType::Int32; m_u.i32 = i; }
    void SetInt64(int64_t i) noexcept { Destroy(); m_type = JsonType::Int64; m_u.i64 = i; }
    void SetFloat(float f) noexcept { Destroy(); m_type = JsonType::Float; m_u.f = f; }
    void SetDouble(double d) noexcept { Destroy(); m_type = JsonType::Double; m_u.d = d; }
    /// Becomes an empty string and returns it.
    std::string& SetString();
    /// Becomes the given table / list and returns it.
    JsonTable& SetTable(JsonTable&& t);
    JsonList& SetList(JsonList&& l);

    /// Table member lookup: nullptr when not a table or absent.
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    /// Read-only chaining: the member, or a shared null when not a table or absent (v["a"]["b"].GetInt32()).
    const JsonValue& operator[](std::string_view key) const;
    /// List element i, or a shared null when not a list or out of range.
    const JsonValue& operator[](std::size_t i) const;
    /// Members of a table or elements of a list; 0 otherwise.
    std::size_t size() const noexcept;

    /// Strict equality: same kind and equal contents (an int32 7 differs from an int64 7 or a float 7;
    /// tables compare members regardless of order; floats compare with ==).
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    // Ends the lifetime of the held string / table / list (scalars need nothing); the kind is left stale for
    // the caller to set.
    void Destroy() noexcept {
        switch (m_type) {
            case JsonType::String: m_u.s.~basic_string(); break;
            case JsonType::Table: DestroyTable(); break;
            case JsonType::List: m_u.l.~JsonList(); break;
            default: break;
        }
    }
    void DestroyTable() noexcept;
    // Move-constructs from other into this (uninitialised) value; other keeps a valid moved-from value.
    void MoveFrom(JsonValue& other) noexcept {
        m_type = other.m_type;
        switch (m_type) {
            case JsonType::String: new (&m_u.s) std::string(std::move(other.m_u.s)); break;
            case JsonType::Table: MoveTableFrom(other); break;
            case JsonType::List: new (&m_u.l) JsonList(std::move(other.m_u.l)); break;
            default: m_u.i64 = other.m_u.i64; break;  // every scalar fits the 8 bytes
        }
    }
    void MoveTableFrom(JsonValue& other) noexcept;

    union Union {
        Union() noexcept : i64(0) {}
        ~Union() {}
        bool b;
        int32_t i32;
        int64_t i64;
        float f;
        double d;
        std::string s;
        JsonTable t;
        JsonList l;
    } m_u;
    JsonType m_type = JsonType::Null;
};

/// Equality "under the kit's typing": numbers compare by value whatever their kind (int32 3 equals float 3),
/// everything else as operator==. This is what survives an encode/decode round trip.
bool JsonEquivalent(const JsonValue& a, const JsonValue& b);

// ---- JsonTable inline members (need the complete JsonValue) ----

inline JsonTable::JsonTable() = default;
inline JsonTable::JsonTable(const JsonTable& other)
    : m_members(other.m_members),
      m_index(other.m_index ? std::make_unique_for_overwrite<uint64_t[]>(other.m_index[0] + 1) : nullptr) {
    if (m_index) std::copy_n(other.m_index.get(), other.m_index[0] + 1, m_index.get());
}
inline JsonTable::JsonTable(JsonTable&& other) noexcept = default;
inline JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) *this = JsonTable(other);
    return *this;
}
inline JsonTable& JsonTable::operator=(JsonTable&& other) noexcept = default;
inline JsonTable::~JsonTable() = default;
inline std::size_t JsonTable::size() const { return m_members.size(); }
inline bool JsonTable::empty() const { return m_members.empty(); }
inline JsonTable::const_iterator JsonTable::begin() const { return m_members.begin(); }
inline JsonTable::const_iterator JsonTable::end() const { return m_members.end(); }
inline void JsonTable::Reserve(std::size_t n) { m_members.reserve(n); }
inline bool JsonTable::Contains(std::string_view key) const { return Find(key) != nullptr; }
inline JsonValue::JsonValue(JsonTable t) noexcept : m_type(JsonType::Table) { new (&m_u.t) JsonTable(std::move(t)); }
inline JsonValue JsonValue::MakeTable() { return JsonValue(JsonTable{}); }
inline const JsonTable* JsonValue::TryTable() const { return IsTable() ? &m_u.t : nullptr; }
inline JsonTable* JsonValue::TryTable() { return IsTable() ? &m_u.t : nullptr; }
inline void JsonValue::DestroyTable() noexcept { m_u.t.~JsonTable(); }
inline void JsonValue::MoveTableFrom(JsonValue& other) noexcept { new (&m_u.t) JsonTable(std::move(other.m_u.t)); }
inline const std::string& JsonTable::KeyAt(std::size_t i) const { return m_members[i].first; }
inline const JsonValue& JsonTable::ValueAt(std::size_t i) const { return m_members[i].second; }
inline JsonValue& JsonTable::ValueAt(std::size_t i) { return m_members[i].second; }

}  // namespace ZDCore::Utils
