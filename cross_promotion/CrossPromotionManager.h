#pragma once
// CrossPromotionManager: asks the backend for the promotion list and groups its ads by location.
//
// Initialise requests the list at once (no cache time-out) and again whenever a new player is registered or
// the player's country changes. Every answer — fresh, or served from the backend client's disk cache — empties
// the known locations' lists and refills them in the answer's order (a location is created the first time an
// answer names it and kept, with its first settings record, for the life of the process), reads the video
// cache's list, then runs each named location's Init in first-seen order. A failed request changes nothing:
// without any answer there are no locations and every decision leaves the opportunity to the network ads.
//
// The content host (where relative media paths of the list are fetched from) is the backend's base URL
// followed by "content/" unless SetContentHost chose another.
//
// Ownership: owned by the cross-promotion start-up step; owns the locations, the cache (shared with the
// locations) and the endpoint wrapper. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/CrossPromotionServer.h"

namespace ZDCrossPromotion::CrossPromotion {

class CrossPromotionCache;
class CrossPromotionLocation;

/// The cross-promotion list and its locations.
class CrossPromotionManager final : public ZDServer::Requests::CrossPromotionServer::IDelegate {
public:
    /// The wait when the settings give none, seconds.
    static constexpr int DEFAULT_MAX_WAIT_TIME = 15;
    /// Longest a view waits for a video to prepare or an image to download, whole seconds: the settings'
    /// "maxAdDownloadTime" / 1000 (at least 1), or DEFAULT_MAX_WAIT_TIME when they give none.
    static inline int s_maxWaitTime = DEFAULT_MAX_WAIT_TIME;
    /// s_maxWaitTime.
    static int MaxWaitTime() { return s_maxWaitTime; }

    /// The host relative media paths are appended to (ends in "/").
    static std::string ContentHost();
    /// Replaces the content host (empty: back to the backend's "content/").
    static void SetContentHost(std::string host);

    CrossPromotionManager();
    ~CrossPromotionManager() override;
    CrossPromotionManager(const CrossPromotionManager&) = delete;
    CrossPromotionManager& operator=(const CrossPromotionManager&) = delete;

    /// Subscribes to the backend events, requests the list and takes the wait time from the settings.
    void Initialise();
    /// The location called `name`, or null (also for none).
    CrossPromotionLocation* GetLocationSettings(const std::optional<std::string>& name) const;
    /// The location exists and CanShow().
    bool CanShowCrossPromotionAtLocation(const std::string& name) const;
    /// The location names in first-seen order.
    const std::vector<std::string>& LocationNames() const { return m_locationOrder; }
    /// The shared video cache.
    const std::shared_ptr<CrossPromotionCache>& Cache() const { return m_cache; }

    /// Applies an answer (also what the endpoint wrapper's callbacks do).
    void ApplyAnswer(const ZDServer::Server::ResponseObjectHandler& answer);

    void GetCrossPromotionSuccess(const ZDServer::Server::ResponsePtr& objHandler) override;
    void GetCrossPromotionCache(const ZDServer::Server::ResponsePtr& objHandler) override;
    void GetCrossPromotionFailed() override;

private:
    void RequestList();

    std::map<std::string, std::unique_ptr<CrossPromotionLocation>> m_locationInfo;
    std::vector<std::string> m_locationOrder;
    std::shared_ptr<CrossPromotionCache> m_cache;
    std::unique_ptr<ZDServer::Requests::CrossPromotionServer> m_crossPromotionServer;
};

}  // namespace ZDCrossPromotion::CrossPromotion
