#pragma once
// The kit's own save buckets, in the order the store creates them. Each keeps its value keys as named
// constants; a key belongs to exactly one bucket. The storage keys are preferences entry names too, so they
// must not collide with entries other services write to the preferences store directly.
#include <string>
#include <string_view>

#include "core/BucketBase.h"

namespace ZDCore {

/// Device identity ("BUCKET_DEVICE").
class BucketDevice final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_DEVICE";
    static constexpr std::string_view VENDOR_ID = "vendor_id";
    /// Registers VENDOR_ID.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_DEVICE".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Use statistics ("BUCKET_USE_STATS").
class BucketUseStats final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_USE_STATS";
    static constexpr std::string_view SESSION_COUNT = "stats_session_count";
    static constexpr std::string_view BOOT_COUNT = "stats_boot_count";
    static constexpr std::string_view INSTALL_TIME = "stats_install_time";
    static constexpr std::string_view SESSION_COUNT_THIS_VERSION = "stats_session_count_this_version";
    static constexpr std::string_view BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    static constexpr std::string_view SESSION_FINISHED_TIME_STAMP = "stats_session_finished_time_stamp";
    static constexpr std::string_view ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr std::string_view TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr std::string_view INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr std::string_view CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr std::string_view ORIGINAL_INSTALL_VERSION = "original_install_version";
    /// Registers the eleven use-statistics keys, in the order above.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_USE_STATS".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Advert counters ("BUCKET_ADS").
class BucketAds final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_ADS";
    static constexpr std::string_view ADS_WATCHED = "ads_watched";
    /// Registers ADS_WATCHED.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_ADS".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Consent answers ("GDPR"); both keys take the consent's id as sub-key.
class BucketGDPR final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "GDPR";
    static constexpr std::string_view AGREED = "agreed_";
    static constexpr std::string_view TIME_AGREED = "time_agreed_";
    /// Registers AGREED and TIME_AGREED.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "GDPR".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Cross-promotion counters ("BUCKET_CROSS_PROMOTION").
class BucketCrossPromotion final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_CROSS_PROMOTION";
    static constexpr std::string_view INTERSTITIAL_BOOT_COUNTER = "interstitial_boot_counter";
    static constexpr std::string_view INTERSTITIAL_BOOT_FIRST = "interstitial_boot_first";
    static constexpr std::string_view INTERSTITIAL_SHOWN_TIMESTAMP = "interstitial_shown_timestamp";
    static constexpr std::string_view INTERSTITIAL_SHOWN_THIS_SESSION = "interstitial_shown_this_session";
    static constexpr std::string_view BANNER_FIRST = "banner_first";
    static constexpr std::string_view BANNER_COUNTER = "banner_counter";
    static constexpr std::string_view LOC_HASH = "CrossPromotionLocHash";
    static constexpr std::string_view LOC_INDEX = "CrossPromotionLocIndex";
    static constexpr std::string_view LOC_DAY = "CrossPromotionLocDay";
    /// Registers the nine cross-promotion keys, in the order above.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_CROSS_PROMOTION".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Audio switches ("Audio").
class BucketAudio final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "Audio";
    static constexpr std::string_view MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr std::string_view SFX_ENABLED = "SFX_ENABLED";
    /// Registers MUSIC_ENABLED and SFX_ENABLED.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "Audio".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// The rating prompt ("BUCKET_RATING").
class BucketRating final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_RATING";
    static constexpr std::string_view RATING_SHOWN = "RATING_SHOWN";
    /// Registers RATING_SHOWN.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_RATING".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Haptics switch ("BUCKET_HAPTIC_MANAGER").
class BucketHaptic final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";
    static constexpr std::string_view HAPTIC_ENABLED = "haptic_enabled";
    /// Registers HAPTIC_ENABLED.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_HAPTIC_MANAGER".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

/// Client A/B test groups ("BUCKET_CLIENT_AB"); AB_TEST_GROUP takes the test id as sub-key.
class BucketClientAB final : public BucketBase {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_CLIENT_AB";
    static constexpr std::string_view AB_TEST_GROUP = "AB_TEST_GROUP";
    /// Registers AB_TEST_GROUP.
    void AddKeys(KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_CLIENT_AB".
    std::string GetBucketKey() const override { return std::string(BUCKET_KEY); }
};

}  // namespace ZDCore
