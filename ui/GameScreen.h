#pragma once
// GameScreen: shown while a drop is in progress — the object's health bar, the action-replay banner, and after
// the hit the money routine that ends in the object-destroyed popup.
//
//  - SmashableHit: the health bar shows; a destroying hit records a new play (use statistics) and waits for
//    the action replay (ActionReplayStarted hides the bar and shows the banner, ActionReplayFinished hides
//    the banner and starts the money routine); any other hit starts the money routine at once.
//  - Money routine: earnings = power benefit (× chestBonusMultiplier on a chest level, × 2 after the finisher);
//    the game-over analytics event; a pause of 1.2 s (destroyed) or 1.95 s (game time); a destroyed object
//    advances the progression; the "interstitial_gameover" interstitial; then the rating prompt and the
//    object-destroyed popup with the earnings truncated to whole money.
// Main thread.
#include "core/ui/Screen.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class GameObject;
}

/// The game screen. Ownership: owned by its object (a child of the root canvas); refers to its widgets weakly.
class GameScreen : public ZDCore::Screen {
public:
    /// Pause before the popup after a destroying hit (game seconds).
    static constexpr float DESTROYED_DELAY = 1.2f;
    /// Pause before the popup after any other hit (game seconds).
    static constexpr float HIT_DELAY = 1.95f;

    /// A GAMEPLAY_SCREEN screen.
    GameScreen();
    /// Sets the health bar's object and the replay banner's object.
    void SetWidgets(Engine::GameObject* healthBar, Engine::GameObject* actionReplay);
    /// The earnings of this drop's hit (see the file comment). Reads the upgrade and object managers.
    static float ComputeEarnings();

    /// Follows SmashableHit and the action replay.
    void Awake() override;
    /// Hides the health bar and the banner.
    void Start() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    Engine::Routine MoneyRoutine(bool destroyed);

    void SetSeeThrough(bool seeThrough);  // the health bar drawn fully transparent, or not
    Engine::WeakRef<Engine::GameObject> m_healthBar;
    Engine::WeakRef<Engine::GameObject> m_actionReplay;
    bool m_moneyStarted = false;
};
