#pragma once
// PopUpObjectDestroyed: the reward popup after every drop ("Prefabs/Popups/Popup-ObjectDestroyed").
//
// Configure(amount, destroyed): a hit that did not destroy the object gets one of the five "good hit"
// headers ("ObjectDestroyed.ObjectHit_0" … "_4", chosen at random); the amount is shown and handed to the
// earnings buttons; the popup plays "Popup-ObjDestroyed-Intro" or "Popup-GoodHit-Intro". When the buttons
// finish: after a watched reward video the popup closes at once, otherwise the "collect" interstitial
// runs first. Closing raises RestartedGame, puts the start screen back, saves and closes the popup.
// Main thread.
#include <cstdint>

#include "core/ui/PopUpBase.h"
#include "engine/Object.h"
#include "engine/animation/AnimationEventReceiver.h"

namespace Engine {
class Text;
}
namespace ZDCore {
class UIAnimator;
}
class Celebration;
class ObjectDestroyedEarningsButtons;

/// The object-destroyed popup. Ownership: owned by its object (a root popup); refers to its widgets weakly.
class PopUpObjectDestroyed : public ZDCore::PopUpBase, public Engine::AnimationEventReceiver {
public:
    /// Resource path of the popup's template.
    static constexpr const char* PATH = "Prefabs/Popups/Popup-ObjectDestroyed";
    /// Intro after a destroying hit.
    static constexpr const char* INTRO_DESTROYED = "Popup-ObjDestroyed-Intro";
    /// Intro after a hit that left the object standing.
    static constexpr const char* INTRO_GOOD_HIT = "Popup-GoodHit-Intro";

    /// Exposes "AnimEventDoubleMoney" to the popup's clips.
    PopUpObjectDestroyed();
    /// Back collects, as the popup's collect button does (once it shows); it never closes the popup
    /// without paying and continuing.
    void OnBackButtonPress() override;
    /// Sets the widgets (template builders).
    void SetWidgets(ObjectDestroyedEarningsButtons* earningsButtons, Engine::Text* amountText,
                    Engine::Text* goodHitHeader, ZDCore::UIAnimator* anim);
    /// The cheer played when the popup opens for a destroyed object (optional).
    void SetCelebration(Celebration* celebration);
    /// Shows `amount` earned by a hit that did (or did not) destroy the object; for a destroyed object the
    /// cheer plays with the next object's name (the progression has advanced by now).
    void Configure(int64_t amount, bool objectDestroyed);
    /// Called by the popup's clips: the amount doubles (text and buttons follow).
    void AnimEventDoubleMoney();
    /// The buttons finished (see the file comment).
    void OnClose(bool rewardAdSeen);
    /// Raises RestartedGame, replaces the screen with the start screen, saves, closes.
    void ClosePopUp();
    /// The amount the buttons pay.
    int64_t GetAmountToGive() const { return m_amountToGive; }
    /// The earnings buttons, or nullptr.
    ObjectDestroyedEarningsButtons* GetEarningsButtons() const { return m_earningsButtons.Get(); }
    /// Plays the win sound.
    void Start() override;

private:
    Engine::WeakRef<ObjectDestroyedEarningsButtons> m_earningsButtons;
    Engine::WeakRef<Engine::Text> m_amountText;
    Engine::WeakRef<Engine::Text> m_goodHitHeader;
    Engine::WeakRef<ZDCore::UIAnimator> m_anim;
    Engine::WeakRef<Celebration> m_celebration;
    int64_t m_amountToGive = 0;
    bool m_restarted = false;
};
