#pragma once
// StartScreen: where the player waits between drops (upgrade buttons, finisher, start button).
//
//  - Comes alive: both clapper boards are hidden; CameraLerpedUp shows the contents.
//  - Once before its first frame: the first start screen since launch, and every start screen whose object
//    is at full health, introduces the object (NewObject); then cross promotion may show its ambient view in
//    the ambient container.
//  - NewObject: the contents hide, the clapper board shows the object's localised name and "ClapperBoard.Level"
//    with the stored object index + 1 (or, on a chest level, the gold board with "ClapperBoard.Bonus") and
//    plays "ClapperBoard-Intro", hiding both boards when it finishes; NewObject is raised so the camera flies
//    to the object and back up (CameraLerpedUp brings the contents back).
//  - StartGame (the start button): when the connection check lets play go on, GameStarted and the game screen.
// Main thread.
#include "core/ui/Screen.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
class Text;
class Transform;
}  // namespace Engine
namespace ZDCore {
class UIAnimator;
}

/// The start screen. Ownership: owned by its object (a child of the root canvas); refers to its widgets
/// weakly.
class StartScreen : public ZDCore::Screen {
public:
    /// The clapper boards' intro.
    static constexpr const char* CLAPPER_INTRO = "ClapperBoard-Intro";

    /// A START_SCREEN screen.
    StartScreen();
    /// Sets the interactive contents (hidden while an object is introduced).
    void SetContents(Engine::GameObject* contents) { m_contents = contents; }
    /// Sets the normal board's player and texts.
    void SetClapperBoard(ZDCore::UIAnimator* board, Engine::Text* name, Engine::Text* level);
    /// Sets the gold (bonus) board's player and texts.
    void SetClapperBoardGold(ZDCore::UIAnimator* board, Engine::Text* name, Engine::Text* level);
    /// Where a cross-promotion ambient view may appear.
    void SetAmbientContainer(Engine::Transform* container) { m_ambientContainer = container; }

    /// Bound to the start button.
    void StartGame();
    /// Introduces the current object (see the file comment).
    void NewObject();
    /// The clapper board's intro finished: both boards hide.
    void FinishedClapperBoard();
    /// True once a start screen opened since launch.
    static bool HasOpened() { return s_init; }
    /// Back to the launch state (tests).
    static void ResetForTests() { s_init = false; }

    /// Hides the boards, follows CameraLerpedUp.
    void Awake() override;
    /// Introduces the object when due; the ambient view.
    void Start() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void ConfigureClapperBoard();

    Engine::WeakRef<Engine::GameObject> m_contents;
    Engine::WeakRef<ZDCore::UIAnimator> m_clapperBoard;
    Engine::WeakRef<ZDCore::UIAnimator> m_clapperBoardGold;
    Engine::WeakRef<Engine::Text> m_clapperBoardText;
    Engine::WeakRef<Engine::Text> m_clapperBoardLevel;
    Engine::WeakRef<Engine::Text> m_clapperBoardTextGold;
    Engine::WeakRef<Engine::Text> m_clapperBoardLevelGold;
    Engine::WeakRef<Engine::Transform> m_ambientContainer;
    static inline bool s_init = false;
};
