/*
 * Keeps the latest bank response and reads currency balances out of it on demand. Initialise
 * creates the endpoint wrapper, requests the bank and the currencies, and repeats the requests on
 * each NewPlayer event. Answers come back through the delegate methods, where a bank answer
 * replaces the held response as a whole.
 */
#include "market/BankManager.h"

#include "market/MarketEvents.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"

namespace ZDMarket {

// The subscribed callback captures `this`, so it has to be removed before the object is gone.
BankManager::~BankManager() { ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this); }

void BankManager::Initialise() {
    m_bankServer = std::make_unique<ZDServer::Requests::BankServer>(this);
    Fetch();
    ZDServer::Events::ServerEvents::NewPlayer.Subscribe(this, [this](const auto&) { Fetch(); });
}

void BankManager::Fetch() {
    m_bankServer->GetBank(0);
    m_bankServer->GetCurrencies();
}

std::shared_ptr<ZDServer::Server::Bank> BankManager::GetBank() const {
    if (!m_responseObjectHandler) return nullptr;
    if (auto bank = m_responseObjectHandler->GetHitFromIndex<ZDServer::Server::Bank>(0)) return bank;
    return m_responseObjectHandler->GetHelperObject<ZDServer::Server::Bank>();
}

int BankManager::GetCurrencyBalance(const std::string& currencyCode) const {
    auto bank = GetBank();
    if (!bank || !bank->balances) return 0;
    auto it = bank->balances->find(currencyCode);
    return it == bank->balances->end() ? 0 : it->second;
}

void BankManager::GetBankSuccess(const ZDServer::Server::ResponsePtr& handler) {
    m_responseObjectHandler = handler;
    MarketEvents::BankFetched.Raise();
}

// A cached answer replaces the response without raising BankFetched, so listeners of that event
// are not told.
void BankManager::GetBankCacheSuccess(const ZDServer::Server::ResponsePtr& handler) { m_responseObjectHandler = handler; }

void BankManager::GetCurrenciesSuccess(const std::vector<std::shared_ptr<ZDServer::Server::Currency>>& currencies) {
    // The event is raised once per list entry and carries no currency: three entries raise it
    // three times, an empty list not at all.
    for (std::size_t i = 0; i < currencies.size(); ++i) MarketEvents::CurrencyUpdated.Raise();
}

}  // namespace ZDMarket
