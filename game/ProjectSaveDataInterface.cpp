/*
 * Appends one newly made bucket of each gameplay type to the caller's list, which then owns them.
 */
#include "game/ProjectSaveDataInterface.h"

#include "gameplay/BucketGameplay.h"
#include "gameplay/BucketGameplaySubmodule.h"

void ProjectSaveDataInterface::CreateProjectBuckets(std::vector<std::unique_ptr<ZDCore::BucketBase>>& bucketsToAdd) {
    bucketsToAdd.push_back(std::make_unique<BucketGameplay>());
    bucketsToAdd.push_back(std::make_unique<BucketGameplaySubmodule>());
}
