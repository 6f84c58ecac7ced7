/*
 * Registers the money balance and level keys in the dictionary.
 */
#include "gameplay/BucketGameplaySubmodule.h"

void BucketGameplaySubmodule::AddKeys(ZDCore::KeyBucketDict& keyBucketDict) {
    RegisterKeys(keyBucketDict, {SIMPLE_BANK_MONEY, PROGRESS_MANAGER_LEVEL});
}
