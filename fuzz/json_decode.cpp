// Decodes arbitrary bytes, and for every text that decodes checks the codec's round trip:
//   v1 = decode(input); t1 = encode(v1); v2 = decode(t1); t2 = encode(v2); v3 = decode(t2); t3 = encode(v3)
// t1 must exist (whatever the decoder produces can be written), v2 must decode, and v1 and v2 must be equal
// under the kit's typing (JsonEquivalent: a whole float comes back as an integer of the same value, since
// "3.0" is written "3"; fifteen significant digits are more than a float needs, so every other float comes
// back bit for bit). The text is a fixed point from the second pass on (t3 == t2). Not from the first: a
// float -0 is written "-0", which reads back as the integer 0 and is then written "0".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/JsonSerializer.h"

using ZDCore::Utils::JsonEquivalent;
using ZDCore::Utils::JsonSerializer;

namespace {
[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "json_decode fuzz: %s\n  text: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const auto v1 = JsonSerializer::JsonDecode(input, ok);
    if (!ok) {
        if (!v1.IsNull()) Fail("a failed decode returned data", input);
        return 0;
    }
    const auto t1 = JsonSerializer::JsonEncode(v1);
    if (!t1) Fail("a decoded value could not be encoded", input);
    const auto v2 = JsonSerializer::JsonDecode(*t1, ok);
    if (!ok) Fail("the encoding of a decoded value does not decode", *t1);
    if (!JsonEquivalent(v1, v2)) Fail("decode(encode(v)) differs from v", *t1);
    const auto t2 = JsonSerializer::JsonEncode(v2);
    if (!t2) Fail("a re-decoded value could not be encoded", *t1);
    const auto t3 = JsonSerializer::JsonEncode(JsonSerializer::JsonDecode(*t2));
    if (!t3 || *t3 != *t2) Fail("the encoding is not a fixed point after two passes", *t2);
    return 0;
}
