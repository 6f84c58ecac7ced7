#pragma once
// The inventory endpoint wrapper: the inventory catalogue ("inventory-items": items as hits, their groups,
// categories and rarities as helper objects) and the player's inventory ("inventory"), both within this
// wrapper's request group. Its callbacks only forward to the delegate.
//
// Ownership: owned by the inventory manager, whose delegate outlives it; answers that arrive after the
// wrapper is gone reach nobody. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/BaseServer.h"
#include "server/EconomyRecords.h"
#include "server/QueueItem.h"

namespace ZDServer::Requests {

/// The inventory endpoint wrapper.
class InventoryServer : public BaseServer {
public:
    template <class T>
    using Records = std::vector<std::shared_ptr<T>>;

    /// Where the outcomes go. Main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void InventorySuccess(const Server::ResponsePtr& handler) = 0;
        virtual void InventoryCacheSuccess(const Server::ResponsePtr& handler) = 0;
        virtual void FailedInventory() = 0;
        /// The items (hits, in hit order) and the answer's helper groups, categories and rarities (in helper
        /// order), from a network or a stored answer.
        virtual void SetInventoryItems(const Records<Server::InventoryItem>& items,
                                       const Records<Server::InventoryGroup>& groups,
                                       const Records<Server::InventoryCategory>& categories,
                                       const Records<Server::ItemRarity>& rarities) = 0;
        virtual void FailedInventoryItems() = 0;
    };

    explicit InventoryServer(IDelegate* iDelegate);
    InventoryServer(const InventoryServer&) = delete;
    InventoryServer& operator=(const InventoryServer&) = delete;

    /// Asks for the catalogue; a stored answer up to `cacheTime` ms old counts as fresh.
    std::string GetInventoryItems(int64_t cacheTime);
    /// Asks for the player's inventory; a stored answer up to `cacheTime` ms old counts as fresh.
    std::string GetInventory(int64_t cacheTime);

private:
    IDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ZDServer::Requests
