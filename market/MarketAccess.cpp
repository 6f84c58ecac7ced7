// The market access object's definitions: each call forwards to the market manager, or answers the
// default without one.
#include "core/access/MarketAccess.h"

#include "market/MarketManager.h"

namespace ZDCore {

// Keeps a borrowed pointer that may be null; the manager belongs to the market start-up step and
// has to outlive the calls made here.
Umbrella::MarketAccess::MarketAccess(ZDMarket::MarketManager* marketManager) : m_marketManager(marketManager) {}

int Umbrella::MarketAccess::GetBalanceForCurrency(const std::string& currencyCode) const {
    // A result of 0 can mean an empty balance as well as a missing manager, so it does not prove
    // that the market is running.
    return m_marketManager ? m_marketManager->GetBalanceForCurrency(currencyCode) : 0;
}
bool Umbrella::MarketAccess::CanAffordProduct(const ZDServer::Server::Product& product) const {
    return m_marketManager && m_marketManager->CanAffordProduct(&product);
}
void Umbrella::MarketAccess::DoCurrencyTransaction(const std::string& currencyCode, int amount,
                                                   const std::string& description) {
    if (m_marketManager) m_marketManager->DoCurrencyTransaction(currencyCode, amount, description);
}
// Null stands for a missing manager as well as for an unknown ID, so callers have to test the
// result before using it.
std::shared_ptr<ZDServer::Server::Product> Umbrella::MarketAccess::GetProductWithClientID(const std::string& clientID) const {
    return m_marketManager ? m_marketManager->GetProductWithClientID(clientID) : nullptr;
}
std::shared_ptr<ZDServer::Server::Product> Umbrella::MarketAccess::GetProductWithCode(const std::string& code) const {
    return m_marketManager ? m_marketManager->GetProductWithCode(code) : nullptr;
}

}  // namespace ZDCore
