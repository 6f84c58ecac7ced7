/*
 * Builds the economy and product GET requests and queues them through QueueThroughAccess. Each
 * getter builds its request with the matching Make method, then passes it to Queue with the same
 * options, so the arguments, group and cache timeout come from one object. The Make methods start
 * from MakeGet and add the record types by which a stored answer is searched; they queue nothing
 * themselves, and no state is kept here.
 */
#include "server/Economy.h"

#include "server/EconomyRecords.h"

namespace ZDServer::Requests {
namespace {

using namespace ZDServer::Server;

Request MakeGet(const char* endpoint, const BaseOptions& options) {
    Request request = Request::Make("GET", endpoint, options.GetArgs());
    // Set once for all five requests, so a Make method that does not start from MakeGet has to set
    // it itself.
    request.cacheToDisk = true;
    return request;
}

// The group and timeout are read from the options, not from the request, so pass the options the
// request was built from.
std::string Queue(const Request& request, const BaseOptions& options, Server::ErrorCallback error,
                  Server::ResponseCallback success, Server::ResponseCallback cache) {
    return QueueThroughAccess(request, options.Group(), std::move(error), std::move(success), std::move(cache),
                              options.cacheTimeOut);
}

}  // namespace

Request Economy::MakeBankRequest(const BaseOptions& options) {
    Request request = MakeGet(BANK, options);
    // Only the bank and the inventory set this; the other three requests keep the flag's default.
    request.ignoreFrozenRequestsFlag = true;
    request.hitCacheSearch = CacheSearchCriteria::Of<Bank>();
    // The same type is named for hits and for helpers, so the search covers a Bank record in
    // either place.
    request.helperCacheSearch = std::vector<CacheSearchCriteria>{CacheSearchCriteria::Of<Bank>()};
    return request;
}

Request Economy::MakeCurrenciesRequest(const BaseOptions& options) {
    Request request = MakeGet(CURRENCIES, options);
    // No helper search is set: a currency carries its purchase rules inside its own record.
    request.hitCacheSearch = CacheSearchCriteria::Of<Currency>();
    return request;
}

Request Economy::MakeInventoryItemsRequest(const BaseOptions& options) {
    Request request = MakeGet(INVENTORY_ITEMS, options);
    request.hitCacheSearch = CacheSearchCriteria::Of<InventoryItem>();
    // The record types an item points to through its group, category and rarity ids, which arrive
    // beside the items and not inside them.
    request.helperCacheSearch = std::vector<CacheSearchCriteria>{
        CacheSearchCriteria::Of<InventoryGroup>(), CacheSearchCriteria::Of<InventoryCategory>(),
        CacheSearchCriteria::Of<ItemRarity>()};
    return request;
}

Request Economy::MakeInventoryRequest(const BaseOptions& options) {
    Request request = MakeGet(INVENTORY, options);
    request.ignoreFrozenRequestsFlag = true;
    request.hitCacheSearch = CacheSearchCriteria::Of<Inventory>();
    request.helperCacheSearch = std::vector<CacheSearchCriteria>{CacheSearchCriteria::Of<Inventory>()};
    return request;
}

std::string Economy::GetBank(const BaseOptions& options, Server::ErrorCallback error, Server::ResponseCallback success,
                             Server::ResponseCallback cache) {
    return Queue(MakeBankRequest(options), options, std::move(error), std::move(success), std::move(cache));
}

std::string Economy::GetCurrencies(const BaseOptions& options, Server::ErrorCallback error,
                                   Server::ResponseCallback success, Server::ResponseCallback cache) {
    return Queue(MakeCurrenciesRequest(options), options, std::move(error), std::move(success), std::move(cache));
}

std::string Economy::GetInventoryItems(const BaseOptions& options, Server::ErrorCallback error,
                                       Server::ResponseCallback success, Server::ResponseCallback cache) {
    return Queue(MakeInventoryItemsRequest(options), options, std::move(error), std::move(success), std::move(cache));
}

std::string Economy::GetInventory(const BaseOptions& options, Server::ErrorCallback error,
                                  Server::ResponseCallback success, Server::ResponseCallback cache) {
    return Queue(MakeInventoryRequest(options), options, std::move(error), std::move(success), std::move(cache));
}

Request ProductRequests::MakeProductsRequest(const BaseOptions& options) {
    Request request = MakeGet(PRODUCTS, options);
    request.hitCacheSearch = CacheSearchCriteria::Of<Product>();
    // A product holds just its category's id, so the category records are searched as helpers.
    request.helperCacheSearch = std::vector<CacheSearchCriteria>{CacheSearchCriteria::Of<ProductCategory>()};
    return request;
}

std::string ProductRequests::GetProducts(const BaseOptions& options, Server::ErrorCallback error,
                                         Server::ResponseCallback success, Server::ResponseCallback cache) {
    return Queue(MakeProductsRequest(options), options, std::move(error), std::move(success), std::move(cache));
}

}  // namespace ZDServer::Requests
