// The backend cache file: the framing (length + gzip) and the record encoding inside. Whatever decodes is
// encoded again and decodes to the same bytes; a frame of the record unframes to it.
#include <cstdint>
#include <string>

#include "fuzz/RecordRoundTrip.h"
#include "server/CacheSerializer.h"
#include "server/Server.h"

using ZDServer::Server::CacheSerializer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BonkFuzz::RegisterRecordTypesOnce();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Both layers: the bytes as a whole framed file, and as the record inside one.
    if (const auto record = CacheSerializer::Unframe(input)) {
        CacheSerializer cache;
        CacheSerializer::Deserialize(*record, cache);
    }
    CacheSerializer cache;
    if (!CacheSerializer::Deserialize(input, cache)) return 0;
    const std::string bytes = cache.Serialize();
    CacheSerializer again;
    if (!CacheSerializer::Deserialize(bytes, again)) BonkFuzz::Fail("cache_file", "the writer's bytes do not decode", input);
    if (again.Serialize() != bytes) BonkFuzz::Fail("cache_file", "encode(decode(encode(x))) differs", input);
    const auto framed = CacheSerializer::Frame(bytes);
    if (!framed || CacheSerializer::Unframe(*framed) != bytes) BonkFuzz::Fail("cache_file", "framing does not round-trip", input);
    return 0;
}
