#pragma once
// The bank endpoint wrapper: the player's bank ("bank", within this wrapper's request group) and the
// currency list ("currencies", always asked of the network). Its callbacks only forward to the delegate.
//
// Ownership: owned by the bank manager, whose delegate outlives it; answers that arrive after the wrapper
// is gone reach nobody. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/BaseServer.h"
#include "server/EconomyRecords.h"
#include "server/QueueItem.h"

namespace ZDServer::Requests {

/// The bank endpoint wrapper.
class BankServer : public BaseServer {
public:
    /// Where the outcomes go. Main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetBankSuccess(const Server::ResponsePtr& handler) = 0;
        virtual void GetBankCacheSuccess(const Server::ResponsePtr& handler) = 0;
        virtual void GetBankFail() = 0;
        /// The answer's hits as currencies, in hit order (network and stored answers alike).
        virtual void GetCurrenciesSuccess(const std::vector<std::shared_ptr<Server::Currency>>& currencies) = 0;
        virtual void GetCurrenciesFail() = 0;
    };

    explicit BankServer(IDelegate* iDelegate);
    BankServer(const BankServer&) = delete;
    BankServer& operator=(const BankServer&) = delete;

    /// Asks for the bank; a stored answer up to `cacheTime` ms old counts as fresh. Answers the queue key.
    std::string GetBank(int64_t cacheTime);
    /// Asks for the currencies. Answers the queue key.
    std::string GetCurrencies();

private:
    IDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ZDServer::Requests
