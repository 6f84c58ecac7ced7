#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/JsonSerializer.h"

using namespace ZDCore::Utils;

namespace {

struct DecodeCase {
    const char* name;
    std::string text;
    bool success;
    JsonValue expected;  // compared strictly: kind and value
};

JsonValue Failed() { return JsonValue(); }

}  // namespace

// The reader's rules as a table: structure, leniency, number typing by the text, escapes, and failures.
TEST(JsonDecode, Cases) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
    const DecodeCase cases[] = {
        {"empty object", "{}", true, JsonTable{}},
        {"empty array", "[]", true, JsonList{}},
        {"repeated and trailing commas", "[1,,2,]", true, JsonList{1, 2}},
        {"leading commas in object", "{,\"a\":1,,}", true, JsonTable{{"a", 1}}},
        {"text after the value ignored", "1 2", true, 1},
        {"whitespace of four kinds", " \r\n\t[ 1 ,\t2 ]", true, JsonList{1, 2}},
        {"long indentation runs", "[1,\n\t\r                 \n          2\n                ]", true, JsonList{1, 2}},
        {"no other character is whitespace", "[1,                !2]", false, Failed()},
        {"vertical tab is not whitespace", "[1,          \v2]", false, Failed()},
        {"literals", "[true,false,null]", true, JsonList{true, false, nullptr}},
        {"literal matched by letters alone", "truex", true, true},
        {"literal needs its letters", "nul", false, Failed()},
        {"junk after literal inside array", "[nullx]", false, Failed()},
        {"later member replaces earlier", "{\"a\":1,\"b\":2,\"a\":3}", true, JsonTable{{"a", 3}, {"b", 2}}},
        {"names alike in length and ends stay distinct", "{\"axb\":1,\"ayb\":2,\"axb\":3,\"a\":4}", true,
         JsonTable{{"axb", 3}, {"ayb", 2}, {"a", 4}}},
        {"nested", "{\"a\":{\"b\":[1,{\"c\":\"d\"}]}}", true,
         JsonTable{{"a", JsonTable{{"b", JsonList{1, JsonTable{{"c", "d"}}}}}}}},

        // Numbers: typed by their text.
        {"int", "7", true, int32_t{7}},
        {"dot makes a float", "7.0", true, 7.0f},
        {"nine characters stay int32", "123456789", true, int32_t{123456789}},
        {"ten characters over 2^31 are int64", "2147483648", true, int64_t{2147483648LL}},
        {"eleven characters below 2^31 narrow", "-2147483647", true, int32_t{-2147483647}},
        {"eleven characters at 2^31 stay int64", "-2147483648", true, int64_t{-2147483648LL}},
        {"twelve characters are int64 whatever the value", "-01981487513", true, int64_t{-1981487513}},
        {"leading zeros", "007", true, int32_t{7}},
        {"int64 max", "9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"int64 min", "-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"int64 overflow fails", "9223372036854775808", false, Failed()},
        {"float with exponent", "1.5e3", true, 1500.0f},
        {"float trailing point", "1.", true, 1.0f},
        {"float without integer digits", "-.5", true, -0.5f},
        {"float underflow is zero", "1.0e-50", true, 0.0f},
        {"float overflow fails", "1.0e39", false, Failed()},
        {"beyond the double range fails", "1.8e308", false, Failed()},
        {"far beyond the double range fails", "1.5e999", false, Failed()},
        {"beyond the double range, negative, fails", "-12.5e307", false, Failed()},
        {"beyond the double range inside a table fails", "{\"a\":0.00025e312}", false, Failed()},
        {"below the double range is zero", "1.5e-999", true, 0.0f},
        {"zero with a huge exponent is zero", "0.0e999", true, 0.0f},
        {"exponent without dot fails", "1e5", false, Failed()},
        {"lone minus fails", "-", false, Failed()},
        {"sign inside fails", "1-2", false, Failed()},
        {"two dots fail", "1.2.3", false, Failed()},

        // Strings.
        {"simple escapes", R"("\"\\\/\b\f\n\r\t")", true, "\"\\/\b\f\n\r\t"},
        {"unknown escape dropped with its character", R"("a\qb")", true, "ab"},
        {"unicode escape", R"("\u00e9")", true, "\xC3\xA9"},
        {"NUL escape", R"("a\u0000b")", true, std::string("a\0b", 3)},
        {"surrogate pair is one character", R"("\ud83d\ude00")", true, emoji},
        {"raw UTF-8 kept", "\"\xC3\xA9" + emoji + "\"", true, "\xC3\xA9" + emoji},
        {"invalid UTF-8 becomes U+FFFD", "\"a\xFF" "b\xE2\x82\"", true, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"raw control character accepted", "\"a\tb\"", true, "a\tb"},
        {"high surrogate alone fails", R"("\ud83d")", false, Failed()},
        {"high surrogate then text fails", R"("\ud83dabcdef")", false, Failed()},
        {"high surrogate then non-low fails", R"("\ud83d\u0041")", false, Failed()},
        {"low surrogate alone fails", R"("\ude00")", false, Failed()},
        {"short unicode escape fails", R"("\u12")", false, Failed()},
        {"non-hex digit fails", R"("\u00g1")", false, Failed()},
        {"unterminated string fails", "\"abc", false, Failed()},
        {"backslash at the end fails", "\"abc\\", false, Failed()},

        // Structure failures: never partial data.
        {"empty text", "", false, Failed()},
        {"only spaces", "   ", false, Failed()},
        {"unclosed array", "[1,2", false, Failed()},
        {"unclosed object", "{\"a\":1", false, Failed()},
        {"missing colon", "{\"a\" 1}", false, Failed()},
        {"missing value", "{\"a\":}", false, Failed()},
        {"colon in array", "[1:2]", false, Failed()},
        {"bare word as name", "{x:1}", false, Failed()},
        {"comma where value expected", ",1", false, Failed()},
        {"bad member deep inside", "{\"a\":[1,{\"b\":1e5}]}", false, Failed()},
    };
    for (const auto& c : cases) {
        bool success = !c.success;
        const JsonValue v = JsonSerializer::JsonDecode(c.text, success);
        EXPECT_EQ(success, c.success) << c.name;
        EXPECT_TRUE(v == c.expected) << c.name << ": got " << JsonSerializer::JsonEncode(v).value_or("<unwritable>");
    }
}

TEST(JsonDecode, MemberNameTakesFirstCharacterAsQuote) {
    // The name reader skips whatever character opens it: a token such as "true" opens a name.
    const JsonValue v = JsonSerializer::JsonDecode("{true\":1}");
    ASSERT_TRUE(v.IsTable());
    EXPECT_EQ(v["rue"].GetInt32(), 1);
}

TEST(JsonDecode, NullTextIsNullWithSuccess) {
    bool success = false;
    EXPECT_TRUE(JsonSerializer::JsonDecode(std::string_view(), success).IsNull());
    EXPECT_TRUE(success);
}

TEST(JsonDecode, NestingDepthIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    bool success = false;
    JsonSerializer::JsonDecode(nested(JsonSerializer::MAX_DEPTH), success);
    EXPECT_TRUE(success);
    // Far deeper than any stack could recurse: refused, not a crash.
    const JsonValue deep = JsonSerializer::JsonDecode(std::string(1'000'000, '['), success);
    EXPECT_FALSE(success);
    EXPECT_TRUE(deep.IsNull());
    JsonSerializer::JsonDecode(nested(JsonSerializer::MAX_DEPTH + 1), success);
    EXPECT_FALSE(success);
}

TEST(JsonEncode, Cases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        JsonValue value;
        std::optional<std::string> expected;
    } cases[] = {
        {"non-ASCII as lowercase UTF-16 escape", "\xC3\xA9", R"("\u00e9")"},
        {"astral character as surrogate pair", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"quote, backslash, slash", "\"\\/", R"("\"\\/")"},
        {"named controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"other controls and DEL", std::string("\x01\x1f\x7f\0", 4), R"("\u0001\u001f\u007f\u0000")"},
        {"invalid UTF-8 as U+FFFD", "a\xFF" "b\xE2\x82", R"("a\ufffdb\ufffd")"},
        {"whole double", 3.0, "3"},
        {"whole float", 3.0f, "3"},
        {"float widened", 0.1f, "0.100000001490116"},
        {"fifteen digits", 1.0 / 3.0, "0.333333333333333"},
        {"plain fraction", 123456.789, "123456.789"},
        {"negative", -2.5, "-2.5"},
        {"largest plain whole", 1e14, "100000000000000"},
        {"exponent from 15", 1e15, "1E+15"},
        {"exponent with mantissa", 1.5e21, "1.5E+21"},
        {"smallest plain", 0.0001, "0.0001"},
        {"exponent below -4", 1e-5, "1E-05"},
        {"negative exponent mantissa", -1.25e-7, "-1.25E-07"},
        {"int64 exactly", std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {"int32", int32_t{-42}, "-42"},
        {"two members", JsonTable{{"a", 1}, {"b", "x"}}, R"({"a":1, "b":"x"})"},
        {"list", JsonList{1, 2.5f, true, false, nullptr}, "[1, 2.5, true, false, null]"},
        {"empties", JsonList{JsonTable{}, JsonList{}, ""}, R"([{}, [], ""])"},
        {"NaN cannot be written", nan, std::nullopt},
        {"infinity deep inside fails the whole text",
         JsonTable{{"a", JsonList{1, std::numeric_limits<float>::infinity()}}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonSerializer::JsonEncode(c.value), c.expected) << c.name;
}

TEST(JsonEncode, TwinNamesShareOneCodec) {
    const std::string text = R"({"b":[1, 2147483648, 1.5], "a":"\u00e9"})";
    bool a = false, b = false;
    const JSON::Value viaJson = JSON::JsonDecode(text, a);
    const JsonValue viaSerializer = JsonSerializer::JsonDecode(text, b);
    EXPECT_TRUE(a && b);
    EXPECT_TRUE(viaJson == viaSerializer);
    EXPECT_EQ(JSON::JsonEncode(viaJson), text);
}

namespace {

// Values of the kinds the reader produces, with awkward corners well represented.
class ValueGenerator {
public:
    explicit ValueGenerator(uint32_t seed) : m_rng(seed) {}

    JsonValue Value(int depth) {
        const int kind = Pick(depth > 0 ? 9 : 7);
        switch (kind) {
            case 0: return nullptr;
            case 1: return Pick(2) == 0;
            case 2: return static_cast<int32_t>(m_rng());
            case 3: {
                const int64_t v = static_cast<int64_t>((uint64_t{m_rng()} << 32) | m_rng());
                return Pick(4) == 0 ? v >> Pick(40) : v;  // int64, sometimes small enough to come back int32
            }
            case 4: return Float();
            case 5:
            case 6: return String();
            case 7: {
                JsonTable t;
                for (int i = Pick(6); i > 0; --i) t.Set(String(), Value(depth - 1));
                return t;
            }
            default: {
                JsonList l;
                for (int i = Pick(6); i > 0; --i) l.push_back(Value(depth - 1));
                return l;
            }
        }
    }

private:
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    float Float() {
        switch (Pick(4)) {
            case 0: return static_cast<float>(Pick(2000) - 1000);                  // whole: written as an integer
            case 1: return static_cast<float>(Pick(100000)) / 64.0f;              // short binary fractions
            case 2: return std::ldexp(1.0f + static_cast<float>(Pick(1 << 23)) / (1 << 23), Pick(120) - 60);
            default: {
                uint32_t bits;
                float f;
                do {
                    bits = m_rng();
                    std::memcpy(&f, &bits, 4);
                } while (!std::isfinite(f));
                return f;                                                           // any finite float
            }
        }
    }

    std::string String() {
        static const char32_t specials[] = {'"', '\\', '/', '\b', '\f', '\n', '\r', '\t', 0, 0x1F, 0x7F,
                                            0xE9, 0x7FF, 0x800, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
        std::string s;
        for (int i = Pick(12); i > 0; --i) {
            char32_t cp;
            switch (Pick(3)) {
                case 0: cp = static_cast<char32_t>(0x20 + Pick(0x5F)); break;
                case 1: cp = specials[Pick(sizeof specials / sizeof specials[0])]; break;
                default:
                    do cp = static_cast<char32_t>(Pick(0x110000));
                    while (cp >= 0xD800 && cp <= 0xDFFF);
            }
            AppendUtf8(s, cp);
        }
        return s;
    }

    static void AppendUtf8(std::string& s, char32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::mt19937 m_rng;
};

bool HasNegativeZero(const std::string& text) {
    for (std::size_t i = text.find("-0"); i != std::string::npos; i = text.find("-0", i + 1)) {
        const char next = i + 2 < text.size() ? text[i + 2] : ',';
        if (next == ',' || next == ']' || next == '}') return true;
    }
    return false;
}

}  // namespace

// encode -> decode gives back an equal value under the kit's typing (a whole float returns as an integer of
// the same value; every other float bit for bit), and the text is then stable.
TEST(JsonRoundTrip, GeneratedValues) {
    ValueGenerator gen(20240611);
    for (int i = 0; i < 3000; ++i) {
        const JsonValue v = gen.Value(4);
        const auto text = JsonSerializer::JsonEncode(v);
        ASSERT_TRUE(text.has_value()) << "value " << i;
        bool success = false;
        const JsonValue back = JsonSerializer::JsonDecode(*text, success);
        ASSERT_TRUE(success) << *text;
        ASSERT_TRUE(JsonEquivalent(v, back)) << *text;
        const auto again = JsonSerializer::JsonEncode(back);
        // A float -0 is the one text that changes: written "-0", it comes back as the integer 0.
        if (!HasNegativeZero(*text)) {
            ASSERT_EQ(again, text);
        }
    }
}

TEST(JsonTable, KeepsInsertionOrderAndReplacesInPlace) {
    JsonTable t;
    t.Set("z", 1);
    t.Set("a", 2);
    t.Set("m", 3);
    t.Set("a", "replaced");
    t["new"] = 4.5f;
    EXPECT_EQ(JsonSerializer::JsonEncode(t), R"({"z":1, "a":"replaced", "m":3, "new":4.5})");
    EXPECT_TRUE(t.Remove("z"));
    EXPECT_FALSE(t.Remove("z"));
    EXPECT_EQ(JsonSerializer::JsonEncode(t), R"({"a":"replaced", "m":3, "new":4.5})");
    // Member order carries no meaning for equality.
    EXPECT_TRUE((JsonTable{{"x", 1}, {"y", 2}}) == (JsonTable{{"y", 2}, {"x", 1}}));
    EXPECT_FALSE((JsonTable{{"x", 1}, {"y", 2}}) == (JsonTable{{"x", 1}, {"y", 3}}));
}

TEST(JsonTable, LargeTablesStayConsistentThroughEdits) {
    // Large enough to be indexed; every edit must keep lookups and order right.
    JsonTable t;
    for (int i = 0; i < 300; ++i) t.Set("key" + std::to_string(i), i);
    for (int i = 0; i < 300; i += 3) ASSERT_TRUE(t.Remove("key" + std::to_string(i)));
    for (int i = 0; i < 300; i += 5) t.Set("key" + std::to_string(i), -i);
    for (int i = 0; i < 300; ++i) {
        const JsonValue* v = t.Find("key" + std::to_string(i));
        const bool removed = i % 3 == 0 && i % 5 != 0;
        ASSERT_EQ(v == nullptr, removed) << i;
        if (v) {
            EXPECT_EQ(v->AsInt32(), i % 5 == 0 ? -i : i) << i;
        }
    }
    EXPECT_EQ(t.KeyAt(0), "key1");
    // Duplicate names inside a long decoded object resolve like short ones.
    std::string text = "{";
    for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i % 40) + "\":" + std::to_string(i) + ",";
    text += "}";
    const JsonValue decoded = JsonSerializer::JsonDecode(text);
    ASSERT_EQ(decoded.size(), 40u);
    EXPECT_EQ(decoded.AsTable().KeyAt(0), "k0");
    EXPECT_EQ(decoded["k0"].AsInt32(), 80);
    EXPECT_EQ(decoded["k39"].AsInt32(), 79);
    // A repeat among the first names of an object that only later turns out long.
    text = "{\"a\":1,\"b\":2,\"a\":3";
    for (int i = 0; i < 30; ++i) text += ",\"n" + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    const JsonValue early = JsonSerializer::JsonDecode(text);
    ASSERT_EQ(early.size(), 32u);
    EXPECT_EQ(early.AsTable().KeyAt(0), "a");
    EXPECT_EQ(early["a"].AsInt32(), 3);
    EXPECT_EQ(early["n29"].AsInt32(), 29);
}

TEST(JsonValue, AccessorsConvertNumbersAndGettersDefault) {
    const JsonValue v = JsonSerializer::JsonDecode(
        R"({"small":7, "big":4294967296, "f":2.75, "s":"text", "b":true, "t":{"n":1}, "l":[1]})");
    const JsonTable& t = v.AsTable();
    EXPECT_EQ(t.GetInt64("small"), 7);
    EXPECT_EQ(t.GetInt32("big"), std::numeric_limits<int32_t>::max());  // saturates
    EXPECT_EQ(t.GetInt32("f"), 2);                                       // truncates toward zero
    EXPECT_DOUBLE_EQ(t.GetDouble("small"), 7.0);
    EXPECT_EQ(t.GetString("s"), "text");
    EXPECT_EQ(t.GetString("small", "def"), "def");  // a number is not text
    EXPECT_EQ(t.GetInt32("s", -1), -1);
    EXPECT_EQ(t.GetBool("missing", true), true);
    EXPECT_TRUE(t.GetBool("b"));
    ASSERT_NE(t.GetTable("t"), nullptr);
    EXPECT_EQ(t.GetList("t"), nullptr);
    EXPECT_EQ(v["t"]["n"].GetInt32(), 1);
    EXPECT_TRUE(v["missing"]["deeper"].IsNull());
    EXPECT_TRUE(v["l"][5].IsNull());
    EXPECT_EQ(v["l"][0].AsInt32(), 1);
    // A wrong-kind accessor answers the empty value instead of throwing.
    EXPECT_EQ(v["s"].AsTable().size(), 0u);
    EXPECT_EQ(v["t"].AsString(), "");
}

TEST(JsonValue, ConstructorsPickTheKind) {
    EXPECT_EQ(JsonValue(short{1}).Type(), JsonType::Int32);
    EXPECT_EQ(JsonValue(1u).Type(), JsonType::Int64);  // uint32 may not fit int32
    EXPECT_EQ(JsonValue(1L).Type(), JsonType::Int64);
    EXPECT_EQ(JsonValue(1LL).Type(), JsonType::Int64);
    EXPECT_EQ(JsonValue(std::numeric_limits<uint64_t>::max()).Type(), JsonType::Double);
    EXPECT_EQ(JsonValue("text").Type(), JsonType::String);
    EXPECT_EQ(JsonValue(false).Type(), JsonType::Bool);
    EXPECT_FALSE(JsonValue(int32_t{7}) == JsonValue(int64_t{7}));
    EXPECT_TRUE(JsonEquivalent(JsonValue(int32_t{7}), JsonValue(7.0f)));
    JsonValue built;
    built.AsTable()["list"].AsList().push_back(1);
    EXPECT_EQ(JsonSerializer::JsonEncode(built), R"({"list":[1]})");
}

// Numbers are written in C's "%.15G" format (15 significant digits, E+XX/E-XX exponent), which is the
// invariant general format the kit's peers read; checked against snprintf across many magnitudes.
TEST(JsonEncode, NumbersMatchGeneral15Format) {
    std::mt19937_64 rng(99);
    auto check = [](double d) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15G", d);
        ASSERT_EQ(JsonSerializer::JsonEncode(d), std::string(expected)) << d;
    };
    for (int i = 0; i < 100000; ++i) {
        const uint64_t r = rng();
        double d;
        switch (i % 4) {
            case 0: {  // any bit pattern
                std::memcpy(&d, &r, 8);
                if (!std::isfinite(d)) continue;
                break;
            }
            case 1: {  // floats as the decoder makes them, widened
                uint32_t bits = static_cast<uint32_t>(r);
                float f;
                std::memcpy(&f, &bits, 4);
                if (!std::isfinite(f)) continue;
                d = f;
                break;
            }
            case 2:  // the magnitudes game data lives in
                d = std::ldexp(static_cast<double>(r >> 11) / 9007199254740992.0, static_cast<int>(r % 120) - 60);
                break;
            default:  // short decimals, and values at 15-digit rounding boundaries
                d = static_cast<double>(static_cast<int64_t>(r % 2000001) - 1000000) / std::pow(10.0, static_cast<double>(r % 19));
                if (r & 1) d = std::nextafter(d, r & 2 ? 1e300 : -1e300);
                break;
        }
        check(d);
    }
    for (double d : {0.5, 9.999999999999995e-5, 0.000099999999999999995, 999999999999999.5, 1e-18, 1e-19, 5e-324,
                     1.7976931348623157e308, 0.1 + 0.2})
        check(d);
}

// Inputs the decode fuzzer (fuzz/json_decode.cpp) once failed on, kept as the same round-trip check:
// decode, encode, decode again, and the two values must be equal under the kit's typing.
TEST(JsonRoundTrip, FuzzFindings) {
    const std::string inputs[] = {
        // Twelve characters make an int64 whose value fits 32 bits; it returns as an int32 (number
        // conversion between integer widths once sign-extended wrongly).
        "-01981487513 1.5e3",
        // A float -0 is written "-0" and returns as the integer 0; an unknown escape of a byte that is not
        // UTF-8 drops both.
        std::string("{\"a\":-1073741824, - 2147483\":-0.0, -  false,(nu)l], :c\":\"x\\u00e9\\\x8b\xa0" "66e, d&"
                    "\b\b\b\b\b00^n{\\q\"}"),
    };
    for (const auto& input : inputs) {
        bool success = false;
        const JsonValue first = JsonSerializer::JsonDecode(input, success);
        ASSERT_TRUE(success) << input;
        const auto text = JsonSerializer::JsonEncode(first);
        ASSERT_TRUE(text.has_value());
        const JsonValue second = JsonSerializer::JsonDecode(*text, success);
        ASSERT_TRUE(success) << *text;
        EXPECT_TRUE(JsonEquivalent(first, second)) << *text;
    }
}

// Any number read as a float: a double beyond the float range saturates at the largest float of its sign
// (as integer reads saturate) instead of an undefined narrowing; everything in range narrows as usual.
TEST(JsonValue, FloatReadsSaturateBeyondTheFloatRange) {
    constexpr float LARGEST = std::numeric_limits<float>::max();
    const struct {
        double in;
        float out;
    } cases[] = {
        {1e300, LARGEST},
        {-1e300, -LARGEST},
        {std::numeric_limits<double>::max(), LARGEST},
        {static_cast<double>(LARGEST) * 1.0000001, LARGEST},
        {2.5, 2.5f},
        {-1e-300, -0.0f},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        const JsonValue v(c.in);
        EXPECT_EQ(v.AsFloat(), c.out) << c.in;
        EXPECT_EQ(v.GetFloat(-1.f), c.out) << c.in;
        EXPECT_EQ(JsonTable({{"x", v}}).GetFloat("x"), c.out) << c.in;
    }
    EXPECT_TRUE(std::isnan(JsonValue(std::nan("")).GetFloat()));
}

namespace {
// Decoded documents keep their parts in memory owned by the root; the texts are long enough not to sit
// inline in a value.
const char* const LONG_A = "a text longer than the inline room of a value";
const char* const LONG_B = "another text longer than the inline room, nested";

std::string SampleText() {
    return std::string("{\"list\":[1, \"") + LONG_A + "\", {\"k\":\"" + LONG_B +
           "\"}], \"name\":\"short\", \"table\":{\"x\":1, \"y\":[true]}}";
}

JsonValue DecodeSample() {
    bool ok = false;
    JsonValue v = JsonSerializer::JsonDecode(SampleText(), ok);
    EXPECT_TRUE(ok);
    return v;
}

// Decodes documents of the same shape and size with other letters, so memory freed too early is overwritten.
void Churn() {
    std::string text = SampleText();
    std::replace(text.begin(), text.end(), 't', 'Q');
    std::replace(text.begin(), text.end(), 'e', 'Z');
    std::vector<JsonValue> kept;
    for (int i = 0; i < 8; ++i) kept.push_back(JsonSerializer::JsonDecode(text));
}
}  // namespace

TEST(JsonDecodedTree, PartsMovedOutLiveOnAfterTheRoot) {
    const std::string listText = std::string("[1, \"") + LONG_A + "\", {\"k\":\"" + LONG_B + "\"}]";
    JsonValue root = DecodeSample();
    const JsonValue copied = root["list"];
    JsonList& list = root.AsTable()["list"].AsList();
    const JsonValue* nestedValue = &list[2].AsTable().ValueAt(0);
    JsonString text = std::move(list[1].AsString());
    JsonTable nested = std::move(list[2].AsTable());
    EXPECT_EQ(&nested.ValueAt(0), nestedValue);  // taken out as it is, not copied
    EXPECT_TRUE(list[2].AsTable().empty());
    JsonValue table = std::move(root.AsTable()["table"]);
    // Moving the root moves the whole tree as it is.
    JsonValue moved = std::move(root);
    EXPECT_EQ(JsonSerializer::JsonEncode(moved["list"]), std::string("[1, \"") + LONG_A + "\", {}]");
    moved = JsonValue();
    root = JsonValue();
    Churn();
    EXPECT_EQ(text, LONG_A);
    EXPECT_EQ(nested.GetString("k"), LONG_B);
    EXPECT_EQ(JsonSerializer::JsonEncode(table), R"({"x":1, "y":[true]})");
    EXPECT_EQ(JsonSerializer::JsonEncode(copied), listText);
    // A part taken out of a part that was taken out, after both are gone.
    JsonValue again = DecodeSample();
    JsonValue outer = std::move(again.AsTable()["list"]);
    JsonValue inner = std::move(outer.AsList()[2]);
    again = JsonValue();
    outer = JsonValue();
    Churn();
    EXPECT_EQ(inner["k"].AsString(), LONG_B);
}

TEST(JsonDecodedTree, EditsGrowRemoveAndReplaceParts) {
    JsonValue root = DecodeSample();
    JsonTable& top = root.AsTable();
    // Grow a decoded list and a decoded table well past their decoded sizes (the table gets an index).
    JsonList& list = top["list"].AsList();
    for (int i = 0; i < 40; ++i) list.push_back(std::string(LONG_A) + std::to_string(i));
    list.insert(list.begin(), JsonValue("first"));
    list.erase(list.begin() + 1);
    JsonTable& table = top["table"].AsTable();
    for (int i = 0; i < 40; ++i) table.Set("key" + std::to_string(i), i);
    EXPECT_TRUE(table.Remove("x"));
    table.Set("y", LONG_B);
    EXPECT_EQ(table.KeyAt(0), "y");
    EXPECT_EQ(table.GetInt32("key39"), 39);
    EXPECT_EQ(table.GetString("y"), LONG_B);
    // A decoded text edited in place, and a part replaced by one of its own children.
    top["name"].AsString() += std::string(" and now long enough to leave the value");
    top["list"] = std::move(list[2]);
    Churn();
    EXPECT_EQ(top.GetString("name"), "short and now long enough to leave the value");
    EXPECT_EQ(JsonSerializer::JsonEncode(top["list"]), std::string("{\"k\":\"") + LONG_B + "\"}");
    EXPECT_EQ(top["table"].size(), 41u);
    // The root replaced by one of its own parts.
    root = std::move(root.AsTable()["table"]);
    Churn();
    ASSERT_TRUE(root.IsTable());
    EXPECT_EQ(root["y"].AsString(), LONG_B);
    EXPECT_EQ(root["key0"].AsInt32(), 0);
}
