// The JSON codec. Sections:
//   1. UTF-8 helpers (validation with U+FFFD replacement, code point output)
//   2. Decoder (token rules, lenient commas, number typing, escapes)
//   3. Encoder (", " separators, \u escapes, 15-significant-digit numbers)
#include "core/JsonSerializer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/Debugger.h"

namespace ZDCore::Utils {
namespace {

// ================================================================ 1. UTF-8 helpers

constexpr char REPLACEMENT_UTF8[] = "\xEF\xBF\xBD";  // U+FFFD

// Reads one UTF-8 sequence at p (p < end, *p >= 0x80). On success sets cp and returns its length; on an
// invalid sequence returns the negated length of its maximal valid prefix (at least 1), which the caller
// replaces by one U+FFFD: the usual "maximal subpart" rule, so a stray byte costs one replacement.
inline int ReadUtf8(const unsigned char* p, const unsigned char* end, uint32_t& cp) {
    const unsigned char b0 = p[0];
    int len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no UTF-16 surrogates in UTF-8
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < len; ++i) {
        if (p + i >= end) return -i;
        const unsigned char b = p[i];
        if (b < lo || b > hi) return -i;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

inline void AppendUtf8(std::string& out, uint32_t cp) {
    char buf[4];
    int n;
    if (cp < 0x80) {
        buf[0] = static_cast<char>(cp);
        n = 1;
    } else if (cp < 0x800) {
        buf[0] = static_cast<char>(0xC0 | (cp >> 6));
        buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        buf[0] = static_cast<char>(0xE0 | (cp >> 12));
        buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        buf[0] = static_cast<char>(0xF0 | (cp >> 18));
        buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(buf, static_cast<std::size_t>(n));
}

// Eight bytes at a time: the high bit set in each byte that is '"', '\\' or >= 0x80 (the bytes a string scan
// stops at). The lowest flagged byte is exact; flags above it may be false.
inline uint64_t StringStopMask(uint64_t x) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    const uint64_t q = x ^ (ONES * '"'), b = x ^ (ONES * '\\');
    return (((q - ONES) & ~q) | ((b - ONES) & ~b) | x) & HIGHS;
}

// ================================================================ 2. Decoder

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The high bit of every byte of x that is not JSON whitespace; exact for each byte (no carries between bytes).
inline uint64_t NonSpaceMask(uint64_t x) {
    constexpr uint64_t ONES = 0x0101010101010101ull, LOWS = 0x7F7F7F7F7F7F7F7Full, HIGHS = ~LOWS;
    auto zeroBytes = [&](uint64_t y) { return ~((((y & LOWS) + LOWS) | y)) & HIGHS; };
    const uint64_t space = zeroBytes(x ^ (ONES * ' ')) | zeroBytes(x ^ (ONES * '\t')) |
                           zeroBytes(x ^ (ONES * '\n')) | zeroBytes(x ^ (ONES * '\r'));
    return ~space & HIGHS;
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr auto NUMBER_CHARS = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("0123456789+-.eE")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();
inline bool IsNumberChar(char c) { return NUMBER_CHARS[static_cast<unsigned char>(c)]; }
inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace detail {

// A growable array of T whose elements are moved as bytes (JSON values, strings and members hold no pointer
// into themselves): the decoder's stacks of the elements and members of the containers being read, shared
// by all nesting levels. Kept per thread between calls (memory only, never content).
template <class T>
struct RawStack {
    T* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    RawStack() = default;
    RawStack(const RawStack&) = delete;
    RawStack& operator=(const RawStack&) = delete;
    ~RawStack() { std::free(data); }  // the decoder destroys what it left on the stack

    // Room for one more element at the top (uninitialised); answers its position.
    std::size_t Push() {
        if (size == capacity) [[unlikely]]
            Grow();
        return size++;
    }
    [[gnu::noinline]] void Grow() {
        const std::size_t grown = std::max<std::size_t>(64, capacity * 2);
        void* p = std::realloc(static_cast<void*>(data), grown * sizeof(T));
        if (!p) throw std::bad_alloc();
        data = static_cast<T*>(p);
        capacity = grown;
    }
    void Release() {
        std::free(data);
        data = nullptr;
        size = capacity = 0;
    }
};

struct DecodeStacks {
    /// Stacks kept between calls up to this many entries; bigger ones are released after their call.
    static constexpr std::size_t KEEP = 1u << 16;

    RawStack<JsonValue> values;
    RawStack<JsonTable::Member> members;
    std::string text;  // a string with escapes (or bytes to replace) being put together

    static DecodeStacks& ForThisThread() {
        thread_local DecodeStacks s_stacks;
        return s_stacks;
    }
};

// The memory of one decoded tree: blocks handed out by bumping a pointer, chained behind the first, which
// the tree's root takes at the end (freed by the decoder instead when the decode fails or the root is not a
// container).
class Arena {
public:
    explicit Arena(std::size_t textSize)
        : m_blockSize(std::clamp<std::size_t>(textSize * 2, 1024, MAX_BLOCK)) {}
    ~Arena() { FreeArenaBlocks(m_first); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    /// n bytes, 8-aligned.
    void* Allocate(std::size_t n) {
        n = (n + 7) & ~std::size_t{7};
        if (static_cast<std::size_t>(m_end - m_p) < n) [[unlikely]]
            return AllocateSlow(n);
        void* r = m_p;
        m_p += n;
        return r;
    }
    /// The arena (its first block) so far; nullptr while nothing was allocated.
    JsonArenaBlock* First() const { return m_first; }
    /// The arena, for the root to hold (one holder).
    JsonArenaBlock* Take() { return std::exchange(m_first, nullptr); }

private:
    static constexpr std::size_t HEADER = 16;  // the block's header, padded to keep what follows 16-aligned
    static constexpr std::size_t MAX_BLOCK = 4u << 20;
    static_assert(sizeof(JsonArenaBlock) <= HEADER);

    // A new block behind the first (the first one becomes the arena's and counts one holder).
    char* NewBlock(std::size_t bytes) {
        auto* block = static_cast<JsonArenaBlock*>(JsonAllocate(bytes));
        if (!m_first) {
            block->next = nullptr;
            new (&block->holders) std::atomic<uint32_t>(1);
            m_first = block;
        } else {
            block->next = m_first->next;
            m_first->next = block;
        }
        return reinterpret_cast<char*>(block) + HEADER;
    }

    [[gnu::noinline]] void* AllocateSlow(std::size_t n) {
        // Large (a long list's or object's elements): a block of its own; the current one stays in use.
        if (n > m_blockSize / 4 && m_first) return NewBlock(HEADER + n);
        m_p = NewBlock(std::max(m_blockSize, HEADER + n));
        m_end = m_p - HEADER + std::max(m_blockSize, HEADER + n);
        m_blockSize = std::min(m_blockSize * 2, MAX_BLOCK);
        void* r = m_p;
        m_p += n;
        return r;
    }

    JsonArenaBlock* m_first = nullptr;
    char* m_p = nullptr;
    char* m_end = nullptr;
    std::size_t m_blockSize;
};

class JsonDecoder {
public:
    JsonDecoder(const char* begin, const char* end)
        : m_p(begin), m_end(end), m_stacks(DecodeStacks::ForThisThread()),
          m_arena(static_cast<std::size_t>(end - begin)) {}
    ~JsonDecoder() {
        // Whatever a failed decode left behind goes; the memory stays for the next call unless it is large.
        auto& values = m_stacks.values;
        for (std::size_t i = 0; i < values.size; ++i) values.data[i].~JsonValue();
        values.size = 0;
        auto& members = m_stacks.members;
        for (std::size_t i = 0; i < members.size; ++i) {
            members.data[i].first.~JsonString();
            members.data[i].second.~JsonValue();
        }
        members.size = 0;
        if (values.capacity > DecodeStacks::KEEP) values.Release();
        if (members.capacity > DecodeStacks::KEEP) members.Release();
        if (m_stacks.text.capacity() > DecodeStacks::KEEP) std::string().swap(m_stacks.text);
    }
    JsonDecoder(const JsonDecoder&) = delete;
    JsonDecoder& operator=(const JsonDecoder&) = delete;

    bool DecodeRoot(JsonValue& out) {
        JsonValue root;
        if (!ParseValue(root)) return false;
        // The root owns the tree's memory; a root text borrowed from it becomes text of its own.
        switch (root.m_type) {
            case JsonType::Table:
                root.m_u.t.m_buf.borrowed = 0;
                root.m_u.t.m_buf.arena = m_arena.Take();
                break;
            case JsonType::List:
                root.m_u.l.m_buf.borrowed = 0;
                root.m_u.l.m_buf.arena = m_arena.Take();
                break;
            case JsonType::String:
                if (root.m_u.s.Tag() == JsonString::ARENA) root.m_u.s = JsonString(root.m_u.s.view());
                break;
            default: break;
        }
        out = std::move(root);
        return true;
    }

private:
private:
    // Spaces, tabs, line feeds and carriage returns. Usually there are none; pretty-printed text has line
    // breaks and indentation, skipped eight bytes at a time.
    void SkipSpace() {
        const char* p = m_p;
        const char* const end = m_end;
        if (p >= end || static_cast<unsigned char>(*p) > ' ') return;
        while (end - p >= 8) {
            uint64_t x;
            std::memcpy(&x, p, 8);
            if (const uint64_t other = NonSpaceMask(x)) {
                m_p = p + (__builtin_ctzll(other) >> 3);
                return;
            }
            p += 8;
        }
        while (p < end && IsSpace(*p)) ++p;
        m_p = p;
    }

    bool Matches(const char* word, std::size_t n) const {
        return static_cast<std::size_t>(m_end - m_p) >= n && std::memcmp(m_p, word, n) == 0;
    }

    // True when the text at m_p starts a token of any kind (punctuation, string, number or a literal word).
    bool AtToken() const {
        switch (*m_p) {
            case '{': case '}': case '[': case ']': case ':': case ',': case '"': case '-':
                return true;
            case 'f': return Matches("false", 5);
            case 't': return Matches("true", 4);
            case 'n': return Matches("null", 4);
            default: return IsDigit(*m_p);
        }
    }

    bool ParseValue(JsonValue& out) {
        SkipSpace();
        if (m_p >= m_end) return false;
        switch (*m_p) {
            case '{': return ParseObject(out);
            case '[': return ParseArray(out);
            default: return ParseScalar(out);
        }
    }

    // A value that is not an object or array, at m_p (after spaces), into the null value `out`. Pushes
    // nothing on the stacks, so `out` may live in them.
    bool ParseScalar(JsonValue& out) {
        switch (*m_p) {
            case '"': {
                ++m_p;
                return ParseString(out.SetString());
            }
            case 'f':
                if (!Matches("false", 5)) return false;
                m_p += 5;
                out.SetBool(false);
                return true;
            case 't':
                if (!Matches("true", 4)) return false;
                m_p += 4;
                out.SetBool(true);
                return true;
            case 'n':
                if (!Matches("null", 4)) return false;
                m_p += 4;
                out.SetNull();
                return true;
            default:
                if (*m_p == '-' || IsDigit(*m_p)) return ParseNumber(out);
                return false;
        }
    }

    enum class Step { Element, Closed, Failed };

    // Inside an object or array: skips spaces and commas (repeated, leading and trailing commas are fine);
    // Element with m_p at the next element, Closed after the closing bracket, Failed at the end of the text.
    Step NextElement(char close) {
        for (;;) {
            SkipSpace();
            if (m_p >= m_end) return Step::Failed;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == close) {
                ++m_p;
                return Step::Closed;
            }
            return Step::Element;
        }
    }

    // The value at m_p into the null value at slot() (a stack element, found afresh after parsing): a
    // nested container grows the stacks, so it is read into a value of its own and then moved into the slot
    // as bytes; a scalar is read in place.
    template <class Slot>
    bool ParseElement(Slot slot) {
        if (*m_p == '{' || *m_p == '[') {
            JsonValue nested;
            if (!(*m_p == '{' ? ParseObject(nested) : ParseArray(nested))) return false;
            std::memcpy(static_cast<void*>(&slot()), static_cast<const void*>(&nested), sizeof(JsonValue));
            nested.m_type = JsonType::Null;  // moved as bytes: nothing left to destroy
            return true;
        }
        return ParseScalar(slot());
    }

    // A cheap signature of a member name (length, first and last byte) as one bit of 64: two names that share
    // no bit cannot be equal, so a small object without duplicates is checked without comparing names.
    static uint64_t NameBit(std::string_view name) {
        if (name.empty()) return 1;
        const uint32_t sig = (static_cast<uint32_t>(name.size()) << 16) ^
                             (static_cast<uint32_t>(static_cast<unsigned char>(name.front())) << 8) ^
                             static_cast<unsigned char>(name.back());
        return 1ull << ((sig * 2654435761u) >> 26);
    }

    // The elements of a stack from `start` on become the (empty) buffer's, placed in the tree's memory; the
    // stack drops them.
    template <class T>
    void AdoptFromStack(JsonBuffer<T>& buffer, RawStack<T>& stack, std::size_t start) {
        const std::size_t n = stack.size - start;
        if (n > 0) {
            buffer.data = static_cast<T*>(m_arena.Allocate(n * sizeof(T)));
            std::memcpy(static_cast<void*>(buffer.data), static_cast<const void*>(stack.data + start), n * sizeof(T));
            stack.size = start;
        }
        buffer.size = buffer.capacity = static_cast<uint32_t>(n);
        buffer.arenaBuffer = 1;
        buffer.borrowed = 1;
        buffer.arena = m_arena.First();  // null only for an empty container built before anything else
    }

    bool ParseObject(JsonValue& out) {
        ++m_p;  // '{'
        if (++m_depth > JsonSerializer::MAX_DEPTH) return false;
        auto& members = m_stacks.members;
        const std::size_t start = members.size;
        uint64_t namesSeen = 0;
        bool duplicates = false;
        for (Step step; (step = NextElement('}')) != Step::Closed;) {
            if (step == Step::Failed || !AtToken()) return false;
            const std::size_t index = members.Push();
            JsonTable::Member* m = members.data + index;
            new (&m->first) JsonString();
            new (&m->second) JsonValue();
            // The member name: its first character stands for the opening quotation mark, whatever it is.
            ++m_p;
            if (!ParseString(m->first)) return false;
            // Small objects rule out repeated names here; a large one's index finds them when it is built.
            if (index - start < JsonTable::INDEX_THRESHOLD) {
                const uint64_t bit = NameBit(m->first.view());
                if (namesSeen & bit) [[unlikely]]
                    duplicates |= RepeatsEarlierName(members.data + start, index - start, m->first.view());
                namesSeen |= bit;
            }
            SkipSpace();
            if (m_p >= m_end || *m_p != ':') return false;
            ++m_p;
            SkipSpace();
            if (m_p >= m_end) return false;
            if (!ParseElement([&]() -> JsonValue& { return members.data[index].second; })) return false;
        }
        const std::size_t n = members.size - start;
        JsonTable& table = *new (&out.m_u.t) JsonTable();
        out.m_type = JsonType::Table;
        AdoptFromStack(table.m_buf, members, start);
        if (n > JsonTable::INDEX_THRESHOLD ? table.RebuildIndex() : duplicates) [[unlikely]]
            table.ResolveDuplicates();  // the first position of a repeated name, with the last value
        --m_depth;
        return true;
    }

    static bool RepeatsEarlierName(const JsonTable::Member* earlier, std::size_t n, std::string_view name) {
        for (std::size_t i = 0; i < n; ++i)
            if (earlier[i].first.view() == name) return true;
        return false;
    }

    bool ParseArray(JsonValue& out) {
        ++m_p;  // '['
        if (++m_depth > JsonSerializer::MAX_DEPTH) return false;
        auto& values = m_stacks.values;
        const std::size_t start = values.size;
        for (Step step; (step = NextElement(']')) != Step::Closed;) {
            if (step == Step::Failed) return false;
            const std::size_t index = values.Push();
            new (values.data + index) JsonValue();
            if (!ParseElement([&]() -> JsonValue& { return values.data[index]; })) return false;
        }
        AdoptFromStack((*new (&out.m_u.l) JsonList()).m_buf, values, start);
        out.m_type = JsonType::List;
        --m_depth;
        return true;
    }

    // The text of n bytes at s as `out`: inline when short, else copied into the tree's memory. `readable`
    // bytes (>= n) may be read at s.
    void PlaceString(JsonString& out, const char* s, std::size_t n, std::size_t readable) {
        if (n <= JsonString::INLINE_CAPACITY) {
            // A fixed-size copy of the whole inline room when the text has that much left to read (the bytes
            // past the string's end are overwritten by the terminator or never read).
            if (readable >= JsonString::INLINE_CAPACITY)
                std::memcpy(out.m_u.near.bytes, s, JsonString::INLINE_CAPACITY);
            else if (n)
                std::memcpy(out.m_u.near.bytes, s, n);
            out.SetInlineLength(n);
            return;
        }
        auto* p = static_cast<char*>(m_arena.Allocate(n + 1));
        std::memcpy(p, s, n);
        p[n] = '\0';
        out.InitBorrowed(p, n);
    }

    // The first byte at or after p that is '"', '\\' or >= 0x80 (or end), eight bytes at a time.
    static const char* SkipPlainText(const char* p, const char* end) {
        while (end - p >= 8) {
            uint64_t x;
            std::memcpy(&x, p, 8);
            if (const uint64_t mask = StringStopMask(x)) return p + (__builtin_ctzll(mask) >> 3);
            p += 8;
        }
        while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) < 0x80) ++p;
        return p;
    }

    // After the opening quotation mark: the string up to the closing one into `out` (empty, inline). Plain
    // text, valid UTF-8 included, is copied as it is in one go; text with escapes or bytes that are not
    // UTF-8 is put together in the scratch string first.
    bool ParseString(JsonString& out) {
        const char* const begin = m_p;
        const char* p = m_p;
        const char* const end = m_end;
        for (;;) {
            p = SkipPlainText(p, end);
            if (p >= end) return false;
            if (*p == '"') {
                PlaceString(out, begin, static_cast<std::size_t>(p - begin), static_cast<std::size_t>(end - begin));
                m_p = p + 1;
                return true;
            }
            if (*p == '\\') break;
            uint32_t cp;
            const int n = ReadUtf8(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end), cp);
            if (n < 0) break;
            p += n;
        }
        std::string& text = m_stacks.text;
        text.assign(begin, static_cast<std::size_t>(p - begin));
        m_p = p;
        if (!ParseStringBody(text)) return false;
        PlaceString(out, text.data(), text.size(), text.size());
        return true;
    }

    // Reads four hex digits at m_p into unit; false when fewer are left or one is not hexadecimal.
    bool ReadHex4(uint32_t& unit) {
        if (m_end - m_p < 4) return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = HexValue(m_p[i]);
            if (h < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(h);
        }
        m_p += 4;
        unit = v;
        return true;
    }

    // After the opening quotation mark: collects up to the closing one. Text is kept as UTF-8; invalid UTF-8
    // bytes become U+FFFD so that every decoded string is valid UTF-8.
    bool ParseStringBody(std::string& out) {
        for (;;) {
            const char* run = m_p;
            m_p = SkipPlainText(m_p, m_end);
            if (m_p > run) out.append(run, static_cast<std::size_t>(m_p - run));
            if (m_p >= m_end) return false;
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c == '\\') {
                ++m_p;
                if (m_p >= m_end) return false;
                const char e = *m_p++;
                switch (e) {
                    case '"': case '\\': case '/': out.push_back(e); break;
                    case 'b': out.push_back('\b'); break;
                    case 'f': out.push_back('\f'); break;
                    case 'n': out.push_back('\n'); break;
                    case 'r': out.push_back('\r'); break;
                    case 't': out.push_back('\t'); break;
                    case 'u': {
                        uint32_t unit;
                        if (!ReadHex4(unit)) return false;
                        if (unit >= 0xD800 && unit <= 0xDBFF) {
                            uint32_t low;
                            if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u') return false;
                            m_p += 2;
                            if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                            return false;  // a low surrogate with no high one before it
                        }
                        AppendUtf8(out, unit);
                        break;
                    }
                    default:
                        // An unknown escape drops the backslash and the whole character after it.
                        if (static_cast<unsigned char>(e) >= 0x80) {
                            uint32_t cp;
                            const int n = ReadUtf8(reinterpret_cast<const unsigned char*>(m_p - 1),
                                                   reinterpret_cast<const unsigned char*>(m_end), cp);
                            m_p += (n > 0 ? n : -n) - 1;
                        }
                        break;
                }
                continue;
            }
            // A byte >= 0x80.
            uint32_t cp;
            const int n = ReadUtf8(reinterpret_cast<const unsigned char*>(m_p),
                                   reinterpret_cast<const unsigned char*>(m_end), cp);
            if (n > 0) {
                out.append(m_p, static_cast<std::size_t>(n));
                m_p += n;
            } else {
                out.append(REPLACEMENT_UTF8, 3);
                m_p += -n;
            }
        }
    }

    bool ParseNumber(JsonValue& out) {
        const char* start = m_p;
        // The common case in one pass: an optional '-' and up to 18 digits that end the run (no overflow is
        // possible, so the typing by length below needs no range check beyond 2^31).
        {
            const char* p = start + (*start == '-');
            const char* digits = p;
            const char* limit = m_end - p > 18 ? p + 18 : m_end;
            uint64_t magnitude = 0;
            while (p < limit && IsDigit(*p)) magnitude = magnitude * 10 + static_cast<uint64_t>(*p++ - '0');
            if (p > digits && (p >= m_end || !IsNumberChar(*p))) {
                const std::size_t length = static_cast<std::size_t>(p - start);
                const int64_t value = *start == '-' ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
                m_p = p;
                if (length <= 9 || (length <= 11 && magnitude < 2147483648ull)) {
                    out.SetInt32(static_cast<int32_t>(value));
                } else {
                    out.SetInt64(value);
                }
                return true;
            }
        }
        bool hasDot = false;
        while (m_p < m_end && IsNumberChar(*m_p)) {
            hasDot |= *m_p == '.';
            ++m_p;
        }
        const std::size_t length = static_cast<std::size_t>(m_p - start);
        if (hasDot) return ParseFloat(start, m_p, out);

        // Integers: an optional '-' and digits only.
        const char* d = start;
        const bool negative = *d == '-';
        if (negative) ++d;
        if (d == m_p) return false;
        uint64_t magnitude = 0;
        for (const char* q = d; q < m_p; ++q) {
            if (!IsDigit(*q)) return false;
            const uint64_t digit = static_cast<uint64_t>(*q - '0');
            if (magnitude > (UINT64_MAX - digit) / 10) return false;
            magnitude = magnitude * 10 + digit;
        }
        if (length <= 9) {
            out.SetInt32(static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                                                         : static_cast<int64_t>(magnitude)));
            return true;
        }
        // 64-bit range: magnitude up to 2^63 when negative, 2^63 - 1 otherwise.
        if (magnitude > (negative ? 9223372036854775808ull : 9223372036854775807ull)) return false;
        const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        if (length <= 11 && magnitude < 2147483648ull) {
            out.SetInt32(static_cast<int32_t>(value));
        } else {
            out.SetInt64(value);
        }
        return true;
    }

    // Exact powers of ten as doubles.
    static constexpr double EXACT_POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // The common short decimals without the general parser: with at most 15 significant digits and a power
    // of ten up to 22, one double multiplication or division is correctly rounded (both operands are exact),
    // and narrowing that double to float is correct unless it sits exactly halfway between two floats, which
    // is left to the general parser. False when the text is not in this easy form.
    static bool FastFloat(const char* p, const char* end, float& f) {
        const bool negative = *p == '-';
        if (negative) ++p;
        uint64_t mantissa = 0;
        int digits = 0, scale = 0;
        bool any = false;
        while (p < end && IsDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            digits += mantissa != 0;
            any = true;
        }
        if (p < end && *p == '.') {
            ++p;
            while (p < end && IsDigit(*p)) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
                digits += mantissa != 0;
                --scale;
                any = true;
            }
        }
        if (!any || digits > 15) return false;
        if (p < end) {
            if (*p != 'e' && *p != 'E') return false;
            ++p;
            bool expNegative = false;
            if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
            if (p >= end) return false;
            int exponent = 0;
            while (p < end && IsDigit(*p)) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*p++ - '0');
            }
            if (p != end) return false;
            scale += expNegative ? -exponent : exponent;
        }
        if (scale < -22 || scale > 22) return false;
        double d = static_cast<double>(mantissa);
        d = scale < 0 ? d / EXACT_POW10[-scale] : d * EXACT_POW10[scale];
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // A float halfway point has a one followed by 28 zero bits below the float's last mantissa bit.
        if ((bits & 0x1FFFFFFFull) == 0x10000000ull) return false;
        const float r = static_cast<float>(d);
        if (!std::isfinite(r)) return false;
        if (r != 0.f && std::fabs(r) < std::numeric_limits<float>::min()) return false;  // subnormal: let the general parser round
        f = negative ? -r : r;
        return true;
    }

    // The power of ten of the first significant digit of a well-formed decimal ("12.5e-3" gives -2), clamped
    // far beyond any float's range; only its sign matters to the caller, which asks about a nonzero value.
    static long DecimalExponent(const char* p, const char* end) {
        constexpr long CLAMP = 100000;
        if (p < end && (*p == '-' || *p == '+')) ++p;
        long integerDigits = 0, leadingFractionZeros = 0;
        bool seenPoint = false, seenSignificant = false;
        for (; p < end && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                seenPoint = true;
                continue;
            }
            if (!seenPoint) {
                if (seenSignificant || *p != '0') {
                    seenSignificant = true;
                    if (integerDigits < CLAMP) ++integerDigits;
                }
            } else if (!seenSignificant) {
                if (*p == '0') {
                    if (leadingFractionZeros < CLAMP) ++leadingFractionZeros;
                } else {
                    seenSignificant = true;
                }
            }
        }
        const long position = integerDigits > 0 ? integerDigits - 1 : -1 - leadingFractionZeros;
        long exponent = 0;
        if (p < end) {
            ++p;  // 'e' or 'E'
            const bool negative = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+')) ++p;
            for (; p < end; ++p)
                if (exponent < CLAMP) exponent = exponent * 10 + (*p - '0');
            if (negative) exponent = -exponent;
        }
        return position + exponent;
    }

    static bool ParseFloat(const char* begin, const char* end, JsonValue& out) {
        float f = 0.f;
        if (FastFloat(begin, end, f)) {
            out.SetFloat(f);
            return true;
        }
        auto [ptr, ec] = std::from_chars(begin, end, f, std::chars_format::general);
        if (ptr != end) return false;
        if (ec == std::errc::result_out_of_range) {
            // Too small for a float rounds toward zero as a float parse would; too large fails (a float
            // infinity could never be written back), however far beyond the range it lies.
            if (DecimalExponent(begin, end) >= 0) return false;
            double d = 0.0;
            auto [dptr, dec] = std::from_chars(begin, end, d, std::chars_format::general);
            if (dptr != end || (dec != std::errc() && dec != std::errc::result_out_of_range)) return false;
            f = static_cast<float>(d);
        } else if (ec != std::errc()) {
            return false;
        }
        out.SetFloat(f);
        return true;
    }


    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    DecodeStacks& m_stacks;
    Arena m_arena;
};

}  // namespace detail

namespace {

// ================================================================ 3. Encoder

constexpr char HEX_DIGITS[] = "0123456789abcdef";
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v ending just before `end`; returns the first digit's position.
inline char* WriteDigitsBackward(char* end, uint64_t v) {
    while (v >= 100) {
        const unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + pair, 2);
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + v * 2, 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

// Writes a signed integer at p; returns the end.
inline char* WriteInt(char* p, int64_t v) {
    uint64_t magnitude = static_cast<uint64_t>(v);
    if (v < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    char buf[20];
    char* first = WriteDigitsBackward(buf + 20, magnitude);
    const std::size_t n = static_cast<std::size_t>(buf + 20 - first);
    std::memcpy(p, first, n);
    return p + n;
}

constexpr uint64_t POW10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                              100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                              10000000000000ull, 100000000000000ull, 1000000000000000ull};

using u128 = unsigned __int128;

// 5^p for 0 <= p <= 32, exact.
inline u128 Pow5(int p) {
    static const auto table = [] {
        std::array<u128, 33> t{};
        t[0] = 1;
        for (int i = 1; i < 33; ++i) t[i] = t[i - 1] * 5;
        return t;
    }();
    return table[static_cast<std::size_t>(p)];
}

// The value rounded (half to even, on the exact binary value) to 15 significant digits: digits in
// [10^14, 10^15) and exp10 such that value ~ digits * 10^(exp10 - 14). False when the value is outside the
// range this exact 128-bit method covers (|v| >= 1e15 or < 1e-18); the caller then takes the slow path.
bool RoundTo15Digits(double v, uint64_t& digits, int& exp10) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((1ull << 52) - 1);
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        m |= 1ull << 52;
        e = biased - 1075;
    }
    if (m == 0) return false;
    const int topBit = 63 - __builtin_clzll(m) + e;  // v in [2^topBit, 2^(topBit+1))
    int E = (topBit * 78913) >> 18;                   // floor(topBit * log10(2)), exact in this range
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = 14 - E;
        if (p < 0 || p > 32) return false;
        const u128 x = static_cast<u128>(m) * Pow5(p);  // v * 10^p = x * 2^(e + p)
        const int s = e + p;
        uint64_t d;
        bool roundUp = false;
        if (s >= 0) {
            if (s >= 64) return false;
            const u128 shifted = x << s;
            if (shifted >> 64) {  // far too big: E was too small
                ++E;
                continue;
            }
            d = static_cast<uint64_t>(shifted);
        } else {
            const int sh = -s;
            if (sh >= 127) return false;
            const u128 q = x >> sh;
            if (q >> 64) {
                ++E;
                continue;
            }
            d = static_cast<uint64_t>(q);
            const u128 rem = x - (q << sh);
            const u128 half = static_cast<u128>(1) << (sh - 1);
            roundUp = rem > half || (rem == half && (d & 1));
        }
        if (d >= POW10[15]) {
            ++E;
            continue;
        }
        if (d < POW10[14]) {
            --E;
            continue;
        }
        d += roundUp;
        if (d == POW10[15]) {
            d = POW10[14];
            ++E;
        }
        digits = d;
        exp10 = E;
        return true;
    }
    return false;
}

// Writes exactly 15 decimal digits of d (< 10^15, leading zeros included) at out, in independent 32-bit
// halves so the divisions do not form one long dependency chain.
inline void Write15Digits(char* out, uint64_t d) {
    const uint32_t hi = static_cast<uint32_t>(d / 100000000);  // 7 digits
    const uint32_t lo = static_cast<uint32_t>(d % 100000000);  // 8 digits
    const uint32_t h1 = hi / 10000, h2 = hi % 10000;            // 3 + 4 digits
    const uint32_t l1 = lo / 10000, l2 = lo % 10000;
    out[0] = static_cast<char>('0' + h1 / 100);
    std::memcpy(out + 1, DIGIT_PAIRS + (h1 % 100) * 2, 2);
    std::memcpy(out + 3, DIGIT_PAIRS + (h2 / 100) * 2, 2);
    std::memcpy(out + 5, DIGIT_PAIRS + (h2 % 100) * 2, 2);
    std::memcpy(out + 7, DIGIT_PAIRS + (l1 / 100) * 2, 2);
    std::memcpy(out + 9, DIGIT_PAIRS + (l1 % 100) * 2, 2);
    std::memcpy(out + 11, DIGIT_PAIRS + (l2 / 100) * 2, 2);
    std::memcpy(out + 13, DIGIT_PAIRS + (l2 % 100) * 2, 2);
}

// The general format with 15 significant digits at p (room for 32): whole values below 1e15 as integers,
// exponent form ("E", sign, at least two digits) when the decimal exponent is >= 15 or < -4, trailing zeros
// dropped. nullptr for NaN and infinities, which JSON cannot hold.
char* WriteDoubleAt(char* p, double d) {
    if (!std::isfinite(d)) return nullptr;
    if (std::fabs(d) < 1e15 && d == static_cast<double>(static_cast<int64_t>(d))) {
        if (d == 0.0 && std::signbit(d)) {
            std::memcpy(p, "-0", 2);
            return p + 2;
        }
        return WriteInt(p, static_cast<int64_t>(d));
    }
    uint64_t digits;
    int exp10;
    if (!RoundTo15Digits(std::fabs(d), digits, exp10)) {
        auto r = std::to_chars(p, p + 32, d, std::chars_format::general, 15);
        for (char* c = p; c < r.ptr; ++c)
            if (*c == 'e') *c = 'E';
        return r.ptr;
    }
    if (d < 0) *p++ = '-';
    char buf[16];
    Write15Digits(buf, digits);
    int count = 15;
    while (buf[count - 1] == '0') --count;  // digits >= 10^14, so buf[0] is never '0'
    if (exp10 < -4 || exp10 >= 15) {
        // d.dddE-XX; E+XX only when rounding carried a value just below 1e15 over it
        *p++ = buf[0];
        if (count > 1) {
            *p++ = '.';
            std::memcpy(p, buf + 1, static_cast<std::size_t>(count - 1));
            p += count - 1;
        }
        const int x = exp10 < 0 ? -exp10 : exp10;
        *p++ = 'E';
        *p++ = exp10 < 0 ? '-' : '+';
        if (x >= 100) *p++ = static_cast<char>('0' + x / 100);
        std::memcpy(p, DIGIT_PAIRS + (x % 100) * 2, 2);
        return p + 2;
    }
    if (exp10 < 0) {
        // 0.000ddd
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > exp10; --i) *p++ = '0';
        std::memcpy(p, buf, static_cast<std::size_t>(count));
        return p + count;
    }
    const int whole = exp10 + 1;
    std::memcpy(p, buf, static_cast<std::size_t>(std::min(count, whole)));
    p += std::min(count, whole);
    for (int i = count; i < whole; ++i) *p++ = '0';  // only for a value that rounded to a whole number
    if (count > whole) {
        *p++ = '.';
        std::memcpy(p, buf + whole, static_cast<std::size_t>(count - whole));
        p += count - whole;
    }
    return p;
}

inline char* WriteEscapedUnit(char* p, uint32_t unit) {
    p[0] = '\\';
    p[1] = 'u';
    p[2] = HEX_DIGITS[(unit >> 12) & 0xF];
    p[3] = HEX_DIGITS[(unit >> 8) & 0xF];
    p[4] = HEX_DIGITS[(unit >> 4) & 0xF];
    p[5] = HEX_DIGITS[unit & 0xF];
    return p + 6;
}

// Eight bytes at a time: a mask with the high bit set in each byte that cannot be copied as it is into a JSON
// string (< 0x20, '"', '\\', >= 0x7F). The lowest flagged byte is always exact (false positives can only sit
// above a true hit), which is all the scan needs.
inline uint64_t EscapeMask(uint64_t x) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    const uint64_t q = x ^ (ONES * '"'), b = x ^ (ONES * '\\'), del = x ^ (ONES * 0x7F);
    return (((x - ONES * 0x20) | (q - ONES) | (b - ONES) | (del - ONES)) & ~x & HIGHS) | (x & HIGHS);
}

// The n < 8 bytes at p as the low bytes of a word, upper bytes zero: overlapping fixed-size loads, no
// variable-length copy (whose byte stores would stall the word load that follows).
inline uint64_t LoadShort(const unsigned char* p, std::size_t n) {
    if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        return uint64_t{lo} | (uint64_t{hi} << ((n - 4) * 8));
    }
    if (n == 0) return 0;
    return uint64_t{p[0]} | (uint64_t{p[n / 2]} << (n / 2 * 8)) | (uint64_t{p[n - 1]} << ((n - 1) * 8));
}

// Room a string may need: every byte a six-character escape, the quotes, and one spare 8-byte store.
inline std::size_t StringRoom(std::string_view s) { return s.size() * 6 + 10; }

// Writes the quoted, escaped text at p, which has StringRoom(s) characters of room; returns the end. Clean
// runs are copied eight bytes at a time; the stores may run ahead of the kept output, inside the room.
char* WriteStringAt(char* p, std::string_view s) {
    *p++ = '"';
    const auto* in = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    while (n > 0) {
        uint64_t x = 0, mask;
        std::size_t step;
        if (n >= 8) {
            std::memcpy(&x, in, 8);
            mask = EscapeMask(x);
            step = 8;
        } else {
            x = LoadShort(in, n);
            mask = EscapeMask(x) & ((1ull << (n * 8)) - 1);
            step = n;
        }
        std::memcpy(p, &x, 8);
        if (!mask) {
            in += step;
            p += step;
            n -= step;
            continue;
        }
        const std::size_t clean = static_cast<std::size_t>(__builtin_ctzll(mask) >> 3);
        in += clean;
        p += clean;
        n -= clean;
        // One character that needs care.
        const unsigned char c = *in;
        const char* named = nullptr;
        switch (c) {
            case '"': named = "\\\""; break;
            case '\\': named = "\\\\"; break;
            case '\b': named = "\\b"; break;
            case '\t': named = "\\t"; break;
            case '\n': named = "\\n"; break;
            case '\f': named = "\\f"; break;
            case '\r': named = "\\r"; break;
            default: break;
        }
        if (named) {
            std::memcpy(p, named, 2);
            p += 2;
            ++in;
            --n;
            continue;
        }
        if (c < 0x80) {
            p = WriteEscapedUnit(p, c);
            ++in;
            --n;
            continue;
        }
        uint32_t cp;
        const int len = ReadUtf8(in, in + n, cp);
        if (len < 0) {
            p = WriteEscapedUnit(p, 0xFFFD);
            in += -len;
            n -= static_cast<std::size_t>(-len);
            continue;
        }
        in += len;
        n -= static_cast<std::size_t>(len);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            p = WriteEscapedUnit(p, 0xD800 + (cp >> 10));
            p = WriteEscapedUnit(p, 0xDC00 + (cp & 0x3FF));
        } else {
            p = WriteEscapedUnit(p, cp);
        }
    }
    *p++ = '"';
    return p;
}

// Output buffer written through a raw pointer: Reserve room, write, Commit the end. It borrows a per-thread
// scratch string (only memory is kept between calls, never content), so a large text is not regrown and
// re-copied on every call; the result is copied out at its exact size.
class Output {
public:
    /// Scratch kept between calls up to this size; a bigger one is released after its call.
    static constexpr std::size_t KEEP_SCRATCH = 4u << 20;

    Output() : m_buf(Scratch()) {
        if (m_buf.size() < 4096) m_buf.resize(4096);
        m_p = m_buf.data();
        m_end = m_p + m_buf.size();
    }
    ~Output() {
        if (m_buf.size() > KEEP_SCRATCH) std::string().swap(m_buf);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    char* Reserve(std::size_t n) {
        if (static_cast<std::size_t>(m_end - m_p) < n) [[unlikely]]
            Grow(n);
        return m_p;
    }
    void Commit(char* p) { m_p = p; }
    std::string Text() const { return std::string(m_buf.data(), static_cast<std::size_t>(m_p - m_buf.data())); }

private:
    static std::string& Scratch() {
        thread_local std::string s_scratch;
        return s_scratch;
    }

    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(m_p - m_buf.data());
        m_buf.resize(std::max(m_buf.size() * 2, used + n));
        m_p = m_buf.data() + used;
        m_end = m_buf.data() + m_buf.size();
    }

    std::string& m_buf;
    char* m_p;
    char* m_end;
};

class Encoder {
public:
    bool Write(const JsonValue& v) {
        switch (v.Type()) {
            case JsonType::Table: return WriteTable(*v.TryTable());
            case JsonType::List: return WriteList(*v.TryList());
            default: {
                char* p = WriteScalarAt(m_out.Reserve(ScalarRoom(v)), v);
                if (!p) return false;
                m_out.Commit(p);
                return true;
            }
        }
    }

    std::string Text() const { return m_out.Text(); }

private:
    static std::size_t ScalarRoom(const JsonValue& v) {
        const JsonString* s = v.TryString();
        return s ? StringRoom(s->view()) : 32;
    }

    // Any value but a table or list at p (room: ScalarRoom); nullptr when it cannot be written.
    static char* WriteScalarAt(char* p, const JsonValue& v) {
        switch (v.Type()) {
            case JsonType::Null: std::memcpy(p, "null", 4); return p + 4;
            case JsonType::Bool:
                if (v.UncheckedBool()) {
                    std::memcpy(p, "true", 4);
                    return p + 4;
                }
                std::memcpy(p, "false", 5);
                return p + 5;
            case JsonType::Int32: return WriteInt(p, v.UncheckedInt32());
            case JsonType::Int64: return WriteInt(p, v.UncheckedInt64());
            case JsonType::Float: return WriteDoubleAt(p, static_cast<double>(v.UncheckedFloat()));
            case JsonType::Double: return WriteDoubleAt(p, v.UncheckedDouble());
            case JsonType::String: return WriteStringAt(p, v.TryString()->view());
            default: return nullptr;
        }
    }

    bool WriteTable(const JsonTable& table) {
        Put('{');
        bool first = true;
        for (const auto& [key, value] : table) {
            if (!WriteElement(first, &key, value)) return false;
            first = false;
        }
        Put('}');
        return true;
    }

    bool WriteList(const JsonList& list) {
        Put('[');
        bool first = true;
        for (const auto& value : list) {
            if (!WriteElement(first, nullptr, value)) return false;
            first = false;
        }
        Put(']');
        return true;
    }

    // One element: ", " unless first, the quoted key and ':' for a member, then the value. Everything but a
    // nested container goes out in one reserved run.
    bool WriteElement(bool first, const JsonString* key, const JsonValue& value) {
        const bool nested = value.IsTable() || value.IsList();
        char* p = m_out.Reserve(2 + (key ? StringRoom(key->view()) + 1 : 0) + (nested ? 0 : ScalarRoom(value)));
        if (!first) {
            std::memcpy(p, ", ", 2);
            p += 2;
        }
        if (key) {
            p = WriteStringAt(p, key->view());
            *p++ = ':';
        }
        if (nested) {
            m_out.Commit(p);
            return Write(value);
        }
        p = WriteScalarAt(p, value);
        if (!p) return false;
        m_out.Commit(p);
        return true;
    }

    void Put(char c) {
        char* p = m_out.Reserve(1);
        *p++ = c;
        m_out.Commit(p);
    }

    Output m_out;
};

}  // namespace

JsonValue JsonSerializer::JsonDecode(std::string_view json) {
    bool success;
    return JsonDecode(json, success);
}

JsonValue JsonSerializer::JsonDecode(std::string_view json, bool& success) {
    success = true;
    if (json.data() == nullptr) return JsonValue();
    try {
        JsonValue result;
        detail::JsonDecoder decoder(json.data(), json.data() + json.size());
        if (decoder.DecodeRoot(result)) return result;
    } catch (const std::bad_alloc&) {
        Debugger::Error("JsonDecode: out of memory");
    }
    success = false;
    return JsonValue();
}

std::optional<std::string> JsonSerializer::JsonEncode(const JsonValue& json) {
    try {
        Encoder encoder;
        if (encoder.Write(json)) return encoder.Text();
    } catch (const std::bad_alloc&) {
        Debugger::Error("JsonEncode: out of memory");
    }
    return std::nullopt;
}

}  // namespace ZDCore::Utils
