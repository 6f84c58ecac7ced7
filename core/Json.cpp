/*
 * Holds the working parts of a JSON value tree: growable element buffers, text with an inline
 * form, ordered lists, ordered tables with a hash index, and the tagged value that ties them
 * together. Elements are shifted as raw bytes, so a slot that was moved from this way is plain
 * memory: it is constructed anew, never assigned to or destroyed. A lookup by name runs from
 * JsonValue through JsonTable::Find to IndexOf, which scans a table without an index and probes
 * one that has it. The index stores positions, so whatever shifts members must rebuild or drop it
 * afterwards. Typed reads all test the stored kind first, then either log and answer a fallback or
 * silently answer the caller's default.
 */
#include "core/Json.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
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
    // The length seeds the hash because the tail reads below can repeat bytes: "a", "aa" and "aaa"
    // all give the same tail and differ only here.
    uint64_t h = n * K1;
    while (n >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        h = ((h << 29) | (h >> 35)) ^ (x * K2);
        p += 8;
        n -= 8;
    }
    uint64_t tail = 0;
    // Two four-byte reads cover any tail of 4 to 7 bytes by overlapping: with 5 left they take
    // bytes 0-3 and 1-4. Neither reads past the end of the name.
    if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        tail = uint64_t{lo} | (uint64_t{hi} << 32);
    } else if (n > 0) {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        // First, middle and last byte cover 1 to 3 bytes without a loop: n = 1 reads byte 0 three
        // times, n = 2 reads 0, 1, 1, and n = 3 reads 0, 1, 2.
        tail = uint64_t{b[0]} | (uint64_t{b[n / 2]} << 8) | (uint64_t{b[n - 1]} << 16);
    }
    h = (((h << 29) | (h >> 35)) ^ (tail * K2)) * K1;
    // The upper half is kept because a multiplication carries its mixing upwards, leaving the low
    // bits weakest.
    return static_cast<uint32_t>(h >> 32);
}

namespace {

// A static object, so the const operator[] overloads can hand out a reference that outlives the
// call when there is nothing to refer to.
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

// The float and double specialisations must stand before the accessors that use them, or the
// general template would be instantiated instead. Integers need no clamping here: the largest
// int64, about 9.2e18, is far inside the float range, and is merely rounded.
template <>
bool NumberAs<float>(const JsonValue& v, float& out) {
    switch (v.Type()) {
        case JsonType::Int32: out = static_cast<float>(v.UncheckedInt32()); return true;
        case JsonType::Int64: out = static_cast<float>(v.UncheckedInt64()); return true;
        case JsonType::Float: out = v.UncheckedFloat(); return true;
        case JsonType::Double: {
            // A finite double beyond the float range saturates (narrowing it as it is would be undefined),
            // as integer reads saturate; infinities and NaN narrow as they are.
            const double d = v.UncheckedDouble();
            constexpr double LARGEST = std::numeric_limits<float>::max();
            // 1e39 becomes about 3.4028235e38 and -1e39 its negative, as copysign carries the sign
            // over.
            out = std::isfinite(d) && std::fabs(d) > LARGEST ? static_cast<float>(std::copysign(LARGEST, d))
                                                             : static_cast<float>(d);
            return true;
        }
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

// Only reports. Each caller goes on to answer a fallback of its own after this call.
void WrongKind(const char* wanted) {
    Debugger::Error(std::string("JsonValue: value is not ") + wanted + "; test its kind (IsTable/IsString/...) or use a Get* getter with a default");
}

}  // namespace

// ---------------------------------------------------------------- memory

namespace detail {

void FreeArenaBlocks(JsonArenaBlock* first) noexcept {
    while (first) {
        // The link lives in the block about to be freed, so it is read first.
        JsonArenaBlock* next = first->next;
        std::free(first);
        first = next;
    }
}

// Relaxed order is enough: the caller reaches the arena through a container that already keeps it
// alive, so the count cannot fall to zero meanwhile.
void HoldArena(JsonArenaBlock* first) noexcept { first->holders.fetch_add(1, std::memory_order_relaxed); }

void ReleaseArena(JsonArenaBlock* first) noexcept {
    // fetch_sub answers the count before the subtraction, so 1 means this was the last holder.
    // Acquire-release order makes what other threads did with their parts happen before the blocks
    // are freed.
    if (first->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeArenaBlocks(first);
}

void* JsonAllocate(std::size_t bytes) {
    // malloc(0) may answer null, which the next line would take for being out of memory.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// Null is fine for free; empty containers and tables without an index rely on that.
void JsonFree(void* p) noexcept { std::free(p); }

}  // namespace detail

namespace {

// Buffers hold at most this many elements (the capacity field's width).
constexpr std::size_t MAX_ELEMENTS = (std::size_t{1} << 30) - 1;

// Doubling keeps repeated appends cheap: a full buffer of 4 that needs 5 grows to 8, and an empty
// one that needs 1 starts at 4. The result never exceeds MAX_ELEMENTS, so it fits the 30-bit
// capacity field.
std::size_t GrownCapacity(std::size_t current, std::size_t needed) {
    if (needed > MAX_ELEMENTS) throw std::length_error("JSON container too large");
    return std::min(MAX_ELEMENTS, std::max({needed, current * 2, std::size_t{4}}));
}

// Moves n objects from `from` to `to` (which may overlap) as bytes: JSON values, strings and members hold
// no pointer into themselves, so a relocated object is the same object, and borrowed parts stay borrowed.
template <class T>
void Relocate(T* to, T* from, std::size_t n) noexcept {
    // The test matters for empty containers, whose data pointer may be null. memmove rather than
    // memcpy, since insert and erase shift elements within one buffer.
    if (n) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
}

}  // namespace

namespace detail {

// Allocates before touching anything, so a failed allocation leaves the container as it was. The
// elements move as bytes and no destructor runs on the old slots.
template <class T>
void JsonBuffer<T>::Reallocate(std::size_t newCapacity) {
    auto* fresh = static_cast<T*>(JsonAllocate(newCapacity * sizeof(T)));
    Relocate(fresh, data, size);
    if (!arenaBuffer) JsonFree(data);
    data = fresh;
    capacity = static_cast<uint32_t>(newCapacity);
    // Only the buffer flag is cleared. The arena pointer and the borrowed flag stay, because the
    // elements just moved may still have text or nested buffers in that arena.
    arenaBuffer = 0;
}

// Does not change size: the caller constructs the element in the returned slot and then raises
// size itself. Pointers to elements taken before the call may no longer be valid.
template <class T>
T* JsonBuffer<T>::GrowForOne() {
    if (size == capacity) Reallocate(GrownCapacity(capacity, std::size_t{size} + 1));
    return data + size;
}

// Passing 0 as the current capacity switches doubling off: reserving 10 gives exactly 10, while
// reserving 2 still gives the minimum of 4. It never shrinks.
template <class T>
void JsonBuffer<T>::Reserve(std::size_t n) {
    if (n > capacity) Reallocate(GrownCapacity(0, n));
}

// The template bodies are in this source file, while JsonList::emplace_back in the header calls
// GrowForOne from wherever it is used; these instantiations give it something to link to.
template struct JsonBuffer<JsonValue>;
template struct JsonBuffer<JsonTable::Member>;

}  // namespace detail

// ---------------------------------------------------------------- JsonString

void JsonString::InitHeap(const char* s, std::size_t n, std::size_t capacity) {
    // Capacity does not count the closing NUL, hence the extra byte. The caller passes a capacity
    // of at least n and an object that owns no heap buffer, as the fields are simply overwritten.
    char* p = static_cast<char*>(detail::JsonAllocate(capacity + 1));
    if (n) std::memcpy(p, s, n);
    p[n] = '\0';
    m_u.far.ptr = p;
    m_u.far.size = n;
    m_u.far.capacity = capacity;
    m_u.far.tag = HEAP;
}

// Inline and heap texts with enough room are used as they are. An arena text matches neither test
// and so gets a heap buffer, even when it is short.
char* JsonString::MakeOwned(std::size_t capacity) {
    const std::size_t n = size();
    if (Tag() < HEAP && capacity <= INLINE_CAPACITY) return m_u.near.bytes;
    if (Tag() == HEAP && capacity <= m_u.far.capacity) return m_u.far.ptr;
    JsonString grown;
    // The larger of the two, so that asking for less than the present length never cuts the text.
    grown.InitHeap(data(), n, std::max(capacity, n));
    *this = std::move(grown);
    return m_u.far.ptr;
}

JsonString& JsonString::assign(const char* s, std::size_t n) {
    // Arena text is left out on purpose: its bytes belong to the decoded tree and are not
    // overwritten. A heap text keeps its buffer even when the new text would fit inline.
    if ((Tag() < HEAP && n <= INLINE_CAPACITY) || (Tag() == HEAP && n <= m_u.far.capacity)) {
        char* p = Tag() == HEAP ? m_u.far.ptr : m_u.near.bytes;
        // memmove, because s may be a part of this very text; the NUL and the new length are
        // written only afterwards.
        if (n) std::memmove(p, s, n);
        if (Tag() == HEAP) {
            p[n] = '\0';
            m_u.far.size = n;
        } else {
            SetInlineLength(n);
        }
        return *this;
    }
    JsonString fresh(s, n);  // s may lie inside this text
    return *this = std::move(fresh);
}

JsonString& JsonString::append(const char* s, std::size_t n) {
    const std::size_t old = size(), total = old + n;
    if (Tag() < HEAP && total <= INLINE_CAPACITY) {
        // Appending a text to itself works here: the source ends where the new bytes begin, and
        // the old length was read beforehand.
        if (n) std::memmove(m_u.near.bytes + old, s, n);
        SetInlineLength(total);
        return *this;
    }
    if (Tag() == HEAP && total <= m_u.far.capacity) {
        if (n) std::memmove(m_u.far.ptr + old, s, n);
        m_u.far.ptr[total] = '\0';
        m_u.far.size = total;
        return *this;
    }
    // Both parts go into the new buffer before the old one is released: s may lie inside this text.
    const std::size_t capacity = std::max(total, old * 2);
    // Capacity at least doubles, so appending byte by byte seldom copies: a 30-byte inline text
    // given one more byte gets room for 60. Allocating first leaves the text unchanged if memory
    // runs out.
    char* p = static_cast<char*>(detail::JsonAllocate(capacity + 1));
    std::memcpy(p, data(), old);
    if (n) std::memcpy(p + old, s, n);
    p[total] = '\0';
    // Frees the old buffer only if it was a heap one; the fields are then filled by hand to make
    // this a heap text again.
    this->~JsonString();
    m_u.far.ptr = p;
    m_u.far.size = total;
    m_u.far.capacity = capacity;
    m_u.far.tag = HEAP;
    return *this;
}

void JsonString::reserve(std::size_t n) {
    // A request no larger than the present length does nothing, so a borrowed text stays borrowed
    // in that case.
    if (n > size()) MakeOwned(n);
}

std::ostream& operator<<(std::ostream& out, const JsonString& s) { return out << s.view(); }

// ---------------------------------------------------------------- JsonList

JsonList::JsonList(std::initializer_list<JsonValue> values) {
    reserve(values.size());
    for (const JsonValue& v : values) {
        new (m_buf.data + m_buf.size) JsonValue(v);
        ++m_buf.size;
    }
}

// Copies every element with its whole subtree into a heap buffer sized for the elements, not for
// the other list's capacity. The new list has no tie to an arena, so a copy does not keep a
// decoded document in memory.
JsonList::JsonList(const JsonList& other) {
    reserve(other.m_buf.size);
    for (std::size_t i = 0; i < other.m_buf.size; ++i) {
        new (m_buf.data + m_buf.size) JsonValue(other.m_buf.data[i]);
        ++m_buf.size;
    }
}

JsonList::JsonList(JsonList&& other) noexcept {
    // The elements stay where they are and only the buffer record changes hands, so pointers to
    // them remain good under the new owner.
    m_buf.StealFrom(other.m_buf);

}

JsonList& JsonList::operator=(const JsonList& other) {
    // The copy is finished before the old contents go, so a failed copy leaves this list unchanged
    // and other may be an element somewhere inside it.
    if (this != &other) *this = JsonList(other);
    return *this;
}

JsonList& JsonList::operator=(JsonList&& other) noexcept {
    if (this != &other) {
        JsonList taken(std::move(other));  // other may live inside this list
        this->~JsonList();
        // Rebuilding in place relies on the move constructor being noexcept: between the
        // destructor call and this line there is no live list here.
        new (this) JsonList(std::move(taken));
    }
    return *this;
}

JsonList::~JsonList() {
    // Elements go before the storage, since their texts and nested buffers may lie in the arena
    // that FreeStorage can release.
    for (std::size_t i = 0; i < m_buf.size; ++i) m_buf.data[i].~JsonValue();
    m_buf.FreeStorage();
}

void JsonList::reserve(std::size_t n) { m_buf.Reserve(n); }

JsonValue& JsonList::at(std::size_t i) {
    if (i >= m_buf.size) throw std::out_of_range("JsonList::at: index past the end");
    return m_buf.data[i];
}

const JsonValue& JsonList::at(std::size_t i) const {
    if (i >= m_buf.size) throw std::out_of_range("JsonList::at: index past the end");
    return m_buf.data[i];
}

// The list must not be empty; size is lowered without a test.
void JsonList::pop_back() noexcept {
    m_buf.data[--m_buf.size].~JsonValue();
}

JsonList::iterator JsonList::insert(const_iterator pos, JsonValue v) {
    // Kept as an index because growing may move the buffer and leave pos pointing into the old
    // one.
    const std::size_t at = static_cast<std::size_t>(pos - m_buf.data);
    m_buf.GrowForOne();
    // Opens a gap by shifting bytes: inserting at 1 in a list of 3 moves elements 1 and 2 to 2 and
    // 3. Slot 1 is then raw memory, so the value is constructed there, not assigned. v is a
    // separate object, so the shift cannot disturb it.
    Relocate(m_buf.data + at + 1, m_buf.data + at, m_buf.size - at);
    new (m_buf.data + at) JsonValue(std::move(v));
    ++m_buf.size;
    return m_buf.data + at;
}

// Ends the removed elements, then closes the gap: erasing positions 1 and 2 of 5 moves 3 and 4
// down to 1 and 2 and leaves size 3. The result points at the element that followed the range, or
// at the end. Capacity is unchanged.
JsonList::iterator JsonList::erase(const_iterator first, const_iterator last) noexcept {
    const std::size_t from = static_cast<std::size_t>(first - m_buf.data), to = static_cast<std::size_t>(last - m_buf.data);
    for (std::size_t i = from; i < to; ++i) m_buf.data[i].~JsonValue();
    Relocate(m_buf.data + from, m_buf.data + to, m_buf.size - to);
    m_buf.size -= static_cast<uint32_t>(to - from);
    return m_buf.data + from;
}

// Keeps the buffer for reuse, and with it any arena the list holds; destroying the list or
// assigning over it lets them go.
void JsonList::clear() noexcept {
    for (std::size_t i = 0; i < m_buf.size; ++i) m_buf.data[i].~JsonValue();
    m_buf.size = 0;
}

void JsonList::resize(std::size_t n) {
    if (n < m_buf.size) {
        erase(m_buf.data + n, m_buf.data + m_buf.size);
        return;
    }
    // Reserves once, so the loop can fill the new places with nulls without testing for room.
    reserve(n);
    while (m_buf.size < n) new (m_buf.data + m_buf.size++) JsonValue();
}

bool operator==(const JsonList& a, const JsonList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// ---------------------------------------------------------------- JsonTable

JsonTable::JsonTable(std::initializer_list<Member> members) {
    // An upper bound: repeated names fold into one member. The members a=1, b=2, a=3 end as a=3,
    // b=2.
    Reserve(members.size());
    for (const auto& m : members) Set(m.first, m.second);
}

JsonTable::JsonTable(std::vector<Member>&& members) {
    Reserve(members.size());
    for (auto& m : members) Set(std::move(m.first), std::move(m.second));
}

JsonTable::JsonTable(const JsonTable& other) {
    Reserve(other.m_buf.size);
    for (std::size_t i = 0; i < other.m_buf.size; ++i) {
        Member* m = m_buf.data + m_buf.size;
        new (&m->first) JsonString(other.m_buf.data[i].first);
        try {
            new (&m->second) JsonValue(other.m_buf.data[i].second);
        } catch (...) {
            m->first.~JsonString();
            throw;
        }
        // Counted only when both name and value exist, so size never covers a half-built member.
        ++m_buf.size;
    }
    // Slots hold positions, and the copy has every member at the same position, so the index is
    // copied word for word without hashing again. The extra word is the slot count at the front.
    if (other.m_index) {
        const std::size_t words = other.m_index[0] + 1;
        m_index = static_cast<uint64_t*>(detail::JsonAllocate(words * sizeof(uint64_t)));
        std::copy_n(other.m_index, words, m_index);
    }
}

JsonTable::JsonTable(JsonTable&& other) noexcept {
    m_buf.StealFrom(other.m_buf);
    // Positions stay true because the members did not move. The other table must lose its pointer,
    // or both would free the same index.
    m_index = std::exchange(other.m_index, nullptr);

}

JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) *this = JsonTable(other);
    return *this;
}

JsonTable& JsonTable::operator=(JsonTable&& other) noexcept {
    if (this != &other) {
        JsonTable taken(std::move(other));  // other may live inside this table
        this->~JsonTable();
        new (this) JsonTable(std::move(taken));
    }
    return *this;
}

// Leaves size and buffer as they were, so the caller must at once free the storage or set size to
// 0.
void JsonTable::DestroyMembers() noexcept {
    for (std::size_t i = 0; i < m_buf.size; ++i) {
        m_buf.data[i].first.~JsonString();
        m_buf.data[i].second.~JsonValue();
    }
}

JsonTable::~JsonTable() {
    DestroyMembers();
    m_buf.FreeStorage();
    detail::JsonFree(m_index);
}

void JsonTable::Reserve(std::size_t n) { m_buf.Reserve(n); }

// Without an index the names are compared one by one, whatever the table's size. With one, the
// hash picks a starting slot and the search walks on from there.
std::size_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_index) {
        for (std::size_t i = 0; i < m_buf.size; ++i)
            if (m_buf.data[i].first.view() == key) return i;
        return NOT_FOUND;
    }
    const uint32_t h = HashKey(key);
    const uint64_t* index = m_index + 1;
    const std::size_t mask = m_index[0] - 1;
    // The slot count is a power of two, so masking replaces a division and wraps the walk from the
    // last slot to the first. Set and RebuildIndex keep at least half the slots empty, which is
    // what ends the loop for an absent name.
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const uint64_t e = index[slot];
        if (e == 0) return NOT_FOUND;
        // The stored hash weeds out nearly all other names without touching the members. Equal
        // hashes prove nothing yet, so the name itself is compared below.
        if (static_cast<uint32_t>(e >> 32) == h) {
            // The low half holds position + 1, so that a used slot is never 0: a low half of 6
            // means position 5.
            const std::size_t pos = static_cast<uint32_t>(e) - 1;
            if (m_buf.data[pos].first.view() == key) return pos;
        }
    }
}

// Needs an index with a free slot and a member already built at the position. If an earlier member
// has the same name, that one keeps its slot and the answer is false.
[[gnu::always_inline]] inline bool JsonTable::IndexInsert(std::size_t position, uint32_t h) {
    const std::string_view key = m_buf.data[position].first.view();
    uint64_t* index = m_index + 1;
    const std::size_t mask = m_index[0] - 1;
    // With 64 slots the mask is 63, so a hash of 0x12345678 starts at slot 56; if that is taken by
    // another name, 57 is tried next.
    std::size_t slot = h & mask;
    for (uint64_t e; (e = index[slot]) != 0; slot = (slot + 1) & mask)
        if (static_cast<uint32_t>(e >> 32) == h && m_buf.data[static_cast<uint32_t>(e) - 1].first.view() == key) return false;
    index[slot] = (static_cast<uint64_t>(h) << 32) | static_cast<uint64_t>(position + 1);
    return true;
}

bool JsonTable::RebuildIndex() {
    // Small tables drop their index and answer false without comparing any names, so false here
    // does not prove the names distinct.
    if (m_buf.size <= INDEX_THRESHOLD) {
        detail::JsonFree(std::exchange(m_index, nullptr));
        return false;
    }
    // At least two slots per member: 17 to 32 members get 64 slots, 33 get 128.
    std::size_t capacity = 64;
    while (capacity < std::size_t{m_buf.size} * 2) capacity <<= 1;
    if (!m_index || m_index[0] != capacity) {
        // The pointer is cleared before the new allocation, so if that throws the table is left
        // without an index and is still searched correctly by scanning.
        detail::JsonFree(std::exchange(m_index, nullptr));
        m_index = static_cast<uint64_t*>(detail::JsonAllocate((capacity + 1) * sizeof(uint64_t)));
    }
    m_index[0] = capacity;
    std::fill_n(m_index + 1, capacity, uint64_t{0});
    bool duplicates = false;
    // The |= form always calls IndexInsert; a short-circuiting || would stop filling the index
    // after the first repeat.
    for (std::size_t i = 0; i < m_buf.size; ++i) duplicates |= !IndexInsert(i, HashKey(m_buf.data[i].first.view()));
    return duplicates;
}

// Compacts the members in place in one pass. With a=1, b=2, a=3, c=4 the third member's value
// replaces the 1 and its name goes, then c moves down to position 2, leaving a=3, b=2, c=4. The
// index goes first, as positions are about to change.
void JsonTable::ResolveDuplicates() {
    detail::JsonFree(std::exchange(m_index, nullptr));
    std::unordered_map<std::string_view, std::size_t> firstOf;  // name -> kept position (views into kept names)
    // Up to 16 members a plain scan of the kept names is enough; beyond that the map avoids
    // comparing every name with every other.
    const bool large = m_buf.size > INDEX_THRESHOLD;
    std::size_t kept = 0;
    // Before each step the positions below kept hold finished members with distinct names, and
    // those from kept up to i are vacated memory.
    for (std::size_t i = 0; i < m_buf.size; ++i) {
        const std::string_view name = m_buf.data[i].first.view();
        std::size_t earlier = NOT_FOUND;
        if (large) {
            auto it = firstOf.find(name);
            if (it != firstOf.end()) earlier = it->second;
        } else {
            for (std::size_t j = 0; j < kept; ++j)
                if (m_buf.data[j].first.view() == name) {
                    earlier = j;
                    break;
                }
        }
        if (earlier != NOT_FOUND) {
            // The later value replaces the earlier one in its place; the later name goes.
            m_buf.data[earlier].second.~JsonValue();
            // Moved as bytes, so the source value must not be destroyed; only the repeated name
            // is, and slot i is then vacant.
            Relocate(&m_buf.data[earlier].second, &m_buf.data[i].second, 1);
            m_buf.data[i].first.~JsonString();
            continue;
        }
        if (kept != i) Relocate(m_buf.data + kept, m_buf.data + i, 1);
        // A name kept inline moved with its member; the view must point at the member's final place.
        if (large) firstOf.emplace(m_buf.data[kept].first.view(), kept);
        ++kept;
    }
    m_buf.size = static_cast<uint32_t>(kept);
    // The answer is ignored because the names are distinct by now.
    RebuildIndex();
}

const JsonValue* JsonTable::Find(std::string_view key) const {
    const std::size_t i = IndexOf(key);
    return i == NOT_FOUND ? nullptr : &m_buf.data[i].second;
}

JsonValue* JsonTable::Find(std::string_view key) {
    const std::size_t i = IndexOf(key);
    return i == NOT_FOUND ? nullptr : &m_buf.data[i].second;
}

// Key and value are taken as objects of their own, so they may have been copied from this same
// table: growth cannot pull them away. The returned reference lasts until the table next grows, is
// reordered or loses members.
JsonValue& JsonTable::Set(JsonString key, JsonValue value) {
    const std::size_t i = IndexOf(key.view());
    if (i != NOT_FOUND) {
        m_buf.data[i].second = std::move(value);
        return m_buf.data[i].second;
    }
    Member* slot = m_buf.GrowForOne();
    new (&slot->first) JsonString(std::move(key));
    new (&slot->second) JsonValue(std::move(value));
    const std::size_t pos = m_buf.size++;
    // Size already counts the new member. An index of 64 slots takes members up to the 32nd; the
    // 33rd fails this test and the rebuild below doubles the slots. That branch also makes the
    // first index at the 17th member.
    if (m_index && std::size_t{m_buf.size} * 2 <= m_index[0]) {
        IndexInsert(pos, HashKey(m_buf.data[pos].first.view()));
    } else if (m_buf.size > INDEX_THRESHOLD) {
        RebuildIndex();
    }
    return m_buf.data[pos].second;
}

JsonValue& JsonTable::operator[](std::string_view key) {
    if (JsonValue* v = Find(key)) return *v;
    // The name is copied only when the member is missing, and before the table can grow, so key
    // may point at text held in this table.
    return Set(JsonString(key), JsonValue());
}

bool JsonTable::Remove(std::string_view key) {
    const std::size_t i = IndexOf(key);
    if (i == NOT_FOUND) return false;
    m_buf.data[i].first.~JsonString();
    m_buf.data[i].second.~JsonValue();
    // Closes the gap as bytes: removing position 1 of 4 moves 2 and 3 down by one. Every later
    // position changes, so an existing index is rebuilt, which makes each removal cost time in
    // proportion to the table's size.
    Relocate(m_buf.data + i, m_buf.data + i + 1, m_buf.size - i - 1);
    --m_buf.size;
    if (m_index) RebuildIndex();
    return true;
}

void JsonTable::Clear() noexcept {
    DestroyMembers();
    m_buf.size = 0;
    // A kept index would still point at positions that no longer hold members.
    detail::JsonFree(std::exchange(m_index, nullptr));
}

std::vector<JsonTable::Member> JsonTable::Release() {
    std::vector<Member> out;
    out.reserve(m_buf.size);
    for (std::size_t i = 0; i < m_buf.size; ++i)
        out.push_back(Member{std::move(m_buf.data[i].first), std::move(m_buf.data[i].second)});
    // Moving out leaves valid but emptied names and values behind; Clear ends those and drops the
    // index.
    Clear();
    return out;
}

// Like the getters that follow, answers def both for an absent member and for one of an unfitting
// kind, with no log. Text is not parsed: a member holding "7" read with GetInt32 gives the
// default.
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
// The pointer leads into this table's own storage, so it must not be kept across changes to the
// table.
const JsonTable* JsonTable::GetTable(std::string_view key) const {
    const JsonValue* v = Find(key);
    return v ? v->TryTable() : nullptr;
}
const JsonList* JsonTable::GetList(std::string_view key) const {
    const JsonValue* v = Find(key);
    return v ? v->TryList() : nullptr;
}

bool operator==(const JsonTable& a, const JsonTable& b) {
    // With equal sizes and unique names in both tables, finding each of a's members in b is
    // enough; b cannot hold an extra one.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Same order is the common case; fall back to lookup otherwise.
        if (a.m_buf.data[i].first.view() == b.m_buf.data[i].first.view()) {
            if (!(a.m_buf.data[i].second == b.m_buf.data[i].second)) return false;
            continue;
        }
        const JsonValue* other = b.Find(a.m_buf.data[i].first.view());
        if (!other || !(*other == a.m_buf.data[i].second)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- JsonValue

static_assert(sizeof(JsonValue) == 40, "JsonValue should stay five words: decoding moves a great many of them");

JsonValue::JsonValue(const JsonValue& other) : m_type(other.m_type) {
    switch (m_type) {
        case JsonType::String: new (&m_u.s) JsonString(other.m_u.s); break;
        case JsonType::Table: new (&m_u.t) JsonTable(other.m_u.t); break;
        case JsonType::List: new (&m_u.l) JsonList(other.m_u.l); break;
        // Copies all eight bytes whatever the scalar kind, which covers bool, both integer widths,
        // float, double and null.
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
        // MoveFrom constructs into raw storage and sets the kind, so Destroy has to come first.
        MoveFrom(taken);
    }
    return *this;
}

JsonString& JsonValue::SetString() {
    Destroy();
    m_type = JsonType::String;
    return *new (&m_u.s) JsonString();
}

JsonTable& JsonValue::SetTable(JsonTable&& t) {
    // Taken out before Destroy, because t may be a table nested inside this value. SetList does
    // the same for lists.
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

// Kinds must match before contents are looked at. A NaN is unequal to itself, so a tree holding
// one does not equal its own copy.
bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.m_type != b.m_type) return false;
    switch (a.m_type) {
        case JsonType::Null: return true;
        case JsonType::Bool: return a.m_u.b == b.m_u.b;
        case JsonType::Int32: return a.m_u.i32 == b.m_u.i32;
        case JsonType::Int64: return a.m_u.i64 == b.m_u.i64;
        case JsonType::Float: return a.m_u.f == b.m_u.f;
        case JsonType::Double: return a.m_u.d == b.m_u.d;
        case JsonType::String: return a.m_u.s.view() == b.m_u.s.view();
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

// Makes the As/Get pair for one number type. Both convert through NumberAs; they differ in what
// happens when the value is no number: As logs and answers zero, Get silently answers def.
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

const JsonString& JsonValue::AsString() const {
    if (IsString()) return m_u.s;
    WrongKind("a string");
    // Static, so the reference stays good after the call; the table and list versions do the same.
    static const JsonString s_empty;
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

// Chosen whenever the value is not const, even if the caller only means to read: a value of
// another kind then loses its contents. TryString reads without that effect.
JsonString& JsonValue::AsString() {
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

// Numbers do not count as bools: a stored 1 gives the default.
bool JsonValue::GetBool(bool def) const { return IsBool() ? m_u.b : def; }

std::string JsonValue::GetString(std::string_view def) const { return IsString() ? m_u.s.str() : std::string(def); }

const JsonValue* JsonValue::Find(std::string_view key) const {
    const JsonTable* t = TryTable();
    return t ? t->Find(key) : nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
    JsonTable* t = TryTable();
    return t ? t->Find(key) : nullptr;
}

// Never adds a member, unlike JsonTable's operator[], which appends a null for a missing name.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* v = Find(key);
    return v ? *v : SharedNull();
}

const JsonValue& JsonValue::operator[](std::size_t i) const {
    const JsonList* l = TryList();
    return l && i < l->size() ? (*l)[i] : SharedNull();
}

// Text counts as 0 here too, not as its length.
std::size_t JsonValue::size() const noexcept {
    if (const JsonTable* t = TryTable()) return t->size();
    if (const JsonList* l = TryList()) return l->size();
    return 0;
}

bool JsonEquivalent(const JsonValue& a, const JsonValue& b) {
    // Tested before the kinds are compared, since numbers of different kinds may still be
    // equivalent.
    if (a.IsNumber() && b.IsNumber()) {
        const bool aInt = a.IsInteger(), bInt = b.IsInteger();
        // Integers compare as int64, so 9007199254740993 and 9007199254740992 differ. Against the
        // double 9007199254740992 both compare equal, as the first rounds to it.
        if (aInt && bInt) return a.AsInt64() == b.AsInt64();
        // A float or double against anything: compare exactly in double (every int32, float and double is
        // exact there; an int64 beyond 2^53 against a floating value is compared after rounding).
        return a.AsDouble() == b.AsDouble();
    }
    if (a.Type() != b.Type()) return false;
    if (const JsonTable* ta = a.TryTable()) {
        // Safe to dereference, since the kinds were found equal above. Members are matched by
        // name, so their order does not matter, and nested values recurse under the same loose
        // number rule.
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
    // Only null, bool and string get this far, and for those strict equality is the same thing.
    return a == b;
}

}  // namespace ZDCore::Utils
