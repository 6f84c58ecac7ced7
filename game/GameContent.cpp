/*
 * Ties content registration to start-up: scenes and templates are registered under string names,
 * and the headless start then loads its first scene by name, so registration has to come before
 * loading.
 */
#include "game/GameContent.h"

#include <algorithm>

#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/UISystem.h"
#include "game/GameContentParts.h"
#include "game/screens/GameScreens.h"

void RegisterGameContent() {
    GameContent::RegisterSmashableTemplates();
    GameContent::RegisterCharacterTemplates();
    GameContent::RegisterCraneTemplates();
    GameContent::RegisterEffectTemplates();
    GameContent::RegisterEnvironmentScene();
    GameContent::RegisterMainScene();
    GameScreens::Register();
}

namespace GameContent {

std::vector<std::string> TemplatePaths() {
    // ChestRow() is not among SmashableRows(), so its path is added here; sixteen smashables and
    // five characters give 4 + 16 + 2 × 5 = 30 paths.
    std::vector<std::string> paths = {CRANE_SECTION, HIT_VFX, SMASH_DUST_VFX, ChestRow().TemplatePath()};
    for (const SmashableRow& row : SmashableRows()) paths.push_back(row.TemplatePath());
    for (const DroppableRow& row : DroppableRows()) {
        paths.push_back(row.TemplatePath());
        paths.push_back(row.RagdollPath());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace GameContent

void StartHeadlessGame(Engine::App& app) {
    Engine::PhysicsSystem::Install(app);
    // The renderer needs the input object returned here, so the UI systems are installed first.
    const Engine::UISystems ui = Engine::InstallUISystems(app);
    Engine::InstallRenderer(app, ui.input, false, false);
    RegisterGameContent();
    Engine::SceneManager::LoadScene(GameContent::MAIN_SCENE);
}
