/*
 * Queues the two inventory reads through Economy and turns their answers into delegate calls. Both
 * methods fill their options with the wrapper's request group and the caller's cache age, then
 * pass Economy an error, a success and a cache callback. Catalogue answers are unpacked into typed
 * records first, while inventory answers go on as they came. Each callback holds a weak reference
 * to the liveness token and tests it before it touches the wrapper.
 */
#include "server/InventoryServer.h"

#include "server/Economy.h"
#include "server/ResponseObjectHandler.h"

namespace ZDServer::Requests {

InventoryServer::InventoryServer(IDelegate* iDelegate)
    : BaseServer("ZDServer.Requests.InventoryServer"), m_delegate(iDelegate) {}

std::string InventoryServer::GetInventoryItems(int64_t cacheTime) {
    BaseOptions options;
    options.requestGroupId = m_requestGroupId;
    options.cacheTimeOut = cacheTime;
    std::weak_ptr<bool> alive = m_alive;
    // One handler serves the network and the stored answer, so the delegate can't tell which one
    // it got. The token is tested first because `this` may dangle once it has expired.
    auto deliver = [this, alive](const Server::ResponsePtr& a) {
        if (alive.expired() || !m_delegate || !a) return;
        Records<Server::InventoryItem> items;
        // A hit that yields no InventoryItem is skipped, so with three hits and one null the
        // delegate gets two items, still in hit order.
        for (int i = 0; i < a->GetNumHits(); ++i)
            if (auto item = a->GetHitFromIndex<Server::InventoryItem>(i)) items.push_back(std::move(item));
        m_delegate->SetInventoryItems(items, a->GetHelperObjects<Server::InventoryGroup>(),
                                      a->GetHelperObjects<Server::InventoryCategory>(),
                                      a->GetHelperObjects<Server::ItemRarity>());
    };
    return Economy::GetInventoryItems(
        options,
        [this, alive](const ZDCore::Utils::JsonTable&) { if (!alive.expired() && m_delegate) m_delegate->FailedInventoryItems(); },
        deliver, deliver);
}

std::string InventoryServer::GetInventory(int64_t cacheTime) {
    BaseOptions options;
    options.requestGroupId = m_requestGroupId;
    options.cacheTimeOut = cacheTime;
    std::weak_ptr<bool> alive = m_alive;
    return Economy::GetInventory(
        options, [this, alive](const ZDCore::Utils::JsonTable&) { if (!alive.expired() && m_delegate) m_delegate->FailedInventory(); },
        [this, alive](const Server::ResponsePtr& a) { if (!alive.expired() && m_delegate) m_delegate->InventorySuccess(a); },
        [this, alive](const Server::ResponsePtr& a) { if (!alive.expired() && m_delegate) m_delegate->InventoryCacheSuccess(a); });
}

}  // namespace ZDServer::Requests
