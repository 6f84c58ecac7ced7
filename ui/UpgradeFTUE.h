#pragma once
// UpgradeFTUE: the forced-upgrade tutorial on the start screen, a pointer at the upgrade buttons.
//
// It tries to show once before its first frame and whenever the offline-earnings popup closes: hidden when
// upgradeFTUESettings is missing or disabled, while the finisher tutorial is active (it takes precedence for
// the rest of the screen), or while the offline-earnings popup shows; otherwise shown exactly when
// "games_without_upgrading" ≥ forcedUpgradeIfNotUpgradedInXDrops, raising ForceUpgradeFTUEShowing (the
// buttons hide their small hints). Any upgrade hides it and stores 0 in the counter. Main thread.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
}

/// The forced-upgrade tutorial. Ownership: owned by its object; refers to the tutorial's object weakly.
class UpgradeFTUE : public Engine::Component {
public:
    /// The counter of drops without an upgrade.
    static constexpr const char* GAMES_WITHOUT_UPGRADING_KEY = "games_without_upgrading";

    /// The tutorial's object (shown and hidden by this component).
    void SetFTUE(Engine::GameObject* ftue) { m_ftue = ftue; }
    /// True while a tutorial shows.
    static bool IsShowing() { return s_showing; }
    /// Subscribes to upgrades, the finisher tutorial and the offline popup.
    void Awake() override;
    /// Tries to show.
    void Start() override;
    /// Ends the subscriptions and clears the showing mark.
    void OnDestroy() override;

private:
    void TryShow();
    void Show();
    void Hide();

    Engine::WeakRef<Engine::GameObject> m_ftue;
    bool m_finisherTutorialActive = false;
    static inline bool s_showing = false;
};
