#pragma once
// The upload of the client's own balance changes: POST "partial-online-data" with the mutations in a
// "queue" array (and optionally the record types to return). Not cached to disk, no cache callback: the
// mutations themselves are kept by the market until an answer confirms them. The answer names the
// mutation-history record (MutationHistoryData) first in its order.
//
// Ownership: static only; the options are plain values. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/BaseServer.h"
#include "server/QueueItem.h"
#include "server/Request.h"

namespace ZDServer::Requests {

/// The upload endpoint. Static only.
class PartialOnlineData {
public:
    static constexpr const char* ENDPOINT = "partial-online-data";
    static constexpr const char* BANK_OBJECT = "bank";
    static constexpr const char* INVENTORY_OBJECT = "base_inventory";

    /// One mutation as uploaded.
    struct Mutation {
        int32_t mutationIndex = 0;
        bool bank = true;         ///< a currency mutation ("bank"), else an inventory one ("base_inventory")
        std::string type;         ///< "transaction"
        int32_t amount = 0;       ///< signed change
        std::string description;
        std::string key;          ///< currency code (bank) or item code (inventory)
    };

    /// The upload's arguments: the base keys, "queue" and (when set) "returned_object_types".
    class PartialOnlineDataOptions : public BaseOptions {
    public:
        std::vector<Mutation> mutations;
        std::optional<std::vector<std::string>> returnedObjectTypes;
        void UpdateArgs(ZDCore::Utils::JsonTable& args) const override;
    };

    /// The POST request of `options`.
    static Request MakeRequest(const PartialOnlineDataOptions& options);
    /// Queues the upload (no group, cache timeout from the options); answers the queue key.
    static std::string SendPartialOnlineData(const PartialOnlineDataOptions& options,
                                             Server::ErrorCallback errorCallback,
                                             Server::ResponseCallback successCallback);
};

}  // namespace ZDServer::Requests
