#pragma once
// The product catalogue and buying with virtual currency. The catalogue is replaced whole by each answer
// (network or stored) and kept on a failure; it is fetched (cache timeout 0) at start and for every new
// player.
//
// Buying charges the first cost in its currency and grants the side effects as inventory changes, both
// through the mutation history. A product that is not on sale, a non-consumable the player already owns, and
// a product whose price is negative cannot be bought (ERROR); a product the balance does not cover answers
// CANNOT_AFFORD. Nothing changes unless the result is SUCCESS.
//
// Ownership: owned by the market manager; owns its endpoint wrapper; borrows the inventory manager and the
// mutation history (owned by the market manager) and the analytics handler (owned by start-up). Main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/ProductServer.h"
#include "server/EconomyRecords.h"

namespace ZDAnalytics::Analytics {
class AnalyticsHandler;
}

namespace ZDMarket {

class InventoryItemManager;
class MutationHistoryManager;

/// The catalogue.
class ProductManager : public ZDServer::Requests::ProductServer::IDelegate {
public:
    enum class PurchaseResult { NONE = 0, SUCCESS = 1, CANNOT_AFFORD = 3, ERROR = 4 };
    using ProductPtr = std::shared_ptr<ZDServer::Server::Product>;
    using FinishedCallback = std::function<void(const ProductPtr&, PurchaseResult)>;
    /// The balance of a currency (pending changes included, never negative).
    using BalanceReader = std::function<int(const std::string&)>;

    ProductManager() = default;
    ~ProductManager() override;
    ProductManager(const ProductManager&) = delete;
    ProductManager& operator=(const ProductManager&) = delete;

    /// Creates the wrapper, fetches the catalogue, follows new players.
    void Initialise(InventoryItemManager* inventoryItemManager, MutationHistoryManager* mutationHistoryManager,
                    BalanceReader balance);
    void SetAnalyticsHandler(ZDAnalytics::Analytics::AnalyticsHandler* handler) { m_analyticsHandler = handler; }
    ZDAnalytics::Analytics::AnalyticsHandler* GetAnalyticsHandler() const { return m_analyticsHandler; }

    bool HasProducts() const { return !m_nimboProducts.empty(); }
    const std::vector<ProductPtr>& GetProducts() const { return m_nimboProducts; }
    /// Shop products (show_in_shop) in catalogue order; inactive ones only when `includeInactive`.
    std::vector<ProductPtr> GetAllShopProducts(bool includeInactive) const;
    /// The same, limited to products whose category has the code `category`.
    std::vector<ProductPtr> GetAllShopProducts(const std::string& category, bool includeInactive) const;
    /// Fetches the catalogue; a stored answer up to `cacheTime` ms old counts as fresh.
    void GetServerProducts(int64_t cacheTime);
    ProductPtr GetProductWithClientID(const std::string& clientID) const;
    ProductPtr GetProductWithCode(const std::string& code) const;
    /// False for a product without a cost currency; else whether the balance covers the cost.
    bool CanAffordProduct(const ZDServer::Server::Product* product) const;
    /// Buys `product` (see the file comment) and calls `finishedCallback` once with (product or null, result).
    void BuyProduct(const ProductPtr& product, FinishedCallback finishedCallback);

    void GetProductsSuccess(const ZDServer::Server::ResponsePtr& handler) override { TakeCatalogue(handler); }
    void GetProductsCacheSuccess(const ZDServer::Server::ResponsePtr& handler) override { TakeCatalogue(handler); }
    void GetProductsFail() override {}

private:
    void TakeCatalogue(const ZDServer::Server::ResponsePtr& handler);
    void Finish(PurchaseResult result);

    std::vector<ProductPtr> m_nimboProducts;
    std::map<std::string, std::shared_ptr<ZDServer::Server::ProductCategory>> m_productCategories;
    std::unique_ptr<ZDServer::Requests::ProductServer> m_productServer;
    InventoryItemManager* m_inventoryItemManager = nullptr;
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    BalanceReader m_balance;
    ProductPtr m_purchaseInProgress;
    FinishedCallback m_finishedCallback;
    ZDAnalytics::Analytics::AnalyticsHandler* m_analyticsHandler = nullptr;
};

}  // namespace ZDMarket
