// The market manager is not part of this build yet: balances are 0 and the catalogue is empty.
#include "core/access/MarketAccess.h"

namespace ZDCore {

Umbrella::MarketAccess::MarketAccess(ZDMarket::MarketManager* marketManager) : m_marketManager(marketManager) {}

int Umbrella::MarketAccess::GetBalanceForCurrency(const std::string&) const { return 0; }
bool Umbrella::MarketAccess::CanAffordProduct(const ZDServer::Server::Product&) const { return false; }
void Umbrella::MarketAccess::DoCurrencyTransaction(const std::string&, int, const std::string&) {}
std::shared_ptr<ZDServer::Server::Product> Umbrella::MarketAccess::GetProductWithClientID(const std::string&) const {
    return nullptr;
}
std::shared_ptr<ZDServer::Server::Product> Umbrella::MarketAccess::GetProductWithCode(const std::string&) const {
    return nullptr;
}

}  // namespace ZDCore
