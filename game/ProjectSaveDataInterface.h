#pragma once
// ProjectSaveDataInterface: the game's save-data configuration. It adds the game's two buckets to the save
// store, in this order: BucketGameplay ("BUCKET_GAMEPLAY"), BucketGameplaySubmodule
// ("BUCKET_GAMEPLAYSUBMODULE"). Put it on the start-up object and hand it to Bootstrap's configuration.
#include <memory>
#include <vector>

#include "core/SaveDataInterface.h"

/// The game's save-data configuration component. Ownership: owned by its object.
class ProjectSaveDataInterface final : public ZDCore::SaveDataInterface {
public:
    /// Appends BucketGameplay, then BucketGameplaySubmodule.
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZDCore::BucketBase>>& bucketsToAdd) override;
};
