// The JSON codec. Sections:
//   1. UTF-8 helpers (validation with U+FFFD replacement, code point output)
//   2. Decoder (token rules, lenient commas, number typing, escapes)
//   3. Encoder (", " separators, \u escapes, 15-significant-digit numbers)
#include "core/JsonSerializer.h"

#include <charconv>
#include <cmath>
#include <cstring>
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

// Eight bytes at a time: true when any byte is '"', '\\' or >= 0x80 (the bytes a string scan stops at).
inline bool HasStringStop(uint64_t x) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    const uint64_t q = x ^ (ONES * '"'), b = x ^ (ONES * '\\');
    return (((q - ONES) & ~q) | ((b - ONES) & ~b) | x) & HIGHS;
}

// ================================================================ 2. Decoder

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsNumberChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }
inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Decoder {
public:
    Decoder(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool DecodeRoot(JsonValue& out) { return ParseValue(out); }

private:
    void SkipSpace() {
        while (m_p < m_end && IsSpace(*m_p)) ++m_p;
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
            case '"': {
                ++m_p;
                std::string& s = out.Variant().emplace<std::string>();
                return ParseStringBody(s);
            }
            case 'f':
                if (!Matches("false", 5)) return false;
                m_p += 5;
                out.Variant().emplace<bool>(false);
                return true;
            case 't':
                if (!Matches("true", 4)) return false;
                m_p += 4;
                out.Variant().emplace<bool>(true);
                return true;
            case 'n':
                if (!Matches("null", 4)) return false;
                m_p += 4;
                out = JsonValue();
                return true;
            default:
                if (*m_p == '-' || IsDigit(*m_p)) return ParseNumber(out);
                return false;
        }
    }

    bool ParseObject(JsonValue& out) {
        ++m_p;  // '{'
        if (++m_depth > JsonSerializer::MAX_DEPTH) return false;
        const std::size_t start = m_members.size();
        for (;;) {
            SkipSpace();
            if (m_p >= m_end) return false;
            const char c = *m_p;
            if (c == ',') {
                ++m_p;
                continue;
            }
            if (c == '}') {
                ++m_p;
                break;
            }
            if (!AtToken()) return false;
            // The member name: its first character stands for the opening quotation mark, whatever it is.
            ++m_p;
            const std::size_t slot = m_members.size();
            m_members.emplace_back();
            if (!ParseStringBody(m_members[slot].first)) return false;
            SkipSpace();
            if (m_p >= m_end || *m_p != ':') return false;
            ++m_p;
            JsonValue value;
            if (!ParseValue(value)) return false;
            m_members[slot].second = std::move(value);
        }
        std::vector<JsonTable::Member> members(std::make_move_iterator(m_members.begin() + start),
                                               std::make_move_iterator(m_members.end()));
        m_members.resize(start);
        out.Variant().emplace<JsonTable>(std::move(members));
        --m_depth;
        return true;
    }

    bool ParseArray(JsonValue& out) {
        ++m_p;  // '['
        if (++m_depth > JsonSerializer::MAX_DEPTH) return false;
        const std::size_t start = m_values.size();
        for (;;) {
            SkipSpace();
            if (m_p >= m_end) return false;
            const char c = *m_p;
            if (c == ',') {
                ++m_p;
                continue;
            }
            if (c == ']') {
                ++m_p;
                break;
            }
            JsonValue value;
            if (!ParseValue(value)) return false;
            m_values.push_back(std::move(value));
        }
        JsonList list(std::make_move_iterator(m_values.begin() + start), std::make_move_iterator(m_values.end()));
        m_values.resize(start);
        out.Variant().emplace<JsonList>(std::move(list));
        --m_depth;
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
            while (m_end - m_p >= 8) {
                uint64_t x;
                std::memcpy(&x, m_p, 8);
                if (HasStringStop(x)) break;
                m_p += 8;
            }
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) < 0x80) ++m_p;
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
            out.Variant().emplace<int32_t>(static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                                                         : static_cast<int64_t>(magnitude)));
            return true;
        }
        // 64-bit range: magnitude up to 2^63 when negative, 2^63 - 1 otherwise.
        if (magnitude > (negative ? 9223372036854775808ull : 9223372036854775807ull)) return false;
        const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        if (length <= 11 && magnitude < 2147483648ull) {
            out.Variant().emplace<int32_t>(static_cast<int32_t>(value));
        } else {
            out.Variant().emplace<int64_t>(value);
        }
        return true;
    }

    static bool ParseFloat(const char* begin, const char* end, JsonValue& out) {
        float f = 0.f;
        auto [ptr, ec] = std::from_chars(begin, end, f, std::chars_format::general);
        if (ptr != end) return false;
        if (ec == std::errc::result_out_of_range) {
            // Too small for a float rounds toward zero as a float parse would; too large fails (a float
            // infinity could never be written back).
            double d = 0.0;
            auto [dptr, dec] = std::from_chars(begin, end, d, std::chars_format::general);
            if (dptr != end || (dec != std::errc() && dec != std::errc::result_out_of_range)) return false;
            if (!(std::fabs(d) < 1.0)) return false;
            f = static_cast<float>(d);
        } else if (ec != std::errc()) {
            return false;
        }
        out.Variant().emplace<float>(f);
        return true;
    }

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    // Elements and members of the containers being read, shared by all nesting levels, so each finished
    // container is allocated once at its exact size.
    std::vector<JsonValue> m_values;
    std::vector<JsonTable::Member> m_members;
};

// ================================================================ 3. Encoder

constexpr char HEX_DIGITS[] = "0123456789abcdef";

class Encoder {
public:
    explicit Encoder(std::string& out) : m_out(out) {}

    bool Write(const JsonValue& v) {
        const auto& s = v.Variant();
        switch (static_cast<JsonType>(s.index())) {
            case JsonType::Null: m_out.append("null", 4); return true;
            case JsonType::Bool:
                if (std::get<1>(s)) m_out.append("true", 4);
                else m_out.append("false", 5);
                return true;
            case JsonType::Int32: WriteInteger(std::get<2>(s)); return true;
            case JsonType::Int64: WriteInteger(std::get<3>(s)); return true;
            case JsonType::Float: return WriteDouble(static_cast<double>(std::get<4>(s)));
            case JsonType::Double: return WriteDouble(std::get<5>(s));
            case JsonType::String: WriteString(std::get<6>(s)); return true;
            case JsonType::Table: {
                m_out.push_back('{');
                bool first = true;
                for (const auto& [key, value] : std::get<7>(s)) {
                    if (!first) m_out.append(", ", 2);
                    first = false;
                    WriteString(key);
                    m_out.push_back(':');
                    if (!Write(value)) return false;
                }
                m_out.push_back('}');
                return true;
            }
            case JsonType::List: {
                m_out.push_back('[');
                bool first = true;
                for (const auto& value : std::get<8>(s)) {
                    if (!first) m_out.append(", ", 2);
                    first = false;
                    if (!Write(value)) return false;
                }
                m_out.push_back(']');
                return true;
            }
        }
        return false;
    }

private:
    template <class I>
    void WriteInteger(I i) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, i);
        m_out.append(buf, static_cast<std::size_t>(r.ptr - buf));
    }

    // The general format with 15 significant digits: whole values below 1e15 as integers, exponent form
    // ("E", sign, at least two digits) when the decimal exponent is >= 15 or < -4, trailing zeros dropped.
    bool WriteDouble(double d) {
        if (!std::isfinite(d)) return false;
        if (d == std::trunc(d) && std::fabs(d) < 1e15) {
            if (d == 0.0 && std::signbit(d)) {
                m_out.append("-0", 2);
            } else {
                WriteInteger(static_cast<int64_t>(d));
            }
            return true;
        }
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
        for (char* c = buf; c < r.ptr; ++c)
            if (*c == 'e') *c = 'E';
        m_out.append(buf, static_cast<std::size_t>(r.ptr - buf));
        return true;
    }

    void WriteEscapedUnit(uint32_t unit) {
        char buf[6] = {'\\', 'u', HEX_DIGITS[(unit >> 12) & 0xF], HEX_DIGITS[(unit >> 8) & 0xF],
                       HEX_DIGITS[(unit >> 4) & 0xF], HEX_DIGITS[unit & 0xF]};
        m_out.append(buf, 6);
    }

    void WriteString(const std::string& s) {
        m_out.push_back('"');
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const auto* end = p + s.size();
        while (p < end) {
            const auto* run = p;
            while (p < end && *p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\') ++p;
            if (p > run) m_out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            if (p >= end) break;
            const unsigned char c = *p;
            switch (c) {
                case '"': m_out.append("\\\"", 2); ++p; continue;
                case '\\': m_out.append("\\\\", 2); ++p; continue;
                case '\b': m_out.append("\\b", 2); ++p; continue;
                case '\t': m_out.append("\\t", 2); ++p; continue;
                case '\n': m_out.append("\\n", 2); ++p; continue;
                case '\f': m_out.append("\\f", 2); ++p; continue;
                case '\r': m_out.append("\\r", 2); ++p; continue;
                default: break;
            }
            if (c < 0x80) {
                WriteEscapedUnit(c);
                ++p;
                continue;
            }
            uint32_t cp;
            const int n = ReadUtf8(p, end, cp);
            if (n < 0) {
                WriteEscapedUnit(0xFFFD);
                p += -n;
                continue;
            }
            p += n;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                WriteEscapedUnit(0xD800 + (cp >> 10));
                WriteEscapedUnit(0xDC00 + (cp & 0x3FF));
            } else {
                WriteEscapedUnit(cp);
            }
        }
        m_out.push_back('"');
    }

    std::string& m_out;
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
        Decoder decoder(json.data(), json.data() + json.size());
        if (decoder.DecodeRoot(result)) return result;
    } catch (const std::bad_alloc&) {
        Debugger::Error("JsonDecode: out of memory");
    }
    success = false;
    return JsonValue();
}

std::optional<std::string> JsonSerializer::JsonEncode(const JsonValue& json) {
    try {
        std::string out;
        out.reserve(256);
        Encoder encoder(out);
        if (encoder.Write(json)) return out;
    } catch (const std::bad_alloc&) {
        Debugger::Error("JsonEncode: out of memory");
    }
    return std::nullopt;
}

}  // namespace ZDCore::Utils
