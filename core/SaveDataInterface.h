#pragma once
// SaveDataInterface: the save-data configuration component start-up holds. The game derives its own
// (ProjectSaveDataInterface) to add its buckets to the save store.
#include "core/SaveDataManager.h"
#include "engine/Component.h"

namespace ZDCore {

/// Abstract save-data configuration: a scene component implementing the save store's project hook.
/// Ownership: owned by its object.
class SaveDataInterface : public Engine::Component, public SaveDataManager::IDelegate {};

}  // namespace ZDCore
