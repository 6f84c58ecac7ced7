#pragma once
// The economy's read requests: "bank", "currencies", "inventory-items", "inventory" (Economy) and
// "products" (ProductRequests). Each is a GET cached to disk whose stored answer is found by record type,
// so a stored bank, inventory or catalogue answers while the network is away. The bank and the inventory go
// out and are answered while requests are frozen (the balances must stay current).
//
// Ownership: static only; the callbacks are the caller's. Main thread.
#include <cstdint>
#include <string>

#include "server/BaseServer.h"
#include "server/QueueItem.h"
#include "server/Request.h"

namespace ZDServer::Requests {

/// The bank, currency and inventory requests. Static only.
class Economy {
public:
    static constexpr const char* BANK = "bank";
    static constexpr const char* CURRENCIES = "currencies";
    static constexpr const char* INVENTORY_ITEMS = "inventory-items";
    static constexpr const char* INVENTORY = "inventory";

    static Request MakeBankRequest(const BaseOptions& options);
    static Request MakeCurrenciesRequest(const BaseOptions& options);
    static Request MakeInventoryItemsRequest(const BaseOptions& options);
    static Request MakeInventoryRequest(const BaseOptions& options);

    /// Queues each request with the options' group and cache timeout; answers the queue key.
    static std::string GetBank(const BaseOptions& options, Server::ErrorCallback error, Server::ResponseCallback success,
                               Server::ResponseCallback cache);
    static std::string GetCurrencies(const BaseOptions& options, Server::ErrorCallback error,
                                     Server::ResponseCallback success, Server::ResponseCallback cache);
    static std::string GetInventoryItems(const BaseOptions& options, Server::ErrorCallback error,
                                         Server::ResponseCallback success, Server::ResponseCallback cache);
    static std::string GetInventory(const BaseOptions& options, Server::ErrorCallback error,
                                    Server::ResponseCallback success, Server::ResponseCallback cache);
};

/// The catalogue request. Static only.
class ProductRequests {
public:
    static constexpr const char* PRODUCTS = "products";
    static Request MakeProductsRequest(const BaseOptions& options);
    static std::string GetProducts(const BaseOptions& options, Server::ErrorCallback error,
                                   Server::ResponseCallback success, Server::ResponseCallback cache);
};

}  // namespace ZDServer::Requests
