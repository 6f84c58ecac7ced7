#pragma once
// The cross-promotion records and the list request: GET "cross-promotion", cached to disk. The answer's
// hits, in order, are the promotions (CrossPromotionAd); the locations' settings
// (CrossPromotionLocationInfo) come as helper objects keyed by their ids.
//
// Ownership: records are shared (record store); the wrapper is owned by the cross-promotion service, whose
// delegate outlives it; answers that arrive after the wrapper is gone reach nobody. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Json.h"
#include "server/BaseServer.h"
#include "server/Request.h"
#include "server/ServerObjectDocument.h"

namespace ZDCrossPromotion::CrossPromotion {

/// One promotion ("cross_promotion_ad").
class CrossPromotionAd : public ZDServer::Requests::ServerObjectDocument {
public:
    std::string locationId;      ///< "location_id"
    std::string name;            ///< "name"
    int32_t adIndex = 0;         ///< "ad_index"
    std::string videoUrl;        ///< "video_url" (may be empty)
    int32_t loopCount = 0;       ///< "loop_count"; negative = never move on
    std::string status;          ///< "status"; "empty" marks a blank slot
    std::string actionUrl;       ///< "actioned_url"
    std::string backupImageUrl;  ///< "backup_image_url"
    int64_t timer = 0;           ///< "timer_ms"

protected:
    void AddMappings() override;
};

/// A location's settings ("cross_promotion_location").
class CrossPromotionLocationInfo : public ZDServer::Requests::ServerObjectDocument {
public:
    std::string name;        ///< "name"
    bool mute = false;       ///< "mute"
    bool showAds = false;    ///< "show_ads"
    bool dailyReset = false; ///< "daily_reset"
    ZDServer::Requests::ServerMap<ZDCore::Utils::JsonValue> customSettings;  ///< "custom_settings"

protected:
    void AddMappings() override;
};

}  // namespace ZDCrossPromotion::CrossPromotion

namespace ZDServer::Requests {

/// Builds and queues the cross-promotion request. Static only.
class CrossPromotionRequest {
public:
    static constexpr const char* ENDPOINT = "cross-promotion";
    /// GET "cross-promotion", cacheToDisk, args = the options' keys.
    static Request MakeRequest(const BaseOptions& options);
    /// Queues it (no group, cache timeout = the options' cacheTimeOut ms). Answers the queue key.
    static std::string RequestCrossPromotion(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                             Server::ResponseCallback successCallback,
                                             Server::ResponseCallback cacheCallback);
};

/// The cross-promotion endpoint wrapper.
class CrossPromotionServer : public BaseServer {
public:
    /// Where the outcomes go. Main thread.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetCrossPromotionSuccess(const Server::ResponsePtr& objHandler) = 0;
        virtual void GetCrossPromotionCache(const Server::ResponsePtr& objHandler) = 0;
        virtual void GetCrossPromotionFailed() = 0;
    };

    explicit CrossPromotionServer(IDelegate* iDelegate);
    CrossPromotionServer(const CrossPromotionServer&) = delete;
    CrossPromotionServer& operator=(const CrossPromotionServer&) = delete;

    /// Asks for the list; a stored answer up to `cacheTimeout` ms old counts as fresh.
    std::string GetCrossPromotion(int64_t cacheTimeout);

private:
    IDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ZDServer::Requests
