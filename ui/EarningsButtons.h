#pragma once
// EarningsButtons: the collect / double / triple block of the two reward popups (object destroyed, offline
// earnings).
//
// Config(amount, onClose) hides the video offers, waits DoubleButtonDelayTime() s, then offers DOUBLE, or
// TRIPLE once the double offer was passed over GetIgnoreDoubleTarget() times in a row (stored per kind
// under "double_button_ignore_count" + kind name); the collect button appears CollectButtonDelayTime() s
// after the offer. A video offer shows only while a reward video can be shown there (the Ads access's
// answer, looked at again every frame while the offer waits hidden); without an ads service the block is
// collect only. Collect pays the amount once; a video press asks for a reward video, and only a watched one
// pays, type × the amount (a double 2×, a triple 3×). A failed, skipped or absent video pays nothing: the
// popup stays open with the video buttons spent, and collect pays the amount once. Finishing:
// a press other than DOUBLE counts one more pass-over; a TRIPLE offer resets the count when
// ResetDoubleIgnoreOnceDoubleIsSeen(); onClose(video watched) runs once.
// Collect is accepted once, the video buttons once between them; a failed or skipped video leaves collect
// usable. Without internet the video buttons only show the information popup. Once the block has
// finished it ignores every press, so a closing popup cannot pay twice.
// Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
namespace ZDCore {
class UIAnimator;
}

/// Which button of the block was pressed (0: none yet).
enum class ButtonTypePressed : int {
    NONE = 0,     ///< nothing pressed yet
    COLLECT = 1,  ///< plain collect
    DOUBLE = 2,   ///< double by video
    TRIPLE = 3,   ///< triple by video
};

/// One button of the block: its animation player, label, button and the animation that shows it.
struct ButtonConfig {
    Engine::WeakRef<ZDCore::UIAnimator> m_anim;  ///< plays the looks ("Button-Off", m_defaultAnimName)
    Engine::WeakRef<Engine::Text> m_text;         ///< the label
    Engine::WeakRef<Engine::Button> m_button;     ///< the control
    std::string m_defaultAnimName = "Button-On";  ///< the animation that shows the button
};

/// The reward popups' button block (abstract: the kind supplies settings and ad locations).
/// Ownership: owned by its object (inside the popup); refers to its buttons weakly; owns onClose.
class EarningsButtons : public Engine::Component {
public:
    /// Which popup the block belongs to; the name is the sub-key of the pass-over counter.
    enum class Type : int {
        OFFLINE_EARNINGS = 0,  ///< "OFFLINE_EARNINGS"
        OBJECT_DESTROYED = 1,  ///< "OBJECT_DESTROYED"
    };
    /// The counter of passed-over double offers.
    static constexpr const char* IGNORE_COUNT_KEY = "double_button_ignore_count";
    /// Look that hides a button.
    static constexpr const char* BUTTON_OFF = "Button-Off";

    /// Sets the three buttons (template builders).
    void SetButtons(ButtonConfig doubleButton, ButtonConfig tripleButton, ButtonConfig collectButton);
    /// Starts the block for `amount`; `onClose(videoWatched)` runs once when it finishes.
    void Config(int64_t amount, std::function<void(bool)> onClose);
    /// The amount a press pays from now on (the object-destroyed popup's doubling).
    void UpdateAmount(int64_t amount) { m_amount = amount; }
    /// Bound to the collect button.
    void OnCollectPressed();
    /// The device's back button on the popup: what the popup's way out does, a collect press once the collect
    /// button shows (before that, and once finished, nothing).
    void OnBackPressed();
    /// Bound to the double button.
    void OnDoublePressed();
    /// Bound to the triple button.
    void OnTriplePressed();
    /// The ads service's reward-video availability (AdEvents::RewardAdAvailability, subscribed while the
    /// block lives): a chosen offer waiting hidden shows once a video is available.
    void OnRewardAdAvailability(bool available);
    /// Comes alive: subscribes to the reward-video availability event. The availability itself is asked
    /// once, when the offer is chosen; later changes arrive through the event.
    void Awake() override;

    /// True when a reward video can be shown at `location`: the Ads access's answer (false without an ads
    /// service), or the answer installed by SetRewardVideoAvailabilityForTests.
    static bool IsRewardVideoAvailable(const std::string& location);
    /// Tests of the block's rules without an ads service: replaces the Ads access's answer (empty: back).
    static void SetRewardVideoAvailabilityForTests(std::function<bool(const std::string&)> available);

    /// The amount a press pays.
    int64_t GetAmount() const { return m_amount; }
    /// The offer on show (NONE before it was chosen).
    ButtonTypePressed GetOfferOnShow() const { return m_videoRewardTryingToShow; }
    /// True while the chosen video offer's button is shown.
    bool IsOfferShown() const { return m_offerShown; }
    /// True once onClose ran.
    bool HasFinished() const { return m_finished; }
    /// The stored pass-over count of `type`.
    static int GetIgnoreCount(Type type);
    /// "OFFLINE_EARNINGS" or "OBJECT_DESTROYED".
    static const char* TypeName(Type type);

    // ---- the kind's answers, in slot order ----
    /// Which popup this is.
    virtual Type GetEarningsType() const = 0;
    /// The reward-video location for a press of `type` ("" for others).
    virtual std::string GetAdLocationString(ButtonTypePressed type) const = 0;
    /// Passed-over doubles after which triple is offered.
    virtual int GetIgnoreDoubleTarget() const = 0;
    /// Whole seconds from the offer to the collect button.
    virtual int CollectButtonDelayTime() const = 0;
    /// Whether a triple offer resets the pass-over count when the block finishes.
    virtual bool ResetDoubleIgnoreOnceDoubleIsSeen() const = 0;
    /// Seconds before the offer appears.
    virtual int DoubleButtonDelayTime() const = 0;

    /// Ends the routines and the availability subscription.
    void OnDestroy() override;

private:
    Engine::Routine OfferRoutine();
    Engine::Routine CollectDelayRoutine();
    void ChooseOffer();
    void ShowVideoButton(ButtonTypePressed type);
    void ShowButton(ButtonConfig& shown, ButtonConfig& hidden, const char* textKey);
    void PressVideo(ButtonTypePressed type);
    void Press(ButtonTypePressed type);
    void OnVideoWatched();
    void Finish();

    int64_t m_amount = 0;
    ButtonTypePressed m_rewardPressed = ButtonTypePressed::NONE;
    ButtonTypePressed m_videoRewardTryingToShow = ButtonTypePressed::NONE;
    std::function<void(bool)> m_closed;
    ButtonConfig m_doubleButton;
    ButtonConfig m_tripleButton;
    ButtonConfig m_collectButton;
    Engine::RoutineHandle m_offerRoutine;
    Engine::RoutineHandle m_collectButtonDelay;
    bool m_hasPressedVideoButton = false;
    bool m_hasPressedCollect = false;
    bool m_finished = false;
    bool m_offerShown = false;
    bool m_collectShown = false;
};

/// The object-destroyed popup's block ("double_game_over" / "triple_game_over", objectDestroyedSettings,
/// offer after 1 s).
class ObjectDestroyedEarningsButtons final : public EarningsButtons {
public:
    /// OBJECT_DESTROYED.
    Type GetEarningsType() const override { return Type::OBJECT_DESTROYED; }
    /// "double_game_over", "triple_game_over", else "".
    std::string GetAdLocationString(ButtonTypePressed type) const override;
    /// objectDestroyedSettings.displayTripleAfterIgnoringDouble (0 without the record).
    int GetIgnoreDoubleTarget() const override;
    /// objectDestroyedSettings.collectButtonDelay in whole seconds (ms ÷ 1000, truncated).
    int CollectButtonDelayTime() const override;
    /// objectDestroyedSettings.resetIgnoringDoubleCount.
    bool ResetDoubleIgnoreOnceDoubleIsSeen() const override;
    /// 1 s.
    int DoubleButtonDelayTime() const override { return 1; }
};

/// The offline-earnings popup's block ("double_while_away" / "triple_while_away",
/// offlineEarningsUpgradeSettings, offer at once).
class OfflineEarningsEarningsButtons final : public EarningsButtons {
public:
    /// OFFLINE_EARNINGS.
    Type GetEarningsType() const override { return Type::OFFLINE_EARNINGS; }
    /// "double_while_away", "triple_while_away", else "".
    std::string GetAdLocationString(ButtonTypePressed type) const override;
    /// offlineEarningsUpgradeSettings.displayTripleAfterIgnoringDouble (0 without the record).
    int GetIgnoreDoubleTarget() const override;
    /// offlineEarningsUpgradeSettings.collectButtonDelay in whole seconds (ms ÷ 1000, truncated).
    int CollectButtonDelayTime() const override;
    /// offlineEarningsUpgradeSettings.resetIgnoringDoubleCount.
    bool ResetDoubleIgnoreOnceDoubleIsSeen() const override;
    /// At once (0 s).
    int DoubleButtonDelayTime() const override { return 0; }
};
