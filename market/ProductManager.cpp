/*
 * Holds the product catalogue and carries out purchases against it. TakeCatalogue replaces the
 * products and categories from a server answer, and the lookups search that list in its order.
 * BuyProduct checks the product, records the items and the cost through the inventory and history
 * managers, and reports through Finish. The balance comes from a callback, so Initialise has to
 * supply it before anything can be afforded at a price above 0.
 */
#include "market/ProductManager.h"

#include <exception>

#include "core/Debugger.h"
#include "market/InventoryItemManager.h"
#include "market/MutationHistoryManager.h"
#include "server/ProductExtensions.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"

namespace ZDMarket {

using namespace ZDServer::Server;

// The subscription's lambda captures this object and must not outlive it.
ProductManager::~ProductManager() { ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this); }

void ProductManager::Initialise(InventoryItemManager* inventoryItemManager,
                                MutationHistoryManager* mutationHistoryManager, BalanceReader balance) {
    m_inventoryItemManager = inventoryItemManager;
    m_mutationHistoryManager = mutationHistoryManager;
    m_balance = std::move(balance);
    m_productServer = std::make_unique<ZDServer::Requests::ProductServer>(this);
    GetServerProducts(0);
    ZDServer::Events::ServerEvents::NewPlayer.Subscribe(this, [this](const auto&) { GetServerProducts(0); });
}

void ProductManager::GetServerProducts(int64_t cacheTime) {
    if (m_productServer) m_productServer->GetProducts(cacheTime);
}

void ProductManager::TakeCatalogue(const ResponsePtr& handler) {
    // A null answer keeps the current catalogue, while an answer without products empties it.
    if (!handler) return;
    m_productCategories.clear();
    for (const auto& category : handler->GetHelperObjects<ProductCategory>())
        m_productCategories[category->objectID] = category;
    m_nimboProducts.clear();
    // Null hits are left out, which lets the loops below use each product without a check.
    for (int i = 0; i < handler->GetNumHits(); ++i)
        if (auto product = handler->GetHitFromIndex<Product>(i)) m_nimboProducts.push_back(std::move(product));
}

std::vector<ProductManager::ProductPtr> ProductManager::GetAllShopProducts(bool includeInactive) const {
    std::vector<ProductPtr> out;
    for (const auto& p : m_nimboProducts)
        if (p->showInShop && (p->active || includeInactive)) out.push_back(p);
    return out;
}

std::vector<ProductManager::ProductPtr> ProductManager::GetAllShopProducts(const std::string& category,
                                                                           bool includeInactive) const {
    std::vector<ProductPtr> out;
    for (const auto& p : GetAllShopProducts(includeInactive)) {
        // A product names its category by object ID, but callers ask by category code, so the ID
        // is resolved first. Products with an unknown category are left out.
        auto it = m_productCategories.find(p->category);
        if (it != m_productCategories.end() && it->second && it->second->code == category) out.push_back(p);
    }
    return out;
}

ProductManager::ProductPtr ProductManager::GetProductWithClientID(const std::string& clientID) const {
    // The first match wins, and inactive or hidden products are found too.
    for (const auto& p : m_nimboProducts)
        if (p->clientID == clientID) return p;
    return nullptr;
}

ProductManager::ProductPtr ProductManager::GetProductWithCode(const std::string& code) const {
    for (const auto& p : m_nimboProducts)
        if (p->code == code) return p;
    return nullptr;
}

bool ProductManager::CanAffordProduct(const Product* product) const {
    const std::string currency = ProductExtensions::GetCostCurrency(product);
    // A product without a cost currency is never affordable, whereas a cost of 0 in a named
    // currency passes even with a balance of 0.
    if (currency.empty()) return false;
    return (m_balance ? m_balance(currency) : 0) >= ProductExtensions::GetCost(product);
}

void ProductManager::BuyProduct(const ProductPtr& product, FinishedCallback finishedCallback) {
    if (!product) return;
    m_finishedCallback = std::move(finishedCallback);
    PurchaseResult result = PurchaseResult::CANNOT_AFFORD;
    const int cost = ProductExtensions::GetCost(product.get());
    // Consumables skip the ownership test, so they can be bought repeatedly.
    const bool owned = !product->consumable && m_inventoryItemManager &&
                       m_inventoryItemManager->HasPurchasedProduct(product.get());
    if (!product->active || owned || (cost < 0 && !ProductExtensions::GetCostCurrency(product.get()).empty())) {
        // Not on sale, already owned for good, or a price that would pay the buyer.
        result = PurchaseResult::ERROR;
    } else if (CanAffordProduct(product.get())) {
        // Set only on this path, so the callback receives a null product with any result other
        // than SUCCESS.
        m_purchaseInProgress = product;
        if (m_inventoryItemManager) m_inventoryItemManager->PurchaseInventoryItemsFromProduct(product.get());
        // A cost of 30 is recorded as -30. A spend makes an upload due, so item changes recorded
        // just before can travel in the same batch. A cost of 0 records no bank entry.
        if (m_mutationHistoryManager)
            m_mutationHistoryManager->DoBankTransaction(ProductExtensions::GetCostCurrency(product.get()), -cost,
                                                        product->name);
        result = PurchaseResult::SUCCESS;
    }
    Finish(result);
}

void ProductManager::Finish(PurchaseResult result) {
    ProductPtr product = std::move(m_purchaseInProgress);
    m_purchaseInProgress.reset();
    if (result == PurchaseResult::NONE || !m_finishedCallback) return;
    // Moved out and cleared before the call, so the callback can start another purchase without
    // its new callback being overwritten.
    FinishedCallback callback = std::move(m_finishedCallback);
    m_finishedCallback = nullptr;
    // The purchase is already recorded by now, so an exception from the callback is logged and
    // does not reach the buyer's code.
    try {
        callback(product, result);
    } catch (const std::exception& e) {
        ZDCore::Debugger::Error(std::string("a purchase callback threw: ") + e.what(), ZDCore::Subsystem::Market);
    } catch (...) {
        ZDCore::Debugger::Error("a purchase callback threw", ZDCore::Subsystem::Market);
    }
}

}  // namespace ZDMarket
