#pragma once
// The game's content: every scene and template, registered by one call. Static-library self-registration
// does not run, so the program calls this once before loading the main scene:
//
//   RegisterGameContent();
//   Engine::SceneManager::LoadScene(GameContent::MAIN_SCENE);
//
// Scenes: "Main" (start-up object, camera, light, UI canvas, floor, and the game's objects switched on by
// start-up's last step) and "Environment" (scenery, loaded additively by the game manager).
// Templates (resource paths):
//   "Prefabs/Droppables/<Name>"  a character per droppable record (Stuntman, Wrestler, Astronaut, Sumo, Robot)
//   "Prefabs/Ragdolls/<Name>"    its ragdoll (capsules and joints, kicked by Floop)
//   "Prefabs/Smashables/<Name>"  a smashable per object record (Crate ... Ufo) and "Prefabs/Smashables/Chest"
//   "Prefabs/Crane/CraneSection" one tower section
//   "Prefabs/VFX/Hit"            the smashable's hit effect;  "Prefabs/VFX/SmashDust"  the container's
// Registering again replaces the earlier registrations (same content). Main thread.
#include <string>
#include <vector>

/// Registers every scene and template of the game.
void RegisterGameContent();

namespace Engine { class App; }
/// The headless game as main() builds it, without its audio output: physics, the UI systems and the null
/// renderer installed on `app`, the content registered and the main scene loaded. Benchmarks and fuzz
/// targets start from here.
void StartHeadlessGame(Engine::App& app);

namespace GameContent {

/// The first scene.
inline constexpr const char* MAIN_SCENE = "Main";
/// The scenery scene (GameManager::ENVIRONMENT_SCENE).
inline constexpr const char* ENVIRONMENT_SCENE = "Environment";
/// Resource path of one crane section.
inline constexpr const char* CRANE_SECTION = "Prefabs/Crane/CraneSection";
/// Resource path of the smashable's hit effect.
inline constexpr const char* HIT_VFX = "Prefabs/VFX/Hit";
/// Resource path of the container's hit effect.
inline constexpr const char* SMASH_DUST_VFX = "Prefabs/VFX/SmashDust";
/// Resource path of the bonus chest.
inline constexpr const char* CHEST = "Prefabs/Smashables/Chest";

/// Height of the crane's tower below its first section (metres).
inline constexpr float CRANE_START_HEIGHT = 6.f;
/// Height of one crane section (metres).
inline constexpr float CRANE_SECTION_HEIGHT = 2.f;

/// Every template path registered by RegisterGameContent, sorted.
std::vector<std::string> TemplatePaths();

}  // namespace GameContent
