#pragma once
// UpgradeButton: one of the start screen's three upgrade buttons (height, power, offline earnings).
//
// It shows the next level's cost and a level text, looks "GreyedOut" when the player cannot pay, and buys
// the upgrade when pressed. An upgrade that stayed out of reach on numberOfTimesUpgradeUnavailableBeforeOffer
// start-screen visits (counted from the second visit after launch, under "times_upgrade_unavailable" + type
// name) turns into a free upgrade paid by a reward video ("RewardVideo" look, state VIDEO). A capped upgrade
// shows "UpgradeButtons.Max" in both texts and ignores presses. A gain text says what the next level gives
// (the difference in damage or floors, the next money per minute away). The small ambient hint shows while the
// upgrade is affordable and still at level 1.
// Looks are the animation player's states "Normal", "GreyedOut", "RewardVideo"; "Upgrade-ButtonPress" plays
// on a press. Main thread.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "gameplay/UpgradeType.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine
namespace ZDCore {
class UIAnimator;
}

/// An upgrade button (base kind: the level text shows level + 1). Ownership: owned by its object; refers
/// to its texts, hint and animation player weakly.
class UpgradeButton : public Engine::Component {
public:
    /// NORMAL (buy with money) or VIDEO (free upgrade offered by video). Greyed out is a look, not a state.
    enum class State : int { NORMAL = 0, VIDEO = 1 };

    /// Look names.
    static constexpr const char* LOOK_NORMAL = "Normal";
    /// The unaffordable look.
    static constexpr const char* LOOK_GREYED_OUT = "GreyedOut";
    /// The free-upgrade offer's look.
    static constexpr const char* LOOK_REWARD_VIDEO = "RewardVideo";
    /// The press animation.
    static constexpr const char* ANIM_PRESS = "Upgrade-ButtonPress";
    /// The counter of start-screen visits the upgrade was unaffordable.
    static constexpr const char* TIMES_UNAVAILABLE_KEY = "times_upgrade_unavailable";
    /// Buttons on the start screen; s_initButtonCount counts up to this.
    static constexpr int BUTTON_COUNT = 3;

    /// A button for `type`.
    explicit UpgradeButton(UpgradeType type = UpgradeType::HEIGHT) : m_type(type) {}
    /// Sets the widgets (template builders); `levelFormatKey` is the localisation key of the level text's
    /// format (one argument {0}).
    void SetWidgets(Engine::Text* cost, Engine::Text* level, std::string levelFormatKey, Engine::GameObject* ambientFTUE,
                    ZDCore::UIAnimator* anim);

    /// The text telling what the next level gives (optional): "+N damage", "+1 floor", "→ $N/min".
    void SetGainText(Engine::Text* gain);
    /// What the next level gives, localised (see SetGainText); "" at the level cap.
    std::string NextLevelGainText() const;

    /// Bound to the button's click (see the file comment).
    void OnButtonPress();
    /// The button's upgrade.
    UpgradeType GetUpgradeType() const { return m_type; }
    /// NORMAL or VIDEO.
    State GetState() const { return m_currentState; }
    /// Buttons started since launch, up to BUTTON_COUNT.
    static int InitButtonCount() { return s_initButtonCount; }
    /// Back to the launch state (tests).
    static void ResetForTests() { s_initButtonCount = 0; }

    // ---- the kind's steps, in slot order ----
    /// Brings cost, level text, state and hint up to date; `fromStartScreen` counts an unaffordable visit.
    virtual void Config(bool fromStartScreen);
    /// The cost text: the money text of the next level's cost.
    virtual void SetCostText();
    /// The level text (the base kind: level + 1).
    virtual void SetLevelText();
    /// The max look: both texts "UpgradeButtons.Max", greyed out, state NORMAL.
    virtual void SetMaxLevelVisual();

    /// Subscribes to upgrades, money, the forced-upgrade tutorial and the offline popup's close.
    void Awake() override;
    /// Config(true), the affordable look, and the launch count.
    void Start() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

protected:
    /// Sets the level text from the format and one argument.
    void SetLevelTextArgument(const std::string& argument);

private:
    void OnUpgraded(UpgradeType type, int level, bool wasFree);
    void RefreshAffordableLook();
    void SwitchToVideoOffer();
    void UpdateAmbientHint();
    void PlayLook(const char* look);

    UpgradeType m_type;
    Engine::WeakRef<Engine::Text> m_cost;
    Engine::WeakRef<Engine::Text> m_level;
    Engine::WeakRef<Engine::Text> m_gain;
    std::string m_levelStringFormatLocalKey = "UpgradeButtons.Level";
    Engine::WeakRef<Engine::GameObject> m_ambientFTUE;
    Engine::WeakRef<ZDCore::UIAnimator> m_anim;
    State m_currentState = State::NORMAL;
    static inline int s_initButtonCount = 0;
};

/// The height button: the level text shows the crane height benefit at the current level.
class HeightUpgradeButton final : public UpgradeButton {
public:
    /// A height button.
    HeightUpgradeButton() : UpgradeButton(UpgradeType::HEIGHT) {}
    /// Level text argument: the height benefit (float).
    void SetLevelText() override;
};

/// The power button: the level text shows the power level.
class PowerUpgradeButton final : public UpgradeButton {
public:
    /// A power button.
    PowerUpgradeButton() : UpgradeButton(UpgradeType::POWER) {}
    /// Level text argument: the power level.
    void SetLevelText() override;
};

/// The offline-earnings button: the level text shows the money per minute away.
class OfflineUpgradeButton final : public UpgradeButton {
public:
    /// An offline-earnings button.
    OfflineUpgradeButton() : UpgradeButton(UpgradeType::OFFLINE) {}
    /// Level text argument: the offline benefit as money text.
    void SetLevelText() override;
};
