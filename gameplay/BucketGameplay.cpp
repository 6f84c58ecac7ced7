/*
 * Ties the progress keys to this bucket in the given dictionary; a key constant added to the
 * header must also be listed here to be registered.
 */
#include "gameplay/BucketGameplay.h"

void BucketGameplay::AddKeys(ZDCore::KeyBucketDict& keyBucketDict) {
    RegisterKeys(keyBucketDict, {LEVEL, TIME_BANK, DOUBLE_BUTTON_IGNORE_COUNT, TIMES_UPGRADE_UNAVAILABLE,
                                 CURRENT_DROPPABLE_INDEX, SMASHABLE_HEALTH, CURRENT_SMASHABLE_INDEX,
                                 GAMES_WITHOUT_UPGRADING, FINISHER_TIMEOUT, NUM_DROPS, FINISHER_TUTORIAL_SEEN,
                                 CHEST_LEVELS_PLAYED, HAS_LOOPED_LEVELS});
}
