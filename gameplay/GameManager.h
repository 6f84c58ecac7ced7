#pragma once
// GameManager: builds the scene of the loop and swaps its objects between drops.
//
//  - Initialised (once): hands the screen manager its root canvas, pushes the start screen, finds the two
//    containers, switches banner adverts on, subscribes to GameStarted, RestartedGame, SmashableHit and
//    DroppableUpgraded.
//  - Once before its first frame: the droppable container creates the current droppable, then the
//    smashable container the current object (records from the object manager); the "Environment" scene
//    starts loading additively (nothing waits for it).
//  - GameStarted: counts the drop in "num_drops" and saves, once per drop (the release's second GameStarted
//    is not a new drop and writes nothing). SmashableHit: remembers whether the object was destroyed. RestartedGame: after a
//    destroying hit rebuilds object and droppable, otherwise only the droppable. DroppableUpgraded: a fresh
//    droppable from the new template.
// Main thread.
#include "core/MonoSingleton.h"
#include "engine/Object.h"

namespace Engine {
class Canvas;
}
class DroppableContainer;
class Smashable;
class SmashableContainer;

/// The loop's scene builder (single-instance scene component).
/// Ownership: owned by its object; refers to the canvas and the containers weakly.
class GameManager : public ZDCore::MonoSingleton<GameManager> {
public:
    /// Name of the scenery scene loaded additively at the first frame.
    static constexpr const char* ENVIRONMENT_SCENE = "Environment";

    /// The root UI canvas the screens are created under (set in the scene before it comes alive).
    void SetCanvas(Engine::Canvas* canvas);
    /// True when the last damaging hit destroyed the object.
    bool ObjectDestroyed() const { return m_objectDestroyed; }

    /// The steps of initialisation (see the file comment).
    void Init() override;
    /// Sets up the scene and starts loading the scenery.
    void Start() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    void SetUpScene();
    void ReplaceDroppable();
    void OnGameStarted();
    void OnRestartedGame();

    Engine::WeakRef<Engine::Canvas> m_canvas;
    Engine::WeakRef<DroppableContainer> m_dropableContainer;
    Engine::WeakRef<SmashableContainer> m_smashableContainer;
    bool m_objectDestroyed = false;
    bool m_dropInProgress = false;
};
