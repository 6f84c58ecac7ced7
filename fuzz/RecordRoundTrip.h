#pragma once
// The record check shared by the settings and record-store targets: a record's cache-file table form
// (nulls left out), filled into a fresh record of the same type, gives the same table form again — the
// cache file relies on exactly this.
#include <memory>
#include <string_view>

#include "core/Json.h"
#include "fuzz/FuzzCheck.h"
#include "server/Server.h"
#include "server/ServerObjectBase.h"

namespace BonkFuzz {

/// Registers the kit's record types with the record factory, once per process.
inline void RegisterRecordTypesOnce() {
    static const bool registered = [] {
        ZDServer::Server::Server::RegisterKitServerObjectTypes();
        return true;
    }();
    (void)registered;
}

/// Checks that `record` round-trips through its table form into `fresh` (a new record of its type).
inline void CheckRoundTrip(const char* target, ZDServer::Requests::ServerObjectBase& record,
                           ZDServer::Requests::ServerObjectBase& fresh, std::string_view input) {
    const ZDCore::Utils::JsonTable first = record.GenerateCacheTable();
    fresh.ParseResponse(first, true);
    const ZDCore::Utils::JsonTable second = fresh.GenerateCacheTable();
    if (!ZDCore::Utils::JsonEquivalent(ZDCore::Utils::JsonValue(first), ZDCore::Utils::JsonValue(second)))
        Fail(target, "a record's table form does not fill the same record", input);
}

}  // namespace BonkFuzz
