/*
 * Builds the listing arguments, names each wrapper's cancellation group and hands finished
 * requests to the backend access object, whose queue key goes back to the caller.
 */
#include "server/BaseServer.h"

#include "core/Umbrella.h"
#include "core/access/ServerAccess.h"
#include "server/Request.h"

namespace ZDServer::Requests {

void BaseOptions::UpdateArgs(ZDCore::Utils::JsonTable& args) const {
    args.Set("limit", limit);
    if (sortBy) args.Set("sort_by", *sortBy);
    // -1 stands for "not set", so 0 is a real value and is sent.
    if (hitsSize >= 0) args.Set("hits_size", hitsSize);
    if (orderSize >= 0) args.Set("order_size", orderSize);
    if (queryText) args.Set("query_text", *queryText);
    if (filterBy) args.Set("filter_by", *filterBy);
}

int32_t BaseServer::s_instanceCounter = 0;

// The counter is shared by all wrapper types: if a BankServer and then a CrossPromotionServer are
// the first two created, their suffixes are 0 and 1.
BaseServer::BaseServer(const std::string& typeName) : m_requestGroupId(typeName + std::to_string(s_instanceCounter++)) {}

std::string QueueThroughAccess(const Request& request, const std::string& group, Server::ErrorCallback error,
                               Server::ResponseCallback success, Server::ResponseCallback cache,
                               int64_t cacheTimeout) {
    auto* access = ZDCore::Umbrella::Instance().Server();
    if (!access) return {};
    return access->AddRequest(request, group, std::move(error), std::move(success), std::move(cache), cacheTimeout,
                              -1.f);
}

}  // namespace ZDServer::Requests
