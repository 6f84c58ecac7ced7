/*
 * Each override passes its bucket's key constants to RegisterKeys along with the caller's
 * dictionary. The lists are written by hand, so a constant added to the header reaches the
 * dictionary through these overrides only once it is named here too. No state is kept between
 * calls.
 */
#include "core/SystemBuckets.h"

namespace ZDCore {

void BucketDevice::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {VENDOR_ID}); }

void BucketUseStats::AddKeys(KeyBucketDict& d) {
    RegisterKeys(d, {SESSION_COUNT, BOOT_COUNT, INSTALL_TIME, SESSION_COUNT_THIS_VERSION, BOOT_COUNT_THIS_VERSION,
                     SESSION_FINISHED_TIME_STAMP, ACCUMULATIVE_SESSION_TIME, TOTAL_NUMBER_OF_PLAYS,
                     INTERSTITIALS_WATCHED, CURRENT_INSTALL_VERSION, ORIGINAL_INSTALL_VERSION});
}

void BucketAds::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {ADS_WATCHED}); }

// One entry per question is enough, because the consent's id travels separately as the sub-key.
void BucketGDPR::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {AGREED, TIME_AGREED}); }

void BucketCrossPromotion::AddKeys(KeyBucketDict& d) {
    RegisterKeys(d, {INTERSTITIAL_BOOT_COUNTER, INTERSTITIAL_BOOT_FIRST, INTERSTITIAL_SHOWN_TIMESTAMP,
                     INTERSTITIAL_SHOWN_THIS_SESSION, BANNER_FIRST, BANNER_COUNTER, LOC_HASH, LOC_INDEX, LOC_DAY});
}

void BucketAudio::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {MUSIC_ENABLED, SFX_ENABLED}); }

void BucketRating::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {RATING_SHOWN}); }

void BucketHaptic::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {HAPTIC_ENABLED}); }

void BucketClientAB::AddKeys(KeyBucketDict& d) { RegisterKeys(d, {AB_TEST_GROUP}); }

}  // namespace ZDCore
