#pragma once
// The bank: the last bank answer of the backend (the confirmed balances) and the currency list fetches.
// Fetches the bank (cache timeout 0) and the currencies at start and again for every new player.
//
// Ownership: owned by the market manager; owns its endpoint wrapper. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "server/BankServer.h"

namespace ZDMarket {

/// The confirmed currency balances.
class BankManager : public ZDServer::Requests::BankServer::IDelegate {
public:
    BankManager() = default;
    ~BankManager() override;
    BankManager(const BankManager&) = delete;
    BankManager& operator=(const BankManager&) = delete;

    /// Creates the wrapper, fetches the bank and the currencies, follows new players.
    void Initialise();
    /// The confirmed balance of `currencyCode`; 0 without an answer, a record, a balances map or an entry.
    int GetCurrencyBalance(const std::string& currencyCode) const;
    /// The bank record of the last answer (hit 0, else the helper of type Bank), or null.
    std::shared_ptr<ZDServer::Server::Bank> GetBank() const;

    void GetBankSuccess(const ZDServer::Server::ResponsePtr& handler) override;
    void GetBankCacheSuccess(const ZDServer::Server::ResponsePtr& handler) override;
    void GetBankFail() override {}
    void GetCurrenciesSuccess(const std::vector<std::shared_ptr<ZDServer::Server::Currency>>& currencies) override;
    void GetCurrenciesFail() override {}

private:
    void Fetch();

    std::unique_ptr<ZDServer::Requests::BankServer> m_bankServer;
    ZDServer::Server::ResponsePtr m_responseObjectHandler;
};

}  // namespace ZDMarket
