#pragma once
// One backend call as the queue sees it: the request record, its signed arguments, and the searches that
// let the record store answer it without the network.
//
// Ownership: plain value records; a Request is owned by its queue item.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Json.h"
#include "server/ServerObjectDocument.h"

namespace ZDServer::Requests {

/// The signed arguments of a request. Table form {"args": args, "time": time, "uri": uri}.
struct RequestData {
    std::optional<JsonTable> args;  ///< request arguments; nullopt = null
    int64_t time = 0;               ///< epoch ms when the request was made
    std::string uri;                ///< the URL prefix, set when the request is sent

    /// The table form.
    JsonTable GetHashtable() const;
    /// The JSON text of the table form ("" when it cannot be written, which a decoded table never hits).
    std::string GetJson() const;
    /// Reads the table form back; an "args" value that is not a table becomes null.
    static RequestData FromHashtable(const JsonTable& table);
};

/// A search of the record store: every stored record of `type` (or a type derived from it) whose table
/// form holds, for each key of `fieldData`, a string equal to the expected one.
struct CacheSearchCriteria {
    /// True when a record is of the searched type (or derived from it).
    std::function<bool(const ServerObjectDocument&)> type;
    std::map<std::string, std::string> fieldData;  ///< server key → expected string value
    bool includeInServerResponse = false;          ///< also run on the network answer (see the queue)

    /// A criteria for records of type T (or derived from it).
    template <class T>
    static CacheSearchCriteria Of(std::map<std::string, std::string> fieldData = {},
                                  bool includeInServerResponse = false) {
        CacheSearchCriteria c;
        c.type = [](const ServerObjectDocument& record) { return dynamic_cast<const T*>(&record) != nullptr; };
        c.fieldData = std::move(fieldData);
        c.includeInServerResponse = includeInServerResponse;
        return c;
    }
    /// True when `record` is of the searched type; a criteria without a type matches nothing.
    bool MatchesType(const ServerObjectDocument& record) const { return type && type(record); }
};

/// One backend call. Only method, endpoint, uriObject, action, requestHash, utcOffset and requestData
/// survive in the cache file; the rest comes back at its default.
struct Request {
    std::string method = "GET";    ///< "GET", "POST" or "PUT"
    std::string endpoint;          ///< first path segment ("users", "games-settings", ...)
    std::string uriObject;         ///< second path segment (an object id); empty = none
    std::string action;            ///< third path segment ("consent", ...); empty = none
    std::string requestHash;       ///< the signature once computed (a resend reuses it); empty = none
    int64_t utcOffset = 0;         ///< server time offset (ms) at queue time
    RequestData requestData;       ///< the signed arguments
    std::optional<JsonTable> unAuthPayload;                     ///< extra top-level payload keys
    std::optional<std::vector<std::string>> cacheObjectIDs;     ///< stored records that can answer this
    bool requireCacheDependencies = true;                       ///< such an answer needs their dependencies
    std::optional<CacheSearchCriteria> hitCacheSearch;          ///< search adding stored hits
    std::optional<std::vector<CacheSearchCriteria>> helperCacheSearch;  ///< searches adding stored helpers
    bool cacheToDisk = false;               ///< the answer goes into the cache file, its records important
    bool retryRequestFromDisk = false;      ///< saved in the cache file while queued, re-queued after restart
    bool forceDoRequest = false;            ///< may go out before the player is registered
    bool ignoreFrozenRequestsFlag = false;  ///< goes out and is answered while requests are frozen
    std::string signedRequestData;          ///< the request-data text requestHash signs (not persisted)

    /// A request of `method` on `endpoint` [/ uriObject [/ action]] with `args`, made now (time = the
    /// device epoch ms).
    static Request Make(std::string method, std::string endpoint, JsonTable args, std::string uriObject = {},
                        std::string action = {});
};

}  // namespace ZDServer::Requests
