#pragma once
// SceneStaging: adds the drop's staging and the scene's ambience to the main scene while it is being built:
//  - the camera controller (with its speed lines) on the camera tagged "MainCamera";
//  - the action replay with the replay cameras (root objects "ReplayCamera1", "ReplayCamera2", ...) and the
//    record trigger's component on the world's "RecordTrigger" volume;
//  - the crowd around the object (shown from height level CROWD_FROM_HEIGHT_LEVEL), the cloud puffs above the
//    crane, the day/night cycle turning the sun (the root object with the Light), and the droppable-swap effect
//    at the droppable container.
// Call it from the main scene's builder once the cameras, the light and the world group exist. Main thread.
namespace Engine {
class GameObject;
}

namespace GameScreens {

/// Height level from which the crowd shows.
inline constexpr int CROWD_FROM_HEIGHT_LEVEL = 5;
/// Resource path of the droppable-swap effect.
inline constexpr const char* DROPPABLE_SWAP_VFX = "Prefabs/VFX/DroppableSwap";

/// Adds the staging to the scene being built; `world` is the group holding the containers, the crane and the
/// record trigger. Pieces it cannot find are skipped (logged).
void BuildStaging(Engine::GameObject& world);

}  // namespace GameScreens
