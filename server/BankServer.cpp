/*
 * Turns bank and currency queries into Economy requests and passes each outcome to a single
 * delegate, with every callback first testing a weak token so that an answer arriving after the
 * wrapper's destruction is dropped.
 */
#include "server/BankServer.h"

#include "server/Economy.h"
#include "server/ResponseObjectHandler.h"

namespace ZDServer::Requests {

BankServer::BankServer(IDelegate* iDelegate) : BaseServer("ZDServer.Requests.BankServer"), m_delegate(iDelegate) {}

std::string BankServer::GetBank(int64_t cacheTime) {
    BaseOptions options;
    options.requestGroupId = m_requestGroupId;
    options.cacheTimeOut = cacheTime;
    // The lambdas capture a raw `this`, so the token must be tested before m_delegate is read;
    // m_alive dies with the wrapper, which expires it.
    std::weak_ptr<bool> alive = m_alive;
    return Economy::GetBank(
        options, [this, alive](const ZDCore::Utils::JsonTable&) { if (!alive.expired() && m_delegate) m_delegate->GetBankFail(); },
        [this, alive](const Server::ResponsePtr& a) { if (!alive.expired() && m_delegate) m_delegate->GetBankSuccess(a); },
        [this, alive](const Server::ResponsePtr& a) { if (!alive.expired() && m_delegate) m_delegate->GetBankCacheSuccess(a); });
}

std::string BankServer::GetCurrencies() {
    BaseOptions options;
    options.cacheTimeOut = 0;
    std::weak_ptr<bool> alive = m_alive;
    auto deliver = [this, alive](const Server::ResponsePtr& a) {
        if (alive.expired() || !m_delegate) return;
        std::vector<std::shared_ptr<Server::Currency>> list;
        // A null answer skips the loop and still reports success with an empty list. Hits that do
        // not come back as a Currency are left out.
        for (int i = 0; a && i < a->GetNumHits(); ++i)
            if (auto currency = a->GetHitFromIndex<Server::Currency>(i)) list.push_back(std::move(currency));
        m_delegate->GetCurrenciesSuccess(list);
    };
    return Economy::GetCurrencies(
        options, [this, alive](const ZDCore::Utils::JsonTable&) { if (!alive.expired() && m_delegate) m_delegate->GetCurrenciesFail(); },
        deliver, deliver);
}

}  // namespace ZDServer::Requests
