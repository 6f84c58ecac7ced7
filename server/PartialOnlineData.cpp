/*
 * Builds the JSON body of a balance upload and queues it as a POST. The options turn each mutation
 * into one entry of the "queue" array, and the sender wraps the resulting arguments in a request.
 */
#include "server/PartialOnlineData.h"

namespace ZDServer::Requests {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

// A bank mutation with index 7, amount -50 and key "gold" becomes mutation_index 7, object_type
// "bank" and parameters holding amount -50 and currency_code "gold". Entries keep the order of
// `mutations`, and without mutations "queue" is still written, as an empty array.
void PartialOnlineData::PartialOnlineDataOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList queue;
    queue.reserve(mutations.size());
    for (const Mutation& m : mutations) {
        JsonTable parameters{{"type", JsonValue(m.type)},
                             {"amount", JsonValue(m.amount)},
                             {"description", JsonValue(m.description)}};
        // The flag picks the name of the key here and the object type below, so the two always
        // agree.
        parameters.Set(m.bank ? "currency_code" : "item_code", JsonValue(m.key));
        queue.emplace_back(JsonTable{{"mutation_index", JsonValue(m.mutationIndex)},
                                     {"object_type", JsonValue(m.bank ? BANK_OBJECT : INVENTORY_OBJECT)},
                                     {"parameters", JsonValue(std::move(parameters))}});
    }
    args.Set("queue", JsonValue(std::move(queue)));
    // An unset optional leaves the key out, whereas a set but empty list sends an empty array.
    if (returnedObjectTypes) {
        JsonList types;
        for (const std::string& t : *returnedObjectTypes) types.emplace_back(t);
        args.Set("returned_object_types", JsonValue(std::move(types)));
    }
}

Request PartialOnlineData::MakeRequest(const PartialOnlineDataOptions& options) {
    return Request::Make("POST", ENDPOINT, options.GetArgs());
}

std::string PartialOnlineData::SendPartialOnlineData(const PartialOnlineDataOptions& options,
                                                     Server::ErrorCallback errorCallback,
                                                     Server::ResponseCallback successCallback) {
    return QueueThroughAccess(MakeRequest(options), "", std::move(errorCallback), std::move(successCallback), {},
                              options.cacheTimeOut);
}

}  // namespace ZDServer::Requests
