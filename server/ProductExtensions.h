#pragma once
// Values derived from a catalogue product: its price (the first cost), the inventory items it grants and
// the currency it grants. Static only; every function takes a product that may be null.
#include <string>
#include <vector>

#include "server/EconomyRecords.h"

namespace ZDServer::Server {

/// The kit's own currency codes.
struct Currencies {
    static constexpr const char* CURRENCY_COINS = "coin";
};

/// Derived product values. Static only.
struct ProductExtensions {
    /// `value` of the first cost; -1 when the product (or its first cost) is missing.
    static int GetCost(const Product* product);
    /// `relatedCode` of the first cost; "" when there is none.
    static std::string GetCostCurrency(const Product* product);
    /// `relatedCode` of every non-null side effect, in order.
    static std::vector<std::string> GetInventoryItemCodes(const Product* product);
    /// Sum of `quantity` over the side effects granting `currencyCode` (0 when none).
    static int GetCurrencyQuantity(const Product* product, const std::string& currencyCode);
};

}  // namespace ZDServer::Server
