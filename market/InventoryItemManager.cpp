/*
 * Combines the item catalogue, the confirmed quantities of the last inventory response and the
 * pending changes of the mutation history into answers about what the player has. Initialise
 * requests catalogue and inventory, and does so again on each NewPlayer event. They arrive through
 * separate callbacks, so a query may run while either is absent; it then works with what is there
 * or gives null, zero, false or an empty result. Purchases go to the history and leave the
 * confirmed quantities alone.
 */
#include "market/InventoryItemManager.h"

#include "core/Debugger.h"
#include "market/MarketEvents.h"
#include "market/MutationHistoryManager.h"
#include "server/ProductExtensions.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"

namespace ZDMarket {

using namespace ZDServer::Server;

InventoryItemManager::~InventoryItemManager() { ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this); }

void InventoryItemManager::Initialise(MutationHistoryManager* mutationHistoryManager) {
    // The history may be null: pending changes then count as 0 and purchases from a product do
    // nothing.
    m_mutationHistoryManager = mutationHistoryManager;
    m_inventoryServer = std::make_unique<ZDServer::Requests::InventoryServer>(this);
    Fetch();
    ZDServer::Events::ServerEvents::NewPlayer.Subscribe(this, [this](const auto&) { Fetch(); });
}

void InventoryItemManager::Fetch() {
    m_inventoryServer->GetInventoryItems(0);
    m_inventoryServer->GetInventory(0);
}

void InventoryItemManager::SetInventoryItems(const Records<InventoryItem>& items, const Records<InventoryGroup>& groups,
                                             const Records<InventoryCategory>& categories,
                                             const Records<ItemRarity>& rarities) {
    // Creates a new empty vector even when `items` is empty, so an answer without items differs
    // from nullopt, which means no answer yet.
    m_inventoryItems.emplace();
    m_inventoryItemsByCode.clear();
    for (const auto& item : items) {
        if (!item) continue;
        m_inventoryItems->push_back(item);
        // emplace keeps the first record of a code. A repeated one is reported and stays in the
        // ordered list, but lookup by code returns the first.
        if (!m_inventoryItemsByCode.emplace(item->code, item).second)
            ZDCore::Debugger::Error("the inventory catalogue repeats the item code " + item->code, ZDCore::Subsystem::Market);
    }
    m_inventoryGroups.clear();
    // Groups are keyed by object ID and categories by code, matching the key each lookup below is
    // given.
    for (const auto& group : groups)
        if (group && !m_inventoryGroups.emplace(group->objectID, group).second)
            ZDCore::Debugger::Error("the inventory catalogue repeats a group", ZDCore::Subsystem::Market);
    m_inventoryCategories.clear();
    for (const auto& category : categories)
        if (category && !m_inventoryCategories.emplace(category->code, category).second)
            ZDCore::Debugger::Error("the inventory catalogue repeats a category code", ZDCore::Subsystem::Market);
    m_itemRarities.clear();
    for (const auto& rarity : rarities)
        if (rarity) m_itemRarities.push_back(rarity);
    // Raised after all four collections are replaced, so a listener that reads them back does not
    // meet a mix of old and new records.
    MarketEvents::InventoryItemsFetched.Raise();
}

void InventoryItemManager::InventorySuccess(const ResponsePtr& handler) {
    m_responseObjectHandler = handler;
    MarketEvents::InventoryFetched.Raise();
}

// Stores the cached answer without raising InventoryFetched, unlike InventorySuccess.
void InventoryItemManager::InventoryCacheSuccess(const ResponsePtr& handler) { m_responseObjectHandler = handler; }

std::shared_ptr<Inventory> InventoryItemManager::GetInventory() const {
    if (!m_responseObjectHandler) return nullptr;
    // Hit 0 takes precedence; the helper object is used only when the response has no such hit.
    if (auto inventory = m_responseObjectHandler->GetHitFromIndex<Inventory>(0)) return inventory;
    return m_responseObjectHandler->GetHelperObject<Inventory>();
}

int InventoryItemManager::GetConfirmedQuantity(const std::string& code) const {
    auto inventory = GetInventory();
    if (!inventory || !inventory->balances) return 0;
    auto it = inventory->balances->find(code);
    return it == inventory->balances->end() ? 0 : it->second;
}

bool InventoryItemManager::Holds(const std::string& code) const {
    const int pending = m_mutationHistoryManager ? m_mutationHistoryManager->GetInventoryMutation(code) : 0;
    // The two quantities are tested separately, not summed: with 1 confirmed and -1 pending the
    // item counts as held, although the quantity query gives 0.
    return GetConfirmedQuantity(code) != 0 || pending != 0;
}

InventoryItemManager::ItemPtr InventoryItemManager::GetInventoryItem(const std::string& code) const {
    auto it = m_inventoryItemsByCode.find(code);
    return it == m_inventoryItemsByCode.end() ? nullptr : it->second;
}

InventoryItemManager::ItemPtr InventoryItemManager::GetInventoryItemWithClientID(const std::string& clientID) const {
    if (!m_inventoryItems) return nullptr;
    // Client IDs have no index, so this scans in answer order and the first match wins.
    for (const auto& item : *m_inventoryItems)
        if (item->clientID == clientID) return item;
    return nullptr;
}

std::vector<InventoryItemManager::ItemPtr> InventoryItemManager::GetInventoryItemsByCategory(const std::string& categoryCode) const {
    std::vector<ItemPtr> out;
    auto category = m_inventoryCategories.find(categoryCode);
    if (!m_inventoryItems || category == m_inventoryCategories.end()) return out;
    // Items refer to their category by object ID, so the code is first resolved to a category
    // record and its ID compared here.
    for (const auto& item : *m_inventoryItems)
        if (item->itemCategoryID == category->second->objectID) out.push_back(item);
    return out;
}

std::vector<InventoryItemManager::ItemPtr> InventoryItemManager::GetInventoryItemsByRarity(const std::string& rarity) const {
    std::vector<ItemPtr> out;
    std::shared_ptr<ItemRarity> found;
    // The loop runs to the end, so the last rarity with a matching code is used.
    for (const auto& r : m_itemRarities)
        if (r->code == rarity) found = r;
    if (!m_inventoryItems || !found) return out;
    for (const auto& item : *m_inventoryItems)
        if (item->itemRarityID == found->objectID) out.push_back(item);
    return out;
}

std::string InventoryItemManager::GetCategoryCode(const std::string& categoryID) const {
    std::string code;
    // The map is keyed by code, so finding a category by ID takes a full scan; an unknown ID gives
    // an empty string.
    for (const auto& [key, category] : m_inventoryCategories)
        if (category->objectID == categoryID) code = category->code;
    return code;
}

std::shared_ptr<ItemRarity> InventoryItemManager::GetInventoryItemRarietyWithID(const std::string& id) const {
    for (const auto& r : m_itemRarities)
        if (r->objectID == id) return r;
    return nullptr;
}

std::shared_ptr<ItemRarity> InventoryItemManager::GetInventoryItemRarietyWithClientID(const std::string& clientID) const {
    if (!m_inventoryItems) return nullptr;
    // An item whose rarity ID is unknown does not end the search: a later item with the same
    // client ID can still supply the rarity.
    for (const auto& item : *m_inventoryItems)
        if (item->clientID == clientID)
            if (auto rarity = GetInventoryItemRarietyWithID(item->itemRarityID)) return rarity;
    return nullptr;
}

std::shared_ptr<InventoryGroup> InventoryItemManager::GetInventoryItemGroupWithGroupID(const std::string& groupID) const {
    auto it = m_inventoryGroups.find(groupID);
    return it == m_inventoryGroups.end() ? nullptr : it->second;
}

bool InventoryItemManager::GetPlayerOwnsInventoryItem(const InventoryItem* item) const {
    return item && Holds(item->code);
}

int InventoryItemManager::GetPlayerInventoryQuantityOfInventoryItem(const InventoryItem* item) const {
    if (!item) return 0;
    const int pending = m_mutationHistoryManager ? m_mutationHistoryManager->GetInventoryMutation(item->code) : 0;
    // Pending changes are signed, so 3 confirmed and -1 pending give 2.
    return GetConfirmedQuantity(item->code) + pending;
}

bool InventoryItemManager::HasPurchasedProduct(const Product* product) const {
    // Without the test for an empty list, a product that grants nothing would pass the loop below
    // and count as purchased.
    if (!product || !product->sideEffects || product->sideEffects->empty()) return false;
    for (const std::string& code : ProductExtensions::GetInventoryItemCodes(product))
        if (!Holds(code)) return false;
    return true;
}

void InventoryItemManager::PurchaseInventoryItemsFromProduct(const Product* product) {
    if (!product || !product->sideEffects || !m_mutationHistoryManager) return;
    // Effects are not merged: two effects with the same code make two transactions, each with its
    // own quantity.
    for (const auto& effect : *product->sideEffects)
        if (effect) m_mutationHistoryManager->DoInventoryTransaction(effect->relatedCode, effect->quantity);
}

}  // namespace ZDMarket
