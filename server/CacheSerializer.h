#pragma once
// The cache record of the cache files and its byte encoding, plus the framing of the ".gz" files.
//
// Framing: a 32-bit little-endian byte count N, then a gzip stream that inflates to at least N bytes; the
// record is the first N bytes. N above MAX_RECORD_BYTES is refused (a damaged header must not make the
// reader allocate gigabytes).
//
// Record encoding (all integers little-endian; a text is a u32 length and its bytes):
//   "NCR1"
//   u32 count, then per object:   id, factory name of the record's type, JSON text of its full table form
//   u32 count, then per answer:   queue key, i64 creation time, u8 has-creation-key, creation key,
//                                 order, hit ids, helper ids (each a u32 count of texts)
//   u32 count, then per request:  key ("saved_request_" n), method, endpoint, uriObject, action,
//                                 requestHash, i64 utcOffset, JSON text of the request data table
// Each record comes back as its own type through the record factory; a type no longer registered is
// skipped. Decoding stops at the first malformed field and reports failure, keeping what came before.
//
// Ownership: plain values; records are shared with the store they came from. Any thread for the encoding,
// as long as nobody changes the records meanwhile.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Request.h"
#include "server/ResponseObjectHandler.h"

namespace ZDServer::Server {

/// A stored answer as the cache file keeps it.
struct SerializedAnswer {
    int64_t creationTime = 0;
    std::optional<std::string> creationKey;
    std::vector<std::string> order;
    std::vector<std::string> hitIDs;
    std::vector<std::string> helperIDs;
};

/// The three maps of the cache file, in their order.
struct CacheSerializer {
    /// Largest record a framed file may announce (bytes).
    static constexpr uint32_t MAX_RECORD_BYTES = 64u * 1024u * 1024u;

    std::vector<std::pair<std::string, RecordPtr>> cacheObjects;         ///< object id → record
    std::vector<std::pair<std::string, SerializedAnswer>> cacheRequests; ///< queue key → answer
    std::vector<std::pair<std::string, Requests::Request>> localCache;   ///< "saved_request_" n → request

    /// The record's bytes.
    std::string Serialize() const;
    /// Decodes `bytes` into `out` (appending); false at the first malformed part, `out` keeps what was
    /// decoded before it.
    static bool Deserialize(std::string_view bytes, CacheSerializer& out);

    /// N, then the gzip of `record`; nullopt when compression fails.
    static std::optional<std::string> Frame(std::string_view record);
    /// The record bytes of a framed file, or nullopt (short header, N too large, damaged or short stream).
    static std::optional<std::string> Unframe(std::string_view file);
};

}  // namespace ZDServer::Server
