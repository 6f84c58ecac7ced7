#pragma once
// FinisherButton: the start screen's elbow-drop button. The finisher doubles the earnings of its drop; it is
// paid by a reward video ("reward_finisher") and limited by finisherSettings.finisherCooldown.
//
//  - Once before its first frame: hidden when the finisher is disabled or the player has destroyed fewer
//    than finisherAppearsAfterPlayerHasSmashed objects (use statistics' plays). Tutorial mode when the
//    tutorial was never seen ("finisher_tutorial_seen") and plays ≥ finisherTutorialAppearsAfterPlayerHasSmashed:
//    FinisherTutorialActive is raised, the hand and the blocker show (the blocker takes every tap aimed at
//    the rest of the start screen) and the finisher is free. The last use comes from "finisher_timeout".
//  - Every frame: available (tutorial, or the cooldown has passed) → interactable, "ElboDropButton", no fill,
//    no time text, the video icon outside the tutorial; cooling down → not interactable, fill = share of the
//    cooldown still to run, "ElbowDrop-Unavaialbe", the time left as "07s" or "3m 07s".
//  - Start: replaces the screen with the game screen, raises FinisherPressed, stores the tutorial as seen
//    and now as the last use, saves.
// Main thread.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Engine
namespace ZDCore {
class UIAnimator;
}

/// The finisher button. Ownership: owned by its object; refers to its widgets weakly.
class FinisherButton : public Engine::Component {
public:
    /// Look while the finisher can be used.
    static constexpr const char* ANIM_AVAILABLE = "ElboDropButton";
    /// Look while it cools down.
    static constexpr const char* ANIM_UNAVAILABLE = "ElbowDrop-Unavaialbe";
    /// The last use, ms since the epoch.
    static constexpr const char* TIMEOUT_KEY = "finisher_timeout";
    /// Whether the tutorial was done.
    static constexpr const char* TUTORIAL_SEEN_KEY = "finisher_tutorial_seen";

    /// Sets the widgets (template builders).
    void SetWidgets(Engine::GameObject* blocker, Engine::GameObject* tutorialHand, Engine::Button* finisher,
                    Engine::Image* finisherTimeout, Engine::Text* time, Engine::GameObject* videoAd,
                    ZDCore::UIAnimator* anim);
    /// Bound to the button: the free tutorial finisher, else a reward video that starts it.
    void OnFinisherPressed();
    /// Starts the finisher drop (see the file comment).
    void StartFinisher();
    /// True in tutorial mode.
    bool IsTutorial() const { return m_tutorial; }
    /// The time text for `remainingMs` of cooldown: "07s" under a minute, else "3m 07s" (whole minutes,
    /// seconds with two digits). Pure.
    static std::string FormatCooldown(int64_t remainingMs);

    /// Hides the button or sets up the tutorial (see the file comment).
    void Start() override;
    /// The availability and cooldown display.
    void Update() override;

private:
    Engine::WeakRef<Engine::GameObject> m_blocker;
    Engine::WeakRef<Engine::GameObject> m_tutorialHand;
    Engine::WeakRef<Engine::Button> m_finisher;
    Engine::WeakRef<Engine::Image> m_finisherTimeout;
    Engine::WeakRef<Engine::Text> m_time;
    Engine::WeakRef<Engine::GameObject> m_videoAd;
    Engine::WeakRef<ZDCore::UIAnimator> m_anim;
    bool m_tutorial = false;
    int64_t m_buttonTimeout = 0;
    int64_t m_cooldown = 0;
};
