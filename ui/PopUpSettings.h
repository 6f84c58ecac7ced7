#pragma once
// PopUpSettings: the settings popup ("Prefabs/Popups/PopUpSettings"): the sound-effects switch, the haptics
// switch (its row only on a device with haptics), the support e-mail and the privacy policy.
//
// Once before its first frame the switches show "On" or "Off" by their settings, "settings_pressed" is
// sent and ButtonPositive plays. A switch press flips its setting, sends "sound_toggled" / "haptic_toggled"
// with "status" = the new value ("on"/"off"), slides ("SlideOn"/"SlideOff") and plays ButtonPositive when
// switched on, ButtonNegative when off. E-mail: without internet the information popup (default text) and
// ButtonNegative; otherwise ButtonPositive and the mail link to the localised recipient, subject and body
// (the body carries the player id), percent-encoded by Engine::Url so spaces and a written "+" arrive as
// typed. Privacy: the settings record's GDPR privacy link, opened only when it is an http(s) address.
// Main thread.
#include <string>

#include "core/ui/PopUpBase.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
}
namespace ZDCore {
class UIAnimator;
}

/// The settings popup. Ownership: owned by its object (a root popup); refers to its widgets weakly.
class PopUpSettings : public ZDCore::PopUpBase {
public:
    /// Resource path of the popup's template.
    static constexpr const char* PATH = "Prefabs/Popups/PopUpSettings";
    /// A switch's look when on / off, and its slides.
    static constexpr const char* LOOK_ON = "On";
    static constexpr const char* LOOK_OFF = "Off";
    static constexpr const char* SLIDE_ON = "SlideOn";
    static constexpr const char* SLIDE_OFF = "SlideOff";

    /// Sets the widgets (template builders).
    void SetWidgets(ZDCore::UIAnimator* soundToggle, ZDCore::UIAnimator* hapticToggle, Engine::GameObject* hapticToggleGroup);
    /// The opening (see the file comment).
    void Start() override;
    /// The sound switch was pressed.
    void OnSoundTogglePressed();
    /// The haptics switch was pressed.
    void OnHapticTogglePressed();
    /// The close button: closes, then plays ButtonPositive.
    void OnClosePressed();
    /// The e-mail button.
    void OnEmailPressed();
    /// The privacy-policy button.
    void OnPrivacyPolicyPressed();

    /// The support mail link for `playerId` (localised texts, see the file comment).
    static std::string SupportMailLink(const std::string& playerId);

private:
    Engine::WeakRef<ZDCore::UIAnimator> m_soundToggle;
    Engine::WeakRef<ZDCore::UIAnimator> m_hapticToggle;
    Engine::WeakRef<Engine::GameObject> m_hapticToggleGroup;
};
