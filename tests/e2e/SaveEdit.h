#pragma once
// Opens the save store of a game's data folder the way the game does (its buckets registered), lets a test
// read or change it between two runs of the binary, and saves it.
#include <gtest/gtest.h>

#include <string>

#include "core/SaveDataManager.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "game/ProjectSaveDataInterface.h"

namespace BonkTest {

/// Runs `edit` on the save store of data folder `folder`, then saves it.
template <class Edit>
void EditSave(const std::string& folder, Edit edit) {
    Engine::Application::SetPersistentDataPath(folder);
    Engine::Preferences::ResetForTests(folder);
    Engine::App app;
    auto* config = Engine::GameObject::Create("Bootstrap")->AddComponent<ProjectSaveDataInterface>();
    ZDCore::SaveDataManager store;
    ASSERT_TRUE(store.Initialise(config));
    edit(store);
    store.Save();
}

}  // namespace BonkTest
