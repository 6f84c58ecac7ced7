#pragma once
// The inventory: the inventory catalogue (items, groups, categories, rarities) and the last inventory
// answer (the confirmed quantities), plus ownership tests that add the pending changes of the mutation
// history. Fetches both (cache timeout 0) at start and again for every new player.
//
// Ownership: owned by the market manager; owns its endpoint wrapper; borrows the mutation history (owned by
// the market manager too). Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/InventoryServer.h"

namespace ZDMarket {

class MutationHistoryManager;

/// The inventory catalogue and the player's inventory.
class InventoryItemManager : public ZDServer::Requests::InventoryServer::IDelegate {
public:
    using ItemPtr = std::shared_ptr<ZDServer::Server::InventoryItem>;
    template <class T>
    using Records = ZDServer::Requests::InventoryServer::Records<T>;

    InventoryItemManager() = default;
    ~InventoryItemManager() override;
    InventoryItemManager(const InventoryItemManager&) = delete;
    InventoryItemManager& operator=(const InventoryItemManager&) = delete;

    /// Keeps the history, creates the wrapper, fetches the catalogue and the inventory, follows new players.
    void Initialise(MutationHistoryManager* mutationHistoryManager);
    /// True once an inventory answer is held.
    bool HasInventory() const { return m_responseObjectHandler != nullptr; }
    /// The catalogue in answer order; nullopt until fetched.
    const std::optional<std::vector<ItemPtr>>& GetInventoryItems() const { return m_inventoryItems; }
    ItemPtr GetInventoryItem(const std::string& code) const;
    ItemPtr GetInventoryItemWithClientID(const std::string& clientID) const;
    std::vector<ItemPtr> GetInventoryItemsByCategory(const std::string& categoryCode) const;
    std::vector<ItemPtr> GetInventoryItemsByRarity(const std::string& rarity) const;
    std::string GetCategoryCode(const std::string& categoryID) const;
    std::shared_ptr<ZDServer::Server::ItemRarity> GetInventoryItemRarietyWithID(const std::string& id) const;
    std::shared_ptr<ZDServer::Server::ItemRarity> GetInventoryItemRarietyWithClientID(const std::string& clientID) const;
    std::shared_ptr<ZDServer::Server::InventoryGroup> GetInventoryItemGroupWithGroupID(const std::string& groupID) const;
    /// True when the confirmed or the pending quantity of the item is non-zero.
    bool GetPlayerOwnsInventoryItem(const ZDServer::Server::InventoryItem* item) const;
    /// Confirmed quantity plus pending changes (0 for a null item).
    int GetPlayerInventoryQuantityOfInventoryItem(const ZDServer::Server::InventoryItem* item) const;
    /// True when the product grants items and the player holds every one of them.
    bool HasPurchasedProduct(const ZDServer::Server::Product* product) const;
    /// One inventory change per side effect of the product, in order.
    void PurchaseInventoryItemsFromProduct(const ZDServer::Server::Product* product);
    /// The confirmed quantity of `code` (0 when unknown).
    int GetConfirmedQuantity(const std::string& code) const;

    void InventorySuccess(const ZDServer::Server::ResponsePtr& handler) override;
    void InventoryCacheSuccess(const ZDServer::Server::ResponsePtr& handler) override;
    void FailedInventory() override {}
    void SetInventoryItems(const Records<ZDServer::Server::InventoryItem>& items,
                           const Records<ZDServer::Server::InventoryGroup>& groups,
                           const Records<ZDServer::Server::InventoryCategory>& categories,
                           const Records<ZDServer::Server::ItemRarity>& rarities) override;
    void FailedInventoryItems() override {}

private:
    void Fetch();
    std::shared_ptr<ZDServer::Server::Inventory> GetInventory() const;
    bool Holds(const std::string& code) const;

    std::unique_ptr<ZDServer::Requests::InventoryServer> m_inventoryServer;
    std::optional<std::vector<ItemPtr>> m_inventoryItems;
    std::map<std::string, ItemPtr> m_inventoryItemsByCode;
    std::map<std::string, std::shared_ptr<ZDServer::Server::InventoryGroup>> m_inventoryGroups;
    std::map<std::string, std::shared_ptr<ZDServer::Server::InventoryCategory>> m_inventoryCategories;
    std::vector<std::shared_ptr<ZDServer::Server::ItemRarity>> m_itemRarities;
    ZDServer::Server::ResponsePtr m_responseObjectHandler;
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
};

}  // namespace ZDMarket
