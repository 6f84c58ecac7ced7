// A backend answer's resource table into the record store, with every record type the kit registers: the
// answer is normalised, its hits and helpers become records, and each record round-trips through its table
// form into a fresh record of its registered type.
#include <cstdint>
#include <string>

#include "core/JsonSerializer.h"
#include "fuzz/RecordRoundTrip.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BonkFuzz::RegisterRecordTypesOnce();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const ZDCore::Utils::JsonValue doc = ZDCore::Utils::JsonSerializer::JsonDecode(input, ok);
    if (!ok || !doc.IsTable()) return 0;
    ZDServer::Server::ServerCache cache;
    ZDServer::Server::ResponseObjectHandler answer(doc.AsTable(), &cache);
    for (const std::string& id : answer.GetOrder()) {
        const auto record = answer.GetHit(id);
        if (!record) continue;
        const auto fresh = ZDServer::Requests::ServerObjectFactory::CreateInstance(record->objectType);
        if (!fresh) BonkFuzz::Fail("record_store", "a stored record's type is not registered", input);
        BonkFuzz::CheckRoundTrip("record_store", *record, *fresh, input);
    }
    return 0;
}
