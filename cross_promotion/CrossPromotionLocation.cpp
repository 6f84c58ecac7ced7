/*
 * Picks the current ad of a list and decides from saved counters whether a promotion may show.
 * Init has to run after the ads are added, since it checks the saved index against the list and
 * fingerprints it. BumpIndex moves and saves the index, but the current ad changes only in
 * UpdateAd, so the two can differ in between. Saved values pass through small helpers sub-keyed by
 * the location name; without a core, reads give their defaults and writes are dropped.
 */
#include "cross_promotion/CrossPromotionLocation.h"

#include "core/Crypto.h"
#include "core/JsonSerializer.h"
#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "cross_promotion/CrossPromotionCache.h"
#include "cross_promotion/CrossPromotionManager.h"
#include "engine/Time.h"
#include "engine/web/Url.h"

namespace ZDCrossPromotion::CrossPromotion {

namespace {

using Bucket = ZDCore::BucketCrossPromotion;
using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonValue;

ZDCore::Umbrella::CoreAccess* Core() { return ZDCore::Umbrella::Instance().Core(); }

int GetInt(std::string_view key, const std::string& sub, int def) { return Core() ? Core()->GetInt(key, def, sub) : def; }
bool GetBool(std::string_view key, const std::string& sub) { return Core() && Core()->GetBool(key, false, sub); }
void SetInt(std::string_view key, const std::string& sub, int value) {
    if (Core()) Core()->SetInt(key, value, sub);
}
void SetBool(std::string_view key, const std::string& sub, bool value) {
    if (Core()) Core()->SetBool(key, value, sub);
}

}  // namespace

CrossPromotionLocation::CrossPromotionLocation(std::string name, std::shared_ptr<CrossPromotionLocationInfo> locationInfo,
                                               std::shared_ptr<CrossPromotionCache> cache)
    : m_name(std::move(name)), m_locationInfo(std::move(locationInfo)), m_cache(std::move(cache)) {}

std::string CrossPromotionLocation::ResolveMediaUrl(const std::string& path) {
    if (path.empty() || Engine::Url::IsWebUrl(path)) return path;
    return CrossPromotionManager::ContentHost() + path;
}

std::string CrossPromotionLocation::VideoUrl(const CrossPromotionAd& ad) const { return ResolveMediaUrl(ad.videoUrl); }

// Hashes the ads' tables in list order, so moving an ad changes the result just as editing one
// does. A list that fails to encode hashes as empty text.
std::string CrossPromotionLocation::Fingerprint() const {
    JsonList list;
    for (const auto& ad : m_ads) list.emplace_back(ad->GenerateHashTable());
    return ZDCore::Utils::Encryption::CalculateMD5Hash(JSON::JsonEncode(JsonValue(std::move(list))).value_or(""));
}

// Answers true only when an earlier, different day was stored, and saves today as it does so. With
// 41 stored and today 42 it saves 42 and answers true, then false for the rest of the day; with
// nothing stored (-1) it saves today and answers false. The test is for inequality, so the step
// from day 365 to day 1 counts too.
bool CrossPromotionLocation::IsNewDay() {
    const int today = ZDCore::Utils::TimeUtils::GetDateTimeFromEpochTime(ZDCore::Utils::TimeUtils::GetEpochTimeMills()).dayOfYear;
    // The day is kept under the bucket's registered key with the location as its sub-key.
    const int stored = GetInt(Bucket::LOC_DAY, m_name, -1);
    if (stored == today) return false;
    SetInt(Bucket::LOC_DAY, m_name, today);
    return stored != -1;
}

void CrossPromotionLocation::Init() {
    m_index = GetInt(Bucket::LOC_INDEX, m_name, 0);
    // A shorter list can leave the saved index past the end: index 5 with 3 ads restarts at 0 when
    // looping, and otherwise stays out of limits so that nothing shows.
    if (GetBoolParam(EXTRAPARAM_LOOPLIST) && m_index >= AdsCount()) m_index = 0;
    SetInt(Bucket::LOC_INDEX, m_name, m_index);

    const std::string fingerprint = Fingerprint();
    const bool listChanged = Core() && Core()->GetString(Bucket::LOC_HASH, "", m_name) != fingerprint;
    // Called outside the condition below because it also saves the day, which must happen even
    // when the list changed or the daily reset is off.
    const bool newDay = IsNewDay();
    if (listChanged || (m_locationInfo && m_locationInfo->dailyReset && newDay)) {
        if (Core()) Core()->SetString(Bucket::LOC_HASH, fingerprint, m_name);
        SetInt(Bucket::LOC_INDEX, m_name, 0);  // m_index keeps its value: the reset counts from the next launch
    }
    if (IsIndexInLimits()) {
        // Only the first Init picks the ad; a later one keeps the ad already current, and UpdateAd
        // is what replaces it.
        if (!m_currentAd) m_currentAd = m_ads[static_cast<size_t>(m_index)];
        if (m_cache) m_cache->CacheVideo(VideoUrl(*m_currentAd));
    }
}

bool CrossPromotionLocation::CanShow() const { return !m_ads.empty() && ShowAds() && IsIndexInLimits(); }

// Before the first promotion only "adsBeforeFirst" counts; afterwards both "adsBetween" and this
// process's minimum must be met. With "adsBeforeFirst" 2, counts 0 and 1 are refused and 2 is
// accepted. With "adsBetween" 3 and a session minimum of 2, a saved count of 3 is still refused
// after one ad in this process.
bool CrossPromotionLocation::CanShow_AdsBetween() {
    const int counter = GetInt(Bucket::BANNER_COUNTER, m_name, 0);
    if (GetBool(Bucket::BANNER_FIRST, m_name)) {
        if (counter < GetIntParam(EXTRAPARAM_ADSBETWEEN) ||
            m_adsThisSession < GetIntParam(EXTRAPARAM_MINIMUMADSBEFOREPERSESSION))
            return false;
    } else {
        if (counter < GetIntParam(EXTRAPARAM_ADSBEFOREFIRST)) return false;
        SetBool(Bucket::BANNER_FIRST, m_name, true);
    }
    // Asking again straight after a yes gives no whenever "adsBetween" is above 0, so ask only
    // when the answer will be used.
    SetInt(Bucket::BANNER_COUNTER, m_name, 0);
    return true;
}

bool CrossPromotionLocation::CanShow_BootsBetween() {
    // Repeated questions get the remembered answer; counting again would make one launch look like
    // several.
    if (m_hasCounterIncreased) return m_canShowCrossPromotionBootsBetween;
    m_hasCounterIncreased = true;
    int boots = GetInt(Bucket::INTERSTITIAL_BOOT_COUNTER, m_name, 0);
    const bool first = GetBool(Bucket::INTERSTITIAL_BOOT_FIRST, m_name);
    // The value is the number of launches refused before one is accepted: with 2, the counter goes
    // 0 to 1, then 1 to 2, and the third launch is accepted and sets it back to 0.
    const int needed = GetIntParam(first ? EXTRAPARAM_BOOTSBETWEEN : EXTRAPARAM_BOOTSBEFOREFIRST);
    if (boots < needed) {
        ++boots;
        m_canShowCrossPromotionBootsBetween = false;
    } else {
        if (!first) SetBool(Bucket::INTERSTITIAL_BOOT_FIRST, m_name, true);
        boots = 0;
        m_canShowCrossPromotionBootsBetween = true;
    }
    SetInt(Bucket::INTERSTITIAL_BOOT_COUNTER, m_name, boots);
    return m_canShowCrossPromotionBootsBetween;
}

bool CrossPromotionLocation::CanShow_TimeBefore() const {
    return static_cast<double>(Engine::Time::realtimeSinceStartup()) * 1000.0 > GetIntParam(EXTRAPARAM_TIMEBEFORE);
}

void CrossPromotionLocation::IncreaseAdsBetweenCounter() {
    if (Core()) Core()->IncrementAndSetInt(Bucket::BANNER_COUNTER, m_name);
    // Unlike the saved counter, this one is not cleared when CanShow_AdsBetween says yes.
    ++m_adsThisSession;
}

int CrossPromotionLocation::BumpIndex() {
    ++m_index;
    // With 3 ads, moving on from index 2 gives 0 when looping. Otherwise it gives 3, which is
    // saved and makes CanShow false.
    if (GetBoolParam(EXTRAPARAM_LOOPLIST) && m_index >= AdsCount()) m_index = 0;
    SetInt(Bucket::LOC_INDEX, m_name, m_index);
    return m_index;
}

void CrossPromotionLocation::UpdateAd() {
    if (IsIndexInLimits()) m_currentAd = m_ads[static_cast<size_t>(m_index)];
}

// Looks one place ahead without moving the index. At the last ad of a list that doesn't loop there
// is nothing to fetch.
void CrossPromotionLocation::CacheNext() {
    int next = m_index + 1;
    if (next >= AdsCount() && GetBoolParam(EXTRAPARAM_LOOPLIST)) next = 0;
    if (next < 0 || next >= AdsCount() || !m_cache) return;
    m_cache->CacheVideo(VideoUrl(*m_ads[static_cast<size_t>(next)]));
}

bool CrossPromotionLocation::IsEmptyAd() const { return m_currentAd && m_currentAd->status == "empty"; }

std::optional<std::string> CrossPromotionLocation::GetVideoPath() const {
    if (!m_currentAd || m_currentAd->videoUrl.empty() || !m_cache) return std::nullopt;
    // The lookup uses the same resolved address that was given to CacheVideo; the two must stay
    // alike for the file to be found.
    return m_cache->GetCachedVideo(VideoUrl(*m_currentAd));
}

std::optional<std::string> CrossPromotionLocation::GetImage() const {
    if (!m_currentAd || m_currentAd->backupImageUrl.empty()) return std::nullopt;
    return ResolveMediaUrl(m_currentAd->backupImageUrl);
}

int CrossPromotionLocation::GetIntParam(std::string_view key) const {
    if (!m_locationInfo || !m_locationInfo->customSettings) return 0;
    auto it = m_locationInfo->customSettings->find(std::string(key));
    return it == m_locationInfo->customSettings->end() ? 0 : it->second.GetInt32(0);
}

bool CrossPromotionLocation::GetBoolParam(std::string_view key) const {
    if (!m_locationInfo || !m_locationInfo->customSettings) return false;
    auto it = m_locationInfo->customSettings->find(std::string(key));
    return it != m_locationInfo->customSettings->end() && it->second.GetBool(false);
}

}  // namespace ZDCrossPromotion::CrossPromotion
