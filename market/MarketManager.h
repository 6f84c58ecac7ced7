#pragma once
// The market: the single entry point of the virtual economy. It owns the catalogue, the bank, the inventory
// and the mutation history and answers balance, ownership and catalogue questions; balances are the
// confirmed bank balance plus the pending changes, never below 0.
//
// Ownership: owned by the market start-up step; owns its four managers. Main thread only.
#include <memory>
#include <string>

#include "market/BankManager.h"
#include "market/InventoryItemManager.h"
#include "market/MutationHistoryManager.h"
#include "market/ProductManager.h"

namespace ZDMarket {

/// The market's scene hook (none of its operations are needed by this game).
class MarketInterface {
public:
    virtual ~MarketInterface() = default;
};

/// The market facade.
class MarketManager {
public:
    MarketManager();
    ~MarketManager();
    MarketManager(const MarketManager&) = delete;
    MarketManager& operator=(const MarketManager&) = delete;

    /// Creates the managers and initialises the history, the bank, the inventory and the catalogue, in that
    /// order (each fetches its data).
    void Initialise();
    void SetAnalyticsHandler(ZDAnalytics::Analytics::AnalyticsHandler* handler);

    /// max(0, confirmed + pending) of `currencyCode`.
    int GetBalanceForCurrency(const std::string& currencyCode) const;
    bool CanAffordProduct(const ZDServer::Server::Product* product) const;
    /// Records a currency change (see MutationHistoryManager::DoBankTransaction).
    void DoCurrencyTransaction(const std::string& currencyCode, int amount, const std::string& description);
    bool HasPurchasedProduct(const ZDServer::Server::Product* product) const;
    bool HasPurchasedProductWithClientID(const std::string& clientID) const;
    ProductManager::ProductPtr GetProductWithClientID(const std::string& clientID) const;
    ProductManager::ProductPtr GetProductWithCode(const std::string& code) const;
    void BuyProduct(const ProductManager::ProductPtr& product, ProductManager::FinishedCallback finishedCallback);

    /// The managers (null before Initialise).
    ProductManager* GetProductManager() const { return m_productManager.get(); }
    BankManager* GetBankManager() const { return m_bankManager.get(); }
    InventoryItemManager* GetInventoryItemManager() const { return m_inventoryItemManager.get(); }
    MutationHistoryManager* GetMutationHistoryManager() const { return m_mutationHistoryManager.get(); }

private:
    std::unique_ptr<ProductManager> m_productManager;
    std::unique_ptr<BankManager> m_bankManager;
    std::unique_ptr<InventoryItemManager> m_inventoryItemManager;
    std::unique_ptr<MutationHistoryManager> m_mutationHistoryManager;
};

}  // namespace ZDMarket
