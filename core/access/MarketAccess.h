#pragma once
// The market access object: balances, affordability, currency changes and catalogue look-ups, through
// the market manager. Without a manager balances are 0, nothing is affordable, transactions do nothing
// and look-ups answer null.
#include <memory>
#include <string>

#include "core/Umbrella.h"

namespace ZDCore {

/// Market access. Ownership: owned by the Umbrella; refers to the manager owned by Bootstrap.
class Umbrella::MarketAccess {
public:
    /// Wraps the market manager (may be null).
    explicit MarketAccess(ZDMarket::MarketManager* marketManager);

    /// The balance of `currencyCode` (never negative); 0 without a manager.
    int GetBalanceForCurrency(const std::string& currencyCode) const;
    /// True when the balance covers the product's cost.
    bool CanAffordProduct(const ZDServer::Server::Product& product) const;
    /// Records a change of `amount` in `currencyCode` with a description.
    void DoCurrencyTransaction(const std::string& currencyCode, int amount, const std::string& description);
    /// The first catalogue product with that client id, or null.
    std::shared_ptr<ZDServer::Server::Product> GetProductWithClientID(const std::string& clientID) const;
    /// The first catalogue product with that code, or null.
    std::shared_ptr<ZDServer::Server::Product> GetProductWithCode(const std::string& code) const;

    /// The manager, or nullptr.
    ZDMarket::MarketManager* GetMarketManager() const { return m_marketManager; }

private:
    ZDMarket::MarketManager* m_marketManager;
};

}  // namespace ZDCore
