#pragma once
// The kit's JSON value: one variant type for everything the codec reads and writes, the save store
// keeps and the backend client's records hold.
//
//   JsonValue   null | bool | int32 | int64 | float | double | string (UTF-8) | JsonTable | JsonList
//   JsonString  UTF-8 text; up to INLINE_CAPACITY bytes are kept inside the value itself
//   JsonTable   string-keyed members in insertion order; looked up by name (a hash index is kept once the
//               table is large, so lookups stay cheap on big tables)
//   JsonList    values in order (a vector-like container of its own)
//
// Ownership: a JsonValue owns its whole tree by value (copying copies it, moving moves it); distinct values
// share nothing, so they may be used from distinct threads freely, and one value may be read (const) from
// several threads at once.
//
// Decoded trees. The decoder places a whole document in a few large blocks of memory (an arena) instead of
// one allocation per container and per long string. The arena is held by the tree's root and by every
// container moved out of the tree, and freed when the last of them goes: moving a part out of a decoded tree
// is as cheap as moving the root (a small part kept from a large document keeps the document's memory, so
// copy it to let the rest go). Parts of different holders never overlap, so holders may live on different
// threads. A text moved out of a decoded tree is copied. A decoded container that grows takes a buffer of
// its own from the heap. None of this shows in the API; it only decides what a move costs.
//
// The text codec lives in core/JsonSerializer.h.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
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
/// One block of a decoded tree's arena. The first block stands for the whole arena: the other blocks are
/// chained behind it, and its count says how many containers hold the arena.
struct JsonArenaBlock {
    JsonArenaBlock* next;
    std::atomic<uint32_t> holders;  // first block only
};
/// Frees a chain of arena blocks at once (nullptr is fine).
void FreeArenaBlocks(JsonArenaBlock* first) noexcept;
/// One holder more / fewer of the arena whose first block this is; the last one frees it.
void HoldArena(JsonArenaBlock* first) noexcept;
void ReleaseArena(JsonArenaBlock* first) noexcept;
/// Heap memory for a container's elements or a string's bytes (plain malloc: buffers are moved bitwise).
void* JsonAllocate(std::size_t bytes);
void JsonFree(void* p) noexcept;

/// The storage of a JsonList (T = JsonValue) or JsonTable (T = its Member): the elements in one buffer, on
/// the heap or in a decoded tree's arena, moved as bytes (no element holds a pointer into itself); and, for
/// a container of a decoded tree, that tree's arena.
template <class T>
struct JsonBuffer {
    T* data = nullptr;
    uint32_t size = 0;
    uint32_t capacity : 30 = 0;
    uint32_t arenaBuffer : 1 = 0;     // data lies in a decoded tree's arena (not freed on its own)
    uint32_t borrowed : 1 = 0;        // inside a decoded tree: the arena is held by a container above
    JsonArenaBlock* arena = nullptr;  // the decoded tree's arena (held unless borrowed)

    /// Takes other's storage, leaving other empty; a part taken out of a decoded tree holds its arena.
    void StealFrom(JsonBuffer& other) noexcept {
        *this = other;
        other = JsonBuffer();
        if (borrowed) {
            borrowed = 0;
            if (arena) HoldArena(arena);
        }
    }
    /// Frees the buffer (unless it lies in an arena) and lets go of a held arena; the elements are gone already.
    void FreeStorage() noexcept {
        if (!arenaBuffer) JsonFree(data);
        if (arena && !borrowed) ReleaseArena(arena);
    }
    /// Moves the elements into a heap buffer of `newCapacity` (>= size).
    void Reallocate(std::size_t newCapacity);
    /// Room for one more element at the end (uninitialised), growing the buffer when full.
    T* GrowForOne();
    /// Room for n elements.
    void Reserve(std::size_t n);
};
}  // namespace detail

/// The kinds a JsonValue can hold.
enum class JsonType : uint8_t { Null, Bool, Int32, Int64, Float, Double, String, Table, List };

/// UTF-8 text held by a JsonValue (and every table member's name). Short text (up to INLINE_CAPACITY bytes)
/// lives inside the object; longer text on the heap, or borrowed from a decoded tree's arena. Always
/// followed by a NUL byte, so c_str() is free. Reads like a std::string_view (and converts to one, and to a
/// std::string, implicitly); compares with any text.
class JsonString {
public:
    /// Bytes kept inline, without an allocation.
    static constexpr std::size_t INLINE_CAPACITY = 30;
    static constexpr std::size_t npos = std::string_view::npos;

    JsonString() noexcept { SetInlineLength(0); }
    JsonString(const char* s) : JsonString(std::string_view(s ? s : "")) {}
    JsonString(const char* s, std::size_t n) { InitCopy(s, n); }
    JsonString(std::string_view s) { InitCopy(s.data(), s.size()); }
    JsonString(const std::string& s) { InitCopy(s.data(), s.size()); }
    JsonString(const JsonString& other) { InitCopy(other.data(), other.size()); }
    JsonString(JsonString&& other) noexcept {
        if (other.Tag() == ARENA) [[unlikely]] {
            InitCopyNoexcept(other);
        } else {
            std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(JsonString));
            if (other.Tag() == HEAP) other.SetInlineLength(0);
        }
    }
    JsonString& operator=(const JsonString& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    JsonString& operator=(JsonString&& other) noexcept {
        if (this != &other) {
            this->~JsonString();
            new (this) JsonString(std::move(other));
        }
        return *this;
    }
    JsonString& operator=(std::string_view s) { return assign(s.data(), s.size()); }
    JsonString& operator=(const std::string& s) { return assign(s.data(), s.size()); }
    JsonString& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
    ~JsonString() {
        if (Tag() == HEAP) detail::JsonFree(m_u.far.ptr);
    }

    const char* data() const noexcept { return Tag() < HEAP ? m_u.near.bytes : m_u.far.ptr; }
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept { return Tag() < HEAP ? Tag() : m_u.far.size; }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    /// A std::string copy (also implicit, for callers that keep one).
    std::string str() const { return std::string(data(), size()); }
    operator std::string() const { return str(); }

    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    std::size_t rfind(std::string_view s, std::size_t pos = npos) const noexcept { return view().rfind(s, pos); }
    std::size_t rfind(char c, std::size_t pos = npos) const noexcept { return view().rfind(c, pos); }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    std::string substr(std::size_t pos, std::size_t n = npos) const { return std::string(view().substr(pos, n)); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }

    /// Editing (the text becomes the object's own first when it was borrowed).
    JsonString& assign(const char* s, std::size_t n);
    JsonString& append(const char* s, std::size_t n);
    JsonString& append(std::string_view s) { return append(s.data(), s.size()); }
    JsonString& operator+=(std::string_view s) { return append(s.data(), s.size()); }
    JsonString& operator+=(char c) { return append(&c, 1); }
    void push_back(char c) { append(&c, 1); }
    void clear() noexcept {
        this->~JsonString();
        SetInlineLength(0);
    }
    void reserve(std::size_t n);

    friend bool operator==(const JsonString& a, std::string_view b) noexcept { return a.view() == b; }
    friend auto operator<=>(const JsonString& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::string operator+(const JsonString& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const JsonString& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const JsonString& a, const JsonString& b) { return a.str().append(b.view()); }
    friend std::string operator+(const JsonString& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const char* a, const JsonString& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const JsonString& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(const std::string& a, const JsonString& b) { return std::string(a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& out, const JsonString& s);

private:
    friend class detail::JsonDecoder;
    // The last byte tells the form: below HEAP, the inline length; HEAP, an owned buffer; ARENA, bytes
    // borrowed from a decoded tree.
    static constexpr uint8_t HEAP = 0x40, ARENA = 0x41;
    struct Near {
        char bytes[INLINE_CAPACITY + 1];
        uint8_t tag;
    };
    struct Far {
        char* ptr;
        std::size_t size;
        std::size_t capacity;
        char pad[7];
        uint8_t tag;
    };
    union Union {
        Near near;
        Far far;
    } m_u;

    uint8_t Tag() const noexcept { return m_u.near.tag; }
    void SetInlineLength(std::size_t n) noexcept {
        m_u.near.bytes[n] = '\0';
        m_u.near.tag = static_cast<uint8_t>(n);
    }
    void InitCopy(const char* s, std::size_t n) {
        if (n <= INLINE_CAPACITY) {
            if (n) std::memcpy(m_u.near.bytes, s, n);
            SetInlineLength(n);
        } else {
            InitHeap(s, n, n);
        }
    }
    // A move must not throw: a borrowed text too long to sit inline is copied, and out of memory that ends
    // the process like any other failed allocation in a noexcept path.
    void InitCopyNoexcept(const JsonString& other) noexcept { InitCopy(other.data(), other.size()); }
    void InitHeap(const char* s, std::size_t n, std::size_t capacity);
    // For the decoder: the text is `n` bytes at p (NUL after them) in the tree's arena.
    void InitBorrowed(char* p, std::size_t n) noexcept {
        m_u.far.ptr = p;
        m_u.far.size = n;
        m_u.far.capacity = n;
        m_u.far.tag = ARENA;
    }
    // Makes the text the object's own with room for `capacity` bytes; answers the buffer.
    char* MakeOwned(std::size_t capacity);
};
static_assert(sizeof(JsonString) == 32, "JsonString is four words");

/// A JSON array: values in order. A vector of JsonValue with the usual members (size, [], push_back,
/// emplace_back, insert, erase, reserve, iterators...).
class JsonList {
public:
    using value_type = JsonValue;
    using iterator = JsonValue*;
    using const_iterator = const JsonValue*;
    using size_type = std::size_t;
    using reference = JsonValue&;
    using const_reference = const JsonValue&;

    JsonList() noexcept = default;
    JsonList(std::initializer_list<JsonValue> values);
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    JsonList(It first, It last) : JsonList() {
        for (; first != last; ++first) emplace_back(*first);
    }
    JsonList(const JsonList& other);
    JsonList(JsonList&& other) noexcept;
    JsonList& operator=(const JsonList& other);
    JsonList& operator=(JsonList&& other) noexcept;
    ~JsonList();

    std::size_t size() const noexcept { return m_buf.size; }
    bool empty() const noexcept { return m_buf.size == 0; }
    std::size_t capacity() const noexcept { return m_buf.capacity; }
    JsonValue* data() noexcept { return m_buf.data; }
    const JsonValue* data() const noexcept { return m_buf.data; }
    iterator begin() noexcept { return m_buf.data; }
    iterator end() noexcept;
    const_iterator begin() const noexcept { return m_buf.data; }
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return m_buf.data; }
    const_iterator cend() const noexcept { return end(); }
    JsonValue& operator[](std::size_t i) noexcept;
    const JsonValue& operator[](std::size_t i) const noexcept;
    /// Element i; throws std::out_of_range past the end.
    JsonValue& at(std::size_t i);
    const JsonValue& at(std::size_t i) const;
    JsonValue& front() noexcept { return *m_buf.data; }
    const JsonValue& front() const noexcept { return *m_buf.data; }
    JsonValue& back() noexcept { return (*this)[m_buf.size - 1]; }
    const JsonValue& back() const noexcept { return (*this)[m_buf.size - 1]; }

    void reserve(std::size_t n);
    void push_back(const JsonValue& v);
    void push_back(JsonValue&& v);
    template <class... A>
    JsonValue& emplace_back(A&&... args);
    void pop_back() noexcept;
    iterator insert(const_iterator pos, JsonValue v);
    iterator erase(const_iterator pos) noexcept;
    iterator erase(const_iterator first, const_iterator last) noexcept;
    void clear() noexcept;
    void resize(std::size_t n);

    friend bool operator==(const JsonList& a, const JsonList& b);

private:
    friend class JsonValue;
    friend class detail::JsonDecoder;
    detail::JsonBuffer<JsonValue> m_buf;
};

/// A JSON object: members in insertion order, unique names. Setting an existing name replaces its value in
/// place (the member keeps its position). Iteration is read-only and in order; change values through
/// Find/operator[]/ValueAt. Owns its members by value.
class JsonTable {
public:
    /// One member: name and value.
    struct Member;
    using const_iterator = const Member*;

    /// An empty table.
    JsonTable() noexcept = default;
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
    std::size_t size() const noexcept { return m_buf.size; }
    /// True when there are no members.
    bool empty() const noexcept { return m_buf.size == 0; }
    /// Members in insertion order.
    const_iterator begin() const noexcept { return m_buf.data; }
    const_iterator end() const noexcept;

    /// The member's value, or nullptr when absent.
    const JsonValue* Find(std::string_view key) const;
    /// The member's value (mutable), or nullptr when absent. The pointer is valid until the table changes shape.
    JsonValue* Find(std::string_view key);
    /// True when the member exists.
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    /// Sets a member: replaces the value in place when the name exists, else appends. Returns the stored value.
    JsonValue& Set(JsonString key, JsonValue value);
    /// The member's value, appending a null member first when absent.
    JsonValue& operator[](std::string_view key);
    /// Removes a member, keeping the others' order. Returns false when it was absent.
    bool Remove(std::string_view key);
    /// Removes every member.
    void Clear() noexcept;
    /// Reserves room for n members.
    void Reserve(std::size_t n);

    /// Name of the member at position i (0 <= i < size()).
    const JsonString& KeyAt(std::size_t i) const;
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
    friend class JsonValue;
    friend class detail::JsonDecoder;
    // The index's hash of a member name.
    static uint32_t HashKey(std::string_view key);

    // Tables up to this size are searched linearly; beyond it they keep a hash index.
    static constexpr std::size_t INDEX_THRESHOLD = 16;
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);
    std::size_t IndexOf(std::string_view key) const;
    // Answers whether the members hold a repeated name (the index then covers the first of each).
    bool RebuildIndex();
    bool IndexInsert(std::size_t position, uint32_t hash);
    // Folds repeated names into the first member of each name, with the last value (what Set would do).
    void ResolveDuplicates();
    void DestroyMembers() noexcept;

    detail::JsonBuffer<Member> m_buf;
    // Open-addressed hash index over the members, present only once the table is large: word 0 holds the
    // slot count (a power of two), each slot after it (hash << 32) | (position + 1), 0 = empty. Positions, not
    // pointers: members move. One heap allocation.
    uint64_t* m_index = nullptr;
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
    JsonValue(const char* s) : JsonValue(JsonString(s)) {}
    JsonValue(const std::string& s) : JsonValue(JsonString(s)) {}
    JsonValue(std::string_view s) : JsonValue(JsonString(s)) {}
    JsonValue(JsonString s) noexcept : m_type(JsonType::String) { new (&m_u.s) JsonString(std::move(s)); }
    /// Table and list.
    JsonValue(JsonTable t) noexcept : m_type(JsonType::Table) { new (&m_u.t) JsonTable(std::move(t)); }
    JsonValue(JsonList l) noexcept : m_type(JsonType::List) { new (&m_u.l) JsonList(std::move(l)); }

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept { MoveFrom(other); }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { Destroy(); }

    /// An empty table / an empty list.
    static JsonValue MakeTable() { return JsonValue(JsonTable{}); }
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
    /// integers truncate floats toward zero and saturate; NaN gives 0; a float saturates at its largest
    /// finite value). A violated precondition is logged as an error and answers false / 0 / an empty string,
    /// table or list; never throws.
    bool AsBool() const;
    int32_t AsInt32() const;
    int64_t AsInt64() const;
    float AsFloat() const;
    double AsDouble() const;
    const JsonString& AsString() const;
    const JsonTable& AsTable() const;
    const JsonList& AsList() const;
    /// Mutable accessors. A null value first becomes an empty string / table / list (handy when building);
    /// another kind is a logged error and is replaced by an empty one.
    JsonString& AsString();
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
    const JsonString* TryString() const { return IsString() ? &m_u.s : nullptr; }
    JsonString* TryString() { return IsString() ? &m_u.s : nullptr; }
    const JsonTable* TryTable() const { return IsTable() ? &m_u.t : nullptr; }
    JsonTable* TryTable() { return IsTable() ? &m_u.t : nullptr; }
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
    JsonString& SetString();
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
    friend class JsonList;
    friend class JsonTable;
    friend class detail::JsonDecoder;
    // Ends the lifetime of the held string / table / list (scalars need nothing); the kind is left stale for
    // the caller to set.
    void Destroy() noexcept {
        switch (m_type) {
            case JsonType::String: m_u.s.~JsonString(); break;
            case JsonType::Table: m_u.t.~JsonTable(); break;
            case JsonType::List: m_u.l.~JsonList(); break;
            default: break;
        }
    }
    // Move-constructs from other into this (uninitialised) value; other keeps a valid moved-from value.
    void MoveFrom(JsonValue& other) noexcept {
        m_type = other.m_type;
        switch (m_type) {
            case JsonType::String: new (&m_u.s) JsonString(std::move(other.m_u.s)); break;
            case JsonType::Table: new (&m_u.t) JsonTable(std::move(other.m_u.t)); break;
            case JsonType::List: new (&m_u.l) JsonList(std::move(other.m_u.l)); break;
            default: m_u.i64 = other.m_u.i64; break;  // every scalar fits the 8 bytes
        }
    }

    union Union {
        Union() noexcept : i64(0) {}
        ~Union() {}
        bool b;
        int32_t i32;
        int64_t i64;
        float f;
        double d;
        JsonString s;
        JsonTable t;
        JsonList l;
    } m_u;
    JsonType m_type = JsonType::Null;
};

struct JsonTable::Member {
    JsonString first;
    JsonValue second;
};

/// Equality "under the kit's typing": numbers compare by value whatever their kind (int32 3 equals float 3),
/// everything else as operator==. This is what survives an encode/decode round trip.
bool JsonEquivalent(const JsonValue& a, const JsonValue& b);

// ---- inline members that need the complete JsonValue

inline JsonTable::const_iterator JsonTable::end() const noexcept { return m_buf.data + m_buf.size; }
inline const JsonString& JsonTable::KeyAt(std::size_t i) const { return m_buf.data[i].first; }
inline const JsonValue& JsonTable::ValueAt(std::size_t i) const { return m_buf.data[i].second; }
inline JsonValue& JsonTable::ValueAt(std::size_t i) { return m_buf.data[i].second; }

inline JsonList::iterator JsonList::end() noexcept { return m_buf.data + m_buf.size; }
inline JsonList::const_iterator JsonList::end() const noexcept { return m_buf.data + m_buf.size; }
inline JsonValue& JsonList::operator[](std::size_t i) noexcept { return m_buf.data[i]; }
inline const JsonValue& JsonList::operator[](std::size_t i) const noexcept { return m_buf.data[i]; }
inline JsonList::iterator JsonList::erase(const_iterator pos) noexcept { return erase(pos, pos + 1); }
inline void JsonList::push_back(const JsonValue& v) { emplace_back(v); }
inline void JsonList::push_back(JsonValue&& v) { emplace_back(std::move(v)); }
template <class... A>
JsonValue& JsonList::emplace_back(A&&... args) {
    if (m_buf.size < m_buf.capacity) {
        JsonValue* slot = new (m_buf.data + m_buf.size) JsonValue(std::forward<A>(args)...);
        ++m_buf.size;
        return *slot;
    }
    // Built first: the arguments may refer to an element of this list.
    JsonValue value(std::forward<A>(args)...);
    JsonValue* slot = m_buf.GrowForOne();
    new (slot) JsonValue(std::move(value));
    ++m_buf.size;
    return *slot;
}

}  // namespace ZDCore::Utils
