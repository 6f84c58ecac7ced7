#pragma once
// The catalogue endpoint wrapper: "products" (products as hits, their categories as helper objects) within
// this wrapper's request group. Its callbacks only forward to the delegate.
//
// Ownership: owned by the product manager, whose delegate outlives it; answers that arrive after the
// wrapper is gone reach nobody. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "server/BaseServer.h"
#include "server/QueueItem.h"

namespace ZDServer::Requests {

/// The catalogue endpoint wrapper.
class ProductServer : public BaseServer {
public:
    /// Where the outcomes go. Main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetProductsSuccess(const Server::ResponsePtr& handler) = 0;
        virtual void GetProductsCacheSuccess(const Server::ResponsePtr& handler) = 0;
        virtual void GetProductsFail() = 0;
    };

    explicit ProductServer(IDelegate* iDelegate);
    ProductServer(const ProductServer&) = delete;
    ProductServer& operator=(const ProductServer&) = delete;

    /// Asks for the catalogue; a stored answer up to `cacheTime` ms old counts as fresh.
    std::string GetProducts(int64_t cacheTime);

private:
    IDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ZDServer::Requests
