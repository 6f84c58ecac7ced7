/*
 * Reads price and grants off a product by walking its costs and side effects, treating a null
 * product, list or entry as absent.
 */
#include "server/ProductExtensions.h"

namespace ZDServer::Server {

int ProductExtensions::GetCost(const Product* product) {
    // -1 keeps a missing price apart from a cost of 0. Only the first cost counts, even if it is
    // null and a later one is not.
    if (!product || !product->costs || product->costs->empty() || !product->costs->front()) return -1;
    return product->costs->front()->value;
}

std::string ProductExtensions::GetCostCurrency(const Product* product) {
    if (!product || !product->costs || product->costs->empty() || !product->costs->front()) return {};
    return product->costs->front()->relatedCode;
}

std::vector<std::string> ProductExtensions::GetInventoryItemCodes(const Product* product) {
    std::vector<std::string> codes;
    if (!product || !product->sideEffects) return codes;
    for (const auto& effect : *product->sideEffects)
        if (effect) codes.push_back(effect->relatedCode);
    return codes;
}

int ProductExtensions::GetCurrencyQuantity(const Product* product, const std::string& currencyCode) {
    int sum = 0;
    if (!product || !product->sideEffects) return sum;
    // Side effects of coin 100, gem 5 and coin 50 give 150 for "coin".
    for (const auto& effect : *product->sideEffects)
        if (effect && effect->relatedCode == currencyCode) sum += effect->quantity;
    return sum;
}

}  // namespace ZDServer::Server
