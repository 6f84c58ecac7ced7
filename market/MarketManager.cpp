/*
 * Routes each market question or command to the manager that can answer it, and does the one
 * calculation that needs two of them: the spendable balance. The product manager gets that balance
 * back through a callback, so purchases and balance displays work from the same number. Until
 * Initialise has run, queries answer 0, false or null and commands do nothing.
 */
#include "market/MarketManager.h"

#include <algorithm>

namespace ZDMarket {

MarketManager::MarketManager() = default;
// Members are destroyed in reverse order of declaration, so the history goes first and the product
// manager last. The product manager's raw pointers are stale by then, and its destructor must not
// use them.
MarketManager::~MarketManager() = default;

void MarketManager::Initialise() {
    // All four objects exist before the first one is initialised, because the raw pointers handed
    // over below must already be valid.
    m_productManager = std::make_unique<ProductManager>();
    m_bankManager = std::make_unique<BankManager>();
    m_inventoryItemManager = std::make_unique<InventoryItemManager>();
    m_mutationHistoryManager = std::make_unique<MutationHistoryManager>();
    m_mutationHistoryManager->Initialise();
    m_bankManager->Initialise();
    m_inventoryItemManager->Initialise(m_mutationHistoryManager.get());
    m_productManager->Initialise(m_inventoryItemManager.get(), m_mutationHistoryManager.get(),
                                 [this](const std::string& code) { return GetBalanceForCurrency(code); });
}

void MarketManager::SetAnalyticsHandler(ZDAnalytics::Analytics::AnalyticsHandler* handler) {
    // The handler is not remembered here, so a call before Initialise has no effect.
    if (m_productManager) m_productManager->SetAnalyticsHandler(handler);
}

int MarketManager::GetBalanceForCurrency(const std::string& currencyCode) const {
    if (!m_bankManager || !m_mutationHistoryManager) return 0;
    // The sum is made in 64 bits so that it cannot overflow before the clamp. For example, 100
    // confirmed and -130 pending gives 0, and 2000000000 plus 500000000 gives 2147483647.
    const int64_t sum = static_cast<int64_t>(m_bankManager->GetCurrencyBalance(currencyCode)) +
                        m_mutationHistoryManager->GetBankMutation(currencyCode);
    return static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

bool MarketManager::CanAffordProduct(const ZDServer::Server::Product* product) const {
    return m_productManager && m_productManager->CanAffordProduct(product);
}

void MarketManager::DoCurrencyTransaction(const std::string& currencyCode, int amount, const std::string& description) {
    if (m_mutationHistoryManager) m_mutationHistoryManager->DoBankTransaction(currencyCode, amount, description);
}

bool MarketManager::HasPurchasedProduct(const ZDServer::Server::Product* product) const {
    return m_inventoryItemManager && m_inventoryItemManager->HasPurchasedProduct(product);
}

bool MarketManager::HasPurchasedProductWithClientID(const std::string& clientID) const {
    auto product = GetProductWithClientID(clientID);
    return product && HasPurchasedProduct(product.get());
}

ProductManager::ProductPtr MarketManager::GetProductWithClientID(const std::string& clientID) const {
    return m_productManager ? m_productManager->GetProductWithClientID(clientID) : nullptr;
}

ProductManager::ProductPtr MarketManager::GetProductWithCode(const std::string& code) const {
    return m_productManager ? m_productManager->GetProductWithCode(code) : nullptr;
}

void MarketManager::BuyProduct(const ProductManager::ProductPtr& product, ProductManager::FinishedCallback finishedCallback) {
    if (m_productManager) m_productManager->BuyProduct(product, std::move(finishedCallback));
}

}  // namespace ZDMarket
