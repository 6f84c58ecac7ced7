/*
 * Queues the catalogue request with this wrapper's group and the caller's cache age, and routes
 * its three outcomes to the delegate.
 */
#include "server/ProductServer.h"

#include "server/Economy.h"

namespace ZDServer::Requests {

ProductServer::ProductServer(IDelegate* iDelegate)
    : BaseServer("ZDServer.Requests.ProductServer"), m_delegate(iDelegate) {}

std::string ProductServer::GetProducts(int64_t cacheTime) {
    BaseOptions options;
    options.requestGroupId = m_requestGroupId;
    options.cacheTimeOut = cacheTime;
    // Only the wrapper owns the flag, so the weak pointer expires with it; each callback tests
    // that before reading m_delegate through this.
    std::weak_ptr<bool> alive = m_alive;
    return ProductRequests::GetProducts(
        options, [this, alive](const ZDCore::Utils::JsonTable&) { if (!alive.expired() && m_delegate) m_delegate->GetProductsFail(); },
        [this, alive](const Server::ResponsePtr& a) { if (!alive.expired() && m_delegate) m_delegate->GetProductsSuccess(a); },
        [this, alive](const Server::ResponsePtr& a) { if (!alive.expired() && m_delegate) m_delegate->GetProductsCacheSuccess(a); });
}

}  // namespace ZDServer::Requests
