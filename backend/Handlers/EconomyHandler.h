#pragma once
// The economy endpoints: the catalogue ("products", "currencies", "inventory-items"), the player's "bank" and
// "inventory" (GET), and "partial-online-data" (POST), the client's upload of its own balance changes.
//
// The catalogue comes from the file "economy.json" in the content folder (the built-in catalogue of
// backend/Content/economy.json when there is none):
//   {"currencies": [...], "product_categories": [...], "products": [...], "inventory_items": [...],
//    "inventory_groups": [...], "inventory_categories": [...], "item_rarities": [...]}
// each entry a record with a unique "object_id" and the record's own keys. Answers: products as hits with
// their categories as helpers; currencies as hits; inventory items as hits with groups, categories and
// rarities as helpers. A currency's "gifted_at_registration" is the player's opening balance.
//
// Upload args: "queue": [{"mutation_index": int >= 1, "object_type": "bank" | "base_inventory",
// "parameters": {"type": "transaction", "amount": int, "description": text, "currency_code" | "item_code"}}],
// optional "returned_object_types": ["bank", "base_inventory"]. Any element that is malformed, names a code
// the catalogue does not have, repeats an index, or carries an amount beyond +-MAX_AMOUNT answers 400 and
// nothing is applied; so does an upload that would take a balance out of the 32-bit range. The answer: the
// mutation-history record first in the order, then the bank and inventory records asked for.
//
// Ownership: owns its content source; borrows the stores. Thread-safe.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "backend/Api.h"
#include "backend/Content/ContentSource.h"
#include "backend/Storage/EconomyStore.h"
#include "backend/Storage/RecordStore.h"

namespace Nimbo {

/// The economy endpoints.
class EconomyHandler {
public:
    static constexpr const char* FILE_NAME = "economy.json";
    /// The largest amount one mutation may carry either way.
    static constexpr int64_t MAX_AMOUNT = 1000000000;
    /// The built-in catalogue's JSON text.
    static const char* DefaultCatalogue();

    EconomyHandler(RecordStore& records, EconomyStore& economy, const std::string& contentDir);
    ~EconomyHandler();

    /// Reads the catalogue at start-up; false, with `error` set, when the file exists but is unusable.
    bool Load(int64_t nowMs, std::string& error);
    /// Reads it again now (admin reload).
    bool Reload(int64_t nowMs, std::string& error);

    ApiResult GetProducts(const ApiRequest& request);
    ApiResult GetCurrencies(const ApiRequest& request);
    ApiResult GetInventoryItems(const ApiRequest& request);
    ApiResult GetBank(const ApiRequest& request);
    ApiResult GetInventory(const ApiRequest& request);
    ApiResult PostPartialOnlineData(const ApiRequest& request);

    /// The catalogue as served, rebuilt from the file whenever it changes.
    struct Catalogue {
        std::shared_ptr<const PreparedResources> products, currencies, inventoryItems;
        std::set<std::string> currencyCodes, itemCodes;
        std::map<std::string, int64_t> gifts;  ///< currency code -> gifted at registration
    };

    /// One of the player's economy records ("bank", "base_inventory" or "mutation_history_data") as the
    /// client receives it.
    static JsonTable RecordTable(const EconomyState& state, const std::string& playerId, const char* type);

private:
    class Source;
    std::shared_ptr<const Catalogue> Current(int64_t nowMs);
    ApiResult CatalogueAnswer(const ApiRequest& request, std::shared_ptr<const PreparedResources> Catalogue::*part);
    ApiResult StateAnswer(const EconomyState& state, const std::string& playerId, bool history, bool bank,
                          bool inventory);

    EconomyStore& m_economy;
    std::unique_ptr<Source> m_source;
    std::mutex m_catalogueMutex;  // guards m_catalogue (held only to copy the pointer)
    std::shared_ptr<const Catalogue> m_catalogue;
    friend class Source;
};

}  // namespace Nimbo
