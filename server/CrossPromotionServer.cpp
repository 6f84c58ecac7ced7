/*
 * Fetches cross-promotion data and describes how its records map to JSON. The two AddMappings
 * methods tie backend keys to the fields of an ad and of a location. CrossPromotionServer starts a
 * fetch through CrossPromotionRequest, which builds the request and queues it through
 * QueueThroughAccess. Network answers, stored answers and failures then reach the delegate through
 * separate callbacks.
 */
#include "server/CrossPromotionServer.h"

namespace ZDCrossPromotion::CrossPromotion {

void CrossPromotionAd::AddMappings() {
    // The base mappings are registered as well, so the fields shared by server documents are kept
    // beside these.
    ServerObjectDocument::AddMappings();
    AddMapping("location_id", &CrossPromotionAd::locationId);
    AddMapping("name", &CrossPromotionAd::name);
    AddMapping("ad_index", &CrossPromotionAd::adIndex);
    AddMapping("video_url", &CrossPromotionAd::videoUrl);
    AddMapping("loop_count", &CrossPromotionAd::loopCount);
    AddMapping("status", &CrossPromotionAd::status);
    // The key differs from the field name here, as does "timer_ms" for `timer` below; the string
    // is what has to match the backend's JSON.
    AddMapping("actioned_url", &CrossPromotionAd::actionUrl);
    AddMapping("backup_image_url", &CrossPromotionAd::backupImageUrl);
    AddMapping("timer_ms", &CrossPromotionAd::timer);
}

void CrossPromotionLocationInfo::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &CrossPromotionLocationInfo::name);
    AddMapping("mute", &CrossPromotionLocationInfo::mute);
    AddMapping("show_ads", &CrossPromotionLocationInfo::showAds);
    AddMapping("daily_reset", &CrossPromotionLocationInfo::dailyReset);
    AddMapping("custom_settings", &CrossPromotionLocationInfo::customSettings);
}

}  // namespace ZDCrossPromotion::CrossPromotion

namespace ZDServer::Requests {

Request CrossPromotionRequest::MakeRequest(const BaseOptions& options) {
    // GetArgs calls the virtual UpdateArgs, so an options subclass adds its own keys here. Plain
    // options yield "limit" 1000 and "sort_by" "new".
    Request request = Request::Make("GET", ENDPOINT, options.GetArgs());
    request.cacheToDisk = true;
    return request;
}

std::string CrossPromotionRequest::RequestCrossPromotion(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                                         Server::ResponseCallback successCallback,
                                                         Server::ResponseCallback cacheCallback) {
    // The group is passed as "", so a requestGroupId set in `options` has no effect on this
    // request. cacheTimeOut is not among the request arguments and goes to the queue separately.
    return QueueThroughAccess(MakeRequest(options), "", std::move(errorCallback), std::move(successCallback),
                              std::move(cacheCallback), options.cacheTimeOut);
}

CrossPromotionServer::CrossPromotionServer(IDelegate* iDelegate)
    : BaseServer("ZDServer.Requests.CrossPromotionServer"), m_delegate(iDelegate) {}

std::string CrossPromotionServer::GetCrossPromotion(int64_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // Holding only a weak reference matters: a shared copy of m_alive inside the callbacks would
    // keep the token alive after the wrapper is gone, and the expiry tests would then let calls
    // through to a dead `this`.
    std::weak_ptr<bool> alive = m_alive;
    return CrossPromotionRequest::RequestCrossPromotion(
        options,
        [this, alive](const ZDCore::Utils::JsonTable&) {
            if (!alive.expired() && m_delegate) m_delegate->GetCrossPromotionFailed();
        },
        [this, alive](const Server::ResponsePtr& answer) {
            if (!alive.expired() && m_delegate) m_delegate->GetCrossPromotionSuccess(answer);
        },
        [this, alive](const Server::ResponsePtr& answer) {
            if (!alive.expired() && m_delegate) m_delegate->GetCrossPromotionCache(answer);
        });
}

}  // namespace ZDServer::Requests
