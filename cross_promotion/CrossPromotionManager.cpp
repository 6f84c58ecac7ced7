/*
 * Fetches the promotion list and turns each answer into named locations with their ads. Initialise
 * subscribes to two server events, creates the request object and asks for the list; either event
 * asks for it again. Fresh and cached answers both end in ApplyAnswer, which refills the locations
 * and then initialises those the answer names. It empties known locations instead of erasing them,
 * so pointers handed out by GetLocationSettings survive a new answer.
 */
#include "cross_promotion/CrossPromotionManager.h"

#include <algorithm>

#include "core/Debugger.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "cross_promotion/CrossPromotionCache.h"
#include "cross_promotion/CrossPromotionLocation.h"
#include "game_settings/GameSettings.h"
#include "game_settings/KitSettings.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerEvents.h"
#include "server/ServerSettings.h"

namespace ZDCrossPromotion::CrossPromotion {

namespace {
std::string& ContentHostOverride() {
    static std::string host;
    return host;
}
}  // namespace

std::string CrossPromotionManager::ContentHost() {
    if (!ContentHostOverride().empty()) return ContentHostOverride();
    std::string base;
    if (auto* server = ZDCore::Umbrella::Instance().Server(); server && server->GetServer())
        base = server->GetServer()->GetBaseURI();
    // The order is the override, then the running server's address, then the live address from the
    // settings. "content/" is joined without a slash, so the base has to end with one.
    if (base.empty()) base = ZDServer::Server::ServerSettings::Current().liveBaseURL;
    return base + "content/";
}

void CrossPromotionManager::SetContentHost(std::string host) {
    // Media paths are appended directly to the host, so "host/media" becomes "host/media/". An
    // empty host stays empty, which switches the override off.
    if (!host.empty() && host.back() != '/') host += '/';
    ContentHostOverride() = std::move(host);
}

CrossPromotionManager::CrossPromotionManager() : m_cache(std::make_shared<CrossPromotionCache>()) {}

// Both handlers capture this manager, so they must be gone before it is.
CrossPromotionManager::~CrossPromotionManager() {
    ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this);
    ZDServer::Events::ServerEvents::ServerRecievedCountryCode.Unsubscribe(this);
}

void CrossPromotionManager::Initialise() {
    ZDServer::Events::ServerEvents::NewPlayer.Subscribe(this, [this](const auto&) { RequestList(); });
    ZDServer::Events::ServerEvents::ServerRecievedCountryCode.Subscribe(this, [this] { RequestList(); });
    // RequestList does nothing until this object exists, so it has to be created before the first
    // request.
    m_crossPromotionServer = std::make_unique<ZDServer::Requests::CrossPromotionServer>(this);
    RequestList();
    // A block without the time (0) keeps the default: a zero wait would refuse every video at once.
    s_maxWaitTime = DEFAULT_MAX_WAIT_TIME;
    if (auto settings = Zandor::GetGameSettings(); settings && settings->crossPromotionSettings &&
                                                   settings->crossPromotionSettings->maxAdDownloadTime > 0)
        s_maxWaitTime = static_cast<int>(std::max<int64_t>(1, settings->crossPromotionSettings->maxAdDownloadTime / 1000));
}

void CrossPromotionManager::RequestList() {
    if (m_crossPromotionServer) m_crossPromotionServer->GetCrossPromotion(0);
}

void CrossPromotionManager::GetCrossPromotionSuccess(const ZDServer::Server::ResponsePtr& objHandler) {
    if (objHandler) ApplyAnswer(*objHandler);
}

void CrossPromotionManager::GetCrossPromotionCache(const ZDServer::Server::ResponsePtr& objHandler) {
    if (objHandler) ApplyAnswer(*objHandler);
}

void CrossPromotionManager::GetCrossPromotionFailed() {
    ZDCore::Debugger::Log("the promotion list did not arrive; the known locations stay as they are",
                          ZDCore::Subsystem::CrossPromotion);
}

void CrossPromotionManager::ApplyAnswer(const ZDServer::Server::ResponseObjectHandler& answer) {
    // The answer replaces the old lists instead of adding to them. A location it doesn't name is
    // left without ads, so its CanShow turns false.
    for (auto& [name, location] : m_locationInfo) location->ClearAds();
    std::vector<std::string> named;
    for (int i = 0; i < answer.GetNumHits(); ++i) {
        auto ad = answer.GetHitFromIndex<CrossPromotionAd>(i);
        if (!ad) continue;
        ad->Populate();
        auto info = answer.GetHelperObject<CrossPromotionLocationInfo>(ad->locationId);
        // An ad whose location record is not in the answer is skipped, as is a hit that yields no
        // ad.
        if (!info) continue;
        info->Populate();
        auto it = m_locationInfo.find(info->name);
        if (it == m_locationInfo.end()) {
            it = m_locationInfo.emplace(info->name, std::make_unique<CrossPromotionLocation>(info->name, info, m_cache)).first;
            m_locationOrder.push_back(info->name);
        }
        it->second->AddAd(std::move(ad));
        // Lists each location once however many ads it has, so three ads at one location still
        // lead to a single Init.
        if (std::find(named.begin(), named.end(), info->name) == named.end()) named.push_back(info->name);
    }
    // The cache comes first because each location's Init may ask it for a video. The locations
    // wait until the loop has ended, since a fingerprint of a half-filled list would look like a
    // changed list.
    m_cache->Init();
    for (const std::string& name : named) m_locationInfo.at(name)->Init();
    ZDCore::Debugger::Log("promotion list: " + std::to_string(answer.GetNumHits()) + " promotions at " +
                              std::to_string(named.size()) + " locations",
                          ZDCore::Subsystem::CrossPromotion);
}

// A missing name and an unknown one both answer null, which callers have to test. The pointer
// stays owned by the manager.
CrossPromotionLocation* CrossPromotionManager::GetLocationSettings(const std::optional<std::string>& name) const {
    if (!name) return nullptr;
    auto it = m_locationInfo.find(*name);
    return it == m_locationInfo.end() ? nullptr : it->second.get();
}

bool CrossPromotionManager::CanShowCrossPromotionAtLocation(const std::string& name) const {
    CrossPromotionLocation* location = GetLocationSettings(name);
    return location != nullptr && location->CanShow();
}

}  // namespace ZDCrossPromotion::CrossPromotion
