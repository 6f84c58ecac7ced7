// The settings popup's template: a panel with the title, the sound and vibration rows (label and switch),
// the contact and privacy buttons, and a close button in the corner.
#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/GameScreens.h"
#include "game/screens/ScreenClips.h"
#include "game/screens/ScreenWidgets.h"
#include "ui/PopUpSettings.h"

namespace GameScreens {

namespace {

constexpr Engine::Vector2 TOP{0.5f, 1.f};
constexpr Engine::Vector2 CENTER{0.5f, 0.5f};

/// A row: its label on the left and a switch on the right; answers the switch's looks (and the row).
ZDCore::UIAnimator* SwitchRow(const char* rowName, const char* switchName, Engine::RectTransform& panel, float y,
                              const ZDCore::PopUpText& label, std::function<void()> onPress,
                              Engine::GameObject** rowObject = nullptr) {
    // The row hangs from the middle of the panel's top edge, so y is negative and goes down: the
    // calls below pass -190 and -300, which leaves 10 between two rows of height 100.
    Engine::RectTransform* row = Rect(rowName, panel, TOP, TOP, {0.f, y}, {520.f, 100.f});
    // The sound call leaves rowObject at its default null, so the check has to come before the
    // write.
    if (rowObject != nullptr) *rowObject = &row->gameObject();
    Label("Label", *row, {0.f, 0.f}, {0.6f, 1.f}, {}, {}, label, 36);
    Engine::Button* toggle = ButtonAt(switchName, *row, {1.f, 0.5f}, {1.f, 0.5f}, {-70.f, 0.f}, {130.f, 64.f},
                                      Palette::Green, std::move(onPress));
    // The knob goes inside the button's own image. The result of GetComponent is used unchecked,
    // so this needs ButtonAt to put an Image on the same object as the Button.
    Engine::RectTransform& track = *toggle->gameObject().GetComponent<Engine::Image>()->rectTransform();
    Picture(Clips::SWITCH_KNOB, track, CENTER, CENTER, {}, {54.f, 54.f},
            Engine::Color::White());
    // Colour looks and knob slides are separate pairs of clips, filed under the names
    // PopUpSettings defines. No starting clip is named here, unlike the frame's Intro.
    return AddLooks(toggle->gameObject(), {{PopUpSettings::LOOK_ON, Clips::SwitchLook(true)},
                                           {PopUpSettings::LOOK_OFF, Clips::SwitchLook(false)},
                                           {PopUpSettings::SLIDE_ON, Clips::SwitchSlide(true)},
                                           {PopUpSettings::SLIDE_OFF, Clips::SwitchSlide(false)}});
}

}  // namespace

// The component comes first because the press handlers below bind to its pointer, and SetWidgets
// comes last because it needs the animators the rows return.
void BuildSettingsPopUp(Engine::GameObject& root) {
    auto* popup = root.AddComponent<PopUpSettings>();
    // The list maps names to clips, and the last argument repeats one of those names, so both
    // spellings of Intro must stay the same. The outro uses the name PopUpBase holds.
    Engine::RectTransform* panel = PopUpFrame(
        root, {{"Intro", ZDCore::DefaultPopUps::IntroClip()}, {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
        {600.f, 760.f}, "Intro");
    Label("Title", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -70.f}, {-40.f, 90.f}, {"SettingsScreen.Title", "Settings"}, 52,
          Palette::Gold);
    ZDCore::UIAnimator* sound = SwitchRow(Names::SETTINGS_SOUND_ROW, Names::SETTINGS_SOUND_SWITCH, *panel, -190.f,
                                          {"SettingsScreen.Sound", "Sound"}, Call(popup, &PopUpSettings::OnSoundTogglePressed));
    // SwitchRow fills this pointer, so it is read only after that call, when the popup receives
    // the row beside the two animators.
    Engine::GameObject* hapticRow = nullptr;
    ZDCore::UIAnimator* haptic = SwitchRow(Names::SETTINGS_HAPTIC_ROW, Names::SETTINGS_HAPTIC_SWITCH, *panel, -300.f,
                                           {"SettingsScreen.Haptics", "Vibration"},
                                           Call(popup, &PopUpSettings::OnHapticTogglePressed), &hapticRow);
    Engine::Button* email = ButtonAt(Names::SETTINGS_EMAIL, *panel, TOP, TOP, {0.f, -440.f}, {420.f, 100.f}, Palette::Purple,
                                     Call(popup, &PopUpSettings::OnEmailPressed));
    // Anchors from corner to corner with no inset stretch the caption over the whole button, so it
    // follows the button's size.
    Label("Label", *email->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"SettingsScreen.Contact", "Contact us"}, 36);
    Engine::Button* privacy = ButtonAt(Names::SETTINGS_PRIVACY, *panel, TOP, TOP, {0.f, -570.f}, {420.f, 100.f},
                                       Palette::Purple, Call(popup, &PopUpSettings::OnPrivacyPolicyPressed));
    Label("Label", *privacy->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"SettingsScreen.PrivacyPolicy", "Privacy policy"}, 36);
    Engine::Button* close = ButtonAt(Names::SETTINGS_CLOSE, *panel, {1.f, 1.f}, {1.f, 1.f}, {-40.f, -40.f}, {70.f, 70.f},
                                     Palette::Orange, Call(popup, &PopUpSettings::OnClosePressed));
    Label("Label", *close->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"", "X"}, 40);
    popup->SetWidgets(sound, haptic, hapticRow);
}

}  // namespace GameScreens
