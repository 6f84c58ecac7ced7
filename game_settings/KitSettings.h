#pragma once
// The kit's nested blocks of the remote settings record (GameSettings): web images, notifications, links,
// the connection gate, cross promotion, rating, transaction history, analytics sampling, consent, ad pacing
// and providers, and the backend-service options.
//
// Every block is a backend record (ServerObjectBase): its keys are declared in AddMappings, in the order
// below, and filled by the record store from the JSON object of the settings document. A key the document
// lacks leaves its field at the default written here; a value of the wrong kind is converted where the
// record rules allow (a number given as text, a float where an integer is expected) and otherwise leaves
// the default. Durations are milliseconds unless a field says otherwise. No key is uploadable.
//
// Ownership: plain records shared through std::shared_ptr (the settings record owns its blocks by sharing
// them with whoever reads them). Readers treat them as read-only. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/ServerObjectBase.h"

namespace ZDGameSettings {

using ZDServer::Requests::ServerArray;
using ZDServer::Requests::ServerObjectBase;

/// "webImageSettings": the web image cache.
class WebImageSettings : public ServerObjectBase {
public:
    int64_t imageCacheTimeout = 0;  ///< "imageCacheTimeout": ms after which a cached web image is fetched again

protected:
    void AddMappings() override;
};

/// One local notification: an element of "pushNotificationInfos" and the "maxOfflineEarnings" block.
class PushNotificationInfo : public ServerObjectBase {
public:
    int64_t timeInMilliSeconds = 0;  ///< "timeInMilliSeconds": delay from the moment of scheduling, ms
    std::string title;               ///< "title": localisation key of the title
    std::string message;             ///< "message": localisation key of the body (may be a format)

protected:
    void AddMappings() override;
};

/// "links": store and publishing links. Nothing is built in; the values come from the document.
class Links : public ServerObjectBase {
public:
    std::string appstoreIOSURL;      ///< "appstoreIOSURL": the game's store page on iOS
    std::string appstoreAndroidURL;  ///< "appstoreAndroidURL": the game's store page on Android
    std::string publishingLink;      ///< "publishingLink": the page opened by the publishing button

protected:
    void AddMappings() override;
};

/// "forceConnectionSettings" / "forceConnectionSettingsAndroid": from which boot, session and game count
/// the game refuses to start a drop in airplane mode.
class ForceConnectionSettings : public ServerObjectBase {
public:
    int32_t showAfterXBoots = 0;     ///< "showAfterXBoots"
    int32_t showAfterXSessions = 0;  ///< "showAfterXSessions"
    int32_t showAfterXGames = 0;     ///< "showAfterXGames"
    bool enabled = false;            ///< "enabled"

protected:
    void AddMappings() override;
};

/// "crossPromotionGlobalSettings": cross promotion of the publisher's other games.
class CrossPromotionSettings : public ServerObjectBase {
public:
    int64_t maxAdDownloadTime = 0;              ///< "maxAdDownloadTime": longest wait for a promotion's media, ms
    int64_t ambientImageBackupDisplayTime = 0;  ///< "imageBackupDisplayTime": display time of the stand-in image, ms
    int64_t videoCacheExpireTime = 0;           ///< "videoCacheExpireTime": age after which cached media expire, ms

protected:
    void AddMappings() override;
};

/// "ratingsSettings": the rating prompt. Always present in a settings record (the record constructs it).
class RatingsSettings : public ServerObjectBase {
public:
    bool iosNative = true;              ///< "iosNative": the platform's own review prompt on iOS
    bool iosEnabled = false;            ///< "iosEnabled"
    bool androidEnabled = false;        ///< "androidEnabled" (read through RatingExtension::GetRatingEnabled)
    int32_t ratingReviewThreshold = 4;  ///< "ratingReviewThreshold": stars from which the player goes to the store
    int32_t showAfterXGames = 2;        ///< "showAfterXGames": plays before the prompt may show

protected:
    void AddMappings() override;
};

/// "mutationHistorySettings": the transaction history.
class MutationHistorySettings : public ServerObjectBase {
public:
    int32_t defaultTimeOut = 10;                 ///< "defaultTimeOut"
    int32_t defaultPositiveMutationsCount = 10;  ///< "defaultPositiveMutationsCount" (readers use at least 10)

protected:
    void AddMappings() override;
};

/// "analyticsSampling": which analytics events reach which provider.
class AnalyticsSamplingSettings : public ServerObjectBase {
public:
    /// One allow or deny list ("samplingLists" element).
    class List : public ServerObjectBase {
    public:
        bool isWhiteList = false;               ///< "isWhiteList": true = only these pass; false = these are dropped
        ServerArray<std::string> providers;     ///< "providers": provider names the list applies to
        ServerArray<std::string> events;        ///< "events": event names

    protected:
        void AddMappings() override;
    };

    ServerArray<std::string> nimboMandatoryEvents;           ///< "nimboMandatoryEvents": always sent to the backend
    ServerArray<std::shared_ptr<List>> samplingLists;        ///< "samplingLists"

protected:
    void AddMappings() override;
};

/// "gdpr": the consent flow. Always present in a settings record (the record constructs it).
class GDPR : public ServerObjectBase {
public:
    /// The countries in which consent is asked when the document gives none (29 codes, "GB" and "CH"
    /// included), in this order.
    static const std::vector<std::string>& DefaultEUCountries();

    bool enabled = false;                         ///< "enabled": consent flow active
    bool allowNoConsent = false;                  ///< "allowNoConsent": the popup also offers declining
    ServerArray<std::string> euCountries = DefaultEUCountries();  ///< "euCountries": upper-case country codes
    bool useAltText = false;                      ///< "useAltText"
    bool nativeRating = false;                    ///< "nativeRating"
    bool useOneTapGDPRPopUp = false;              ///< "useOneTapGDPRPopUp"
    int32_t showGDPRReminderEveryX = 2;           ///< "showGDPRReminderEveryX"
    bool isReminderLocationTopOfScreen = false;   ///< "isReminderLocationTopOfScreen"
    bool isReminderLocationMiddleOfScreen = false;  ///< "isReminderLocationMiddleOfScreen"
    bool isGDPRReminderAutoClose = false;         ///< "isGDPRReminderAutoClose"
    float gdprAutoCloseTimer = 0.f;               ///< "gdprAutoCloseTimer", seconds
    float interstitialGlobalCoolDownNoConsentMultiplier = 1.f;  ///< "interstitialGlobalCoolDownNoConsentMultiplier"
    std::string privacyPolicyLink;                ///< "privacyPolicyLink" (empty = none)

protected:
    void AddMappings() override;
};

/// One entry of "interstitialLocationSettings".
class InterstitialLocation : public ServerObjectBase {
public:
    std::string location;  ///< "location": the location name ("interstitial_gameover", "collect")
    bool canShow = false;  ///< "canShow": interstitials allowed there
    int64_t cooldown = 0;  ///< "cooldown": minimum time between interstitials at that location, ms

protected:
    void AddMappings() override;
};

/// "adSettings" / "adSettingsAndroid": interstitial pacing and the banner timer.
/// Read through GameSettingsExtensions::GetAdSettings (bannerCountUpTime: from "adSettings" only).
class AdSettings : public ServerObjectBase {
public:
    int64_t interstitialGlobalCoolDown = 0;       ///< "interstitialGlobalCoolDown", ms
    int64_t rewardAdInterstitialCooldown = 0;     ///< "rewardAdInterstitialCooldown", ms
    int64_t firstTimeInterstitialStartDelay = 0;  ///< "firstTimeInterstitialStartDelay", ms after the first ever start
    int64_t interstitialStartDelay = 0;           ///< "interstitialStartDelay", ms after a start
    int64_t bannerCountUpTime = 0;                ///< "bannerCountUpTime", ms
    ServerArray<std::shared_ptr<InterstitialLocation>> interstitialLocationSettings;  ///< "interstitialLocationSettings"

protected:
    void AddMappings() override;
};

/// "adsPlacementProviders": the provider name serving each ad kind ("IronSource", "AppOnBoard", ...).
class AdsPlacementProvider : public ServerObjectBase {
public:
    std::string interstitial;  ///< "interstitial"
    std::string playable;      ///< "playable"
    std::string reward;        ///< "reward"
    std::string banner;        ///< "banner"

protected:
    void AddMappings() override;
};

/// "nimboSettings": backend-service options.
class NimboSettings : public ServerObjectBase {
public:
    std::string productCodeForLocaleIOS;  ///< "productCodeForLocaleIOS" (not read on Android)

protected:
    void AddMappings() override;
};

}  // namespace ZDGameSettings
