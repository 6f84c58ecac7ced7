#pragma once
// CrossPromotionLocation: one named location of the promotion list — its settings record, its ads in the
// backend's order, the ad to show now and its position, and the saved counters that decide when a promotion
// may take the place of a network advert.
//
// Saved state (the save store's cross-promotion bucket, every key sub-keyed by the location name):
//   "CrossPromotionLocIndex"   the position of the current ad (survives restarts)
//   "CrossPromotionLocHash"    the fingerprint of the ad list: a changed list starts again from the first
//                              ad at the next Init (this launch keeps its position)
//   "CrossPromotionLocDay"     the day of the year of the last daily check (daily_reset)
//   "banner_counter"/"banner_first"                         network ads since the last promotion
//   "interstitial_boot_counter"/"interstitial_boot_first"   launches since the last promotion
// The launch decision (CanShow_BootsBetween) is taken once per process and remembered; the network ads of
// this process are counted here too. Both belong to this location only.
//
// Rotation: the index moves on as a play starts (BumpIndex, called by the player). With "loopList" the list
// starts again after its last ad; without it an exhausted list shows nothing until the next reset.
//
// Ownership: owned by the manager for the life of the process; shares its records and the cache. Main
// thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/CrossPromotionServer.h"

namespace ZDCrossPromotion::CrossPromotion {

class CrossPromotionCache;

/// One promotion location.
class CrossPromotionLocation {
public:
    static constexpr std::string_view EXTRAPARAM_ADSBEFOREFIRST = "adsBeforeFirst";
    static constexpr std::string_view EXTRAPARAM_ADSBETWEEN = "adsBetween";
    static constexpr std::string_view EXTRAPARAM_MINIMUMADSBEFOREPERSESSION = "minimumAdsBeforePerSession";
    static constexpr std::string_view EXTRAPARAM_BOOTSBEFOREFIRST = "bootsBeforeFirst";
    static constexpr std::string_view EXTRAPARAM_BOOTSBETWEEN = "bootsBetween";
    static constexpr std::string_view EXTRAPARAM_TIMEBEFORE = "timeBefore";
    static constexpr std::string_view EXTRAPARAM_COOLDOWN = "coolDown";
    static constexpr std::string_view EXTRAPARAM_DELAYBEFORECLOSE = "delayBeforeClose";
    static constexpr std::string_view EXTRAPARAM_LOOPLIST = "loopList";

    /// A location called `name` with its settings record (kept for the life of the location) and the
    /// shared cache; no ads yet.
    CrossPromotionLocation(std::string name, std::shared_ptr<CrossPromotionLocationInfo> locationInfo,
                           std::shared_ptr<CrossPromotionCache> cache);

    /// Empties the ad list (a new answer arrived).
    void ClearAds() { m_ads.clear(); }
    /// Appends an ad (in the answer's order).
    void AddAd(std::shared_ptr<CrossPromotionAd> ad) { m_ads.push_back(std::move(ad)); }

    /// Loads the index, runs the expiry and day checks and asks the cache for the current ad's video.
    void Init();
    /// At least one ad, "show_ads" set and the index within the list.
    bool CanShow() const;
    /// The network-ad rule; a true answer consumes the count (see the file comment).
    bool CanShow_AdsBetween();
    /// The launch rule, decided once per process.
    bool CanShow_BootsBetween();
    /// True once the time since launch exceeds "timeBefore" ms.
    bool CanShow_TimeBefore() const;
    /// One network ad seen: "banner_counter" and this process's count go up by one.
    void IncreaseAdsBetweenCounter();
    /// Moves to the next ad (wrapping with "loopList"), stores and answers the new index.
    int BumpIndex();
    /// Makes the ad at the index current (when the index is within the list).
    void UpdateAd();
    /// Downloads the next ad's video.
    void CacheNext();
    /// True while the index points into the list.
    bool IsIndexInLimits() const { return m_index >= 0 && m_index < AdsCount(); }
    /// True when the current ad is a blank slot ("empty" status).
    bool IsEmptyAd() const;
    /// The cached video file of the current ad, or none (no video, not downloaded yet, file gone).
    std::optional<std::string> GetVideoPath() const;
    /// The current ad's still image address (the content host followed by its image path), or none.
    std::optional<std::string> GetImage() const;
    /// "delayBeforeClose" in seconds.
    float GetDelayBeforeClose() const { return static_cast<float>(GetIntParam(EXTRAPARAM_DELAYBEFORECLOSE)) / 1000.f; }
    /// An int parameter of the custom settings (missing, null or not a number: 0).
    int GetIntParam(std::string_view key) const;
    /// A bool parameter of the custom settings (missing, null or not a bool: false).
    bool GetBoolParam(std::string_view key) const;

    const std::string& Name() const { return m_name; }
    int Index() const { return m_index; }
    bool Muted() const { return m_locationInfo && m_locationInfo->mute; }
    bool ShowAds() const { return m_locationInfo && m_locationInfo->showAds; }
    int AdsCount() const { return static_cast<int>(m_ads.size()); }
    /// The current ad, or null before the first one became current.
    const std::shared_ptr<CrossPromotionAd>& GetAd() const { return m_currentAd; }
    /// The current ad's "loop_count" (0 without one).
    int GetLoopCount() const { return m_currentAd ? m_currentAd->loopCount : 0; }
    /// The current ad's display time in ms (0 without one).
    int64_t GetTimer() const { return m_currentAd ? m_currentAd->timer : 0; }
    /// The current ad's store link ("" without one).
    std::string GetActionUrl() const { return m_currentAd ? m_currentAd->actionUrl : std::string(); }
    /// Network ads counted at this location in this process.
    int GetAdsThisSession() const { return m_adsThisSession; }
    /// The ads in the backend's order.
    const std::vector<std::shared_ptr<CrossPromotionAd>>& Ads() const { return m_ads; }

    /// The absolute address of a media path from the list: http(s) addresses as they are, others appended
    /// to the content host.
    static std::string ResolveMediaUrl(const std::string& path);

private:
    std::string VideoUrl(const CrossPromotionAd& ad) const;
    bool IsNewDay();
    std::string Fingerprint() const;

    std::string m_name;
    std::shared_ptr<CrossPromotionLocationInfo> m_locationInfo;
    std::vector<std::shared_ptr<CrossPromotionAd>> m_ads;
    std::shared_ptr<CrossPromotionAd> m_currentAd;
    int m_index = 0;
    std::shared_ptr<CrossPromotionCache> m_cache;
    // This process only.
    bool m_hasCounterIncreased = false;
    bool m_canShowCrossPromotionBootsBetween = false;
    int m_adsThisSession = 0;
};

}  // namespace ZDCrossPromotion::CrossPromotion
