// The start screen's template: bank balance at the top, the clapper boards in the middle, and the contents
// (upgrade buttons, start button, finisher, forced-upgrade tutorial) at the bottom, within thumb reach.
#include "core/ui/AnimAudio.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameAudio.h"
#include "game/screens/GameScreens.h"
#include "game/screens/Icons.h"
#include "game/screens/ScreenClips.h"
#include "game/screens/ScreenWidgets.h"
#include "ui/BankDisplay.h"
#include "ui/FinisherButton.h"
#include "ui/SettingsButton.h"
#include "ui/StartScreen.h"
#include "ui/UpgradeButton.h"
#include "ui/UpgradeButtons.h"
#include "ui/UpgradeFTUE.h"

namespace GameScreens {

namespace {

constexpr Engine::Vector2 CENTER{0.5f, 0.5f};
constexpr Engine::Vector2 BOTTOM{0.5f, 0.f};
constexpr Engine::Vector2 TOP{0.5f, 1.f};
constexpr Engine::Vector2 UPGRADE_SIZE{216.f, 200.f};
// Centre-to-centre distance of the cards: 232 less the card width of 216 leaves a gap of 16.
constexpr float UPGRADE_SPACING = 232.f;

// One body builds all three kinds of card. ButtonKind must derive from UpgradeButton, since the
// handler is a member of that base and the result is returned as a pointer to it.
template <class ButtonKind>
UpgradeButton* BuildUpgradeButton(const char* name, Engine::Transform& parent, const char* titleKey,
                                  const char* titleFallback, const char* levelKey) {
    Engine::Image* image = Picture(name, parent, CENTER, CENTER, {}, UPGRADE_SIZE, Palette::Green, true);
    Engine::GameObject& object = image->gameObject();
    auto* control = object.AddComponent<Engine::Button>();
    auto* button = object.AddComponent<ButtonKind>();
    // The base is named explicitly because button is a pointer to ButtonKind while OnButtonPress
    // belongs to UpgradeButton.
    control->onClick().AddListener(Call<UpgradeButton>(button, &UpgradeButton::OnButtonPress));
    Engine::RectTransform& rect = *image->rectTransform();
    // The anchors span the card's top edge, so the width is an inset and not a size: 216 - 16
    // gives a title 200 wide. The cost line uses the same inset along the bottom edge.
    Label("Title", rect, {0.f, 1.f}, {1.f, 1.f}, {0.f, -30.f}, {-16.f, 50.f}, {titleKey, titleFallback}, 28);
    Engine::Text* level = Label("Level", rect, CENTER, CENTER, {0.f, 14.f}, {200.f, 40.f}, {"", ""}, 30);
    Engine::Text* gain = Label("Gain", rect, CENTER, CENTER, {0.f, -24.f}, {200.f, 28.f}, {"", ""}, 22, Palette::Gain);
    Engine::Text* cost = Label("Cost", rect, {0.f, 0.f}, {1.f, 0.f}, {0.f, 35.f}, {-16.f, 56.f}, {"", ""}, 34);
    // White: the video look turns the button itself purple.
    Engine::Image* icon = Picture("VideoIcon", rect, {1.f, 1.f}, {1.f, 1.f}, {-26.f, -26.f}, {44.f, 44.f}, Palette::VideoBadge);
    icon->SetSprite(Icons::PLAY);
    icon->gameObject().SetActive(false);
    // The hint: an arrow above the card pointing down at it.
    Engine::Image* hint = Picture("Hint", rect, TOP, TOP, {0.f, 40.f}, {60.f, 60.f}, Palette::Gold);
    hint->SetSprite(Icons::ARROW);
    // Each object in this template that gets the Blink clip gets a CanvasGroup first; keep the two
    // together when adding another hint.
    hint->gameObject().AddComponent<Engine::CanvasGroup>();
    // The last argument names the clip to start with and must match the key in the list.
    AddLooks(hint->gameObject(), {{"Blink", Clips::Blink()}}, "Blink");
    hint->gameObject().SetActive(false);
    // For the three states the same constant serves as the key and as the argument that makes the
    // clip, so a name cannot end up with another state's look. The press has a clip of its own.
    ZDCore::UIAnimator* looks = AddLooks(object, {{UpgradeButton::LOOK_NORMAL, Clips::UpgradeLook(UpgradeButton::LOOK_NORMAL)},
                                                  {UpgradeButton::LOOK_GREYED_OUT, Clips::UpgradeLook(UpgradeButton::LOOK_GREYED_OUT)},
                                                  {UpgradeButton::LOOK_REWARD_VIDEO, Clips::UpgradeLook(UpgradeButton::LOOK_REWARD_VIDEO)},
                                                  {UpgradeButton::ANIM_PRESS, Clips::UpgradePress()}});
    // The wiring comes last because it needs the finished children. The level key goes to the
    // button together with its text, whereas the title key went straight to its label.
    button->SetWidgets(cost, level, levelKey, &hint->gameObject(), looks);
    button->SetGainText(gain);
    return button;
}

void BuildUpgrades(Engine::Transform& contents) {
    Engine::RectTransform* container = Rect("Upgrades", contents, BOTTOM, BOTTOM, {0.f, 340.f}, {700.f, 220.f});
    // A braced list is evaluated from left to right, so the cards are created in this order:
    // offline, height, power.
    std::vector<UpgradeButton*> buttons{
        BuildUpgradeButton<OfflineUpgradeButton>(Names::UPGRADE_OFFLINE, *container, "UpgradeButtons.Offline",
                                                 "Offline earnings", "UpgradeButtons.OfflineLevel"),
        BuildUpgradeButton<HeightUpgradeButton>(Names::UPGRADE_HEIGHT, *container, "UpgradeButtons.Height", "Height",
                                                "UpgradeButtons.HeightLevel"),
        BuildUpgradeButton<PowerUpgradeButton>(Names::UPGRADE_POWER, *container, "UpgradeButtons.Power", "Power",
                                               "UpgradeButtons.PowerLevel"),
    };
    // Three places for three cards, in the same order as the list above. From edge to edge they
    // take 2 * 232 + 216 = 680 of the container's 700; a fourth card at this spacing would need
    // 912, so the container would have to grow too.
    container->gameObject().AddComponent<UpgradeButtons>()->SetButtons(
        buttons, {{-UPGRADE_SPACING, 0.f}, {0.f, 0.f}, {UPGRADE_SPACING, 0.f}});
}

// The component sits on the stretched area and not on the button, the blocker or the hand, so the
// area stays active while those parts are switched on and off. The parts are built first and
// handed over in one call at the end.
void BuildFinisher(Engine::Transform& contents) {
    Engine::RectTransform* area = Stretch("Finisher", contents);
    auto* finisher = area->gameObject().AddComponent<FinisherButton>();
    // Covers the whole area through its anchors. It is created before the button and the hand, so
    // it precedes them among the area's children; keep that order, as it can decide what lies on
    // top.
    Engine::Image* blocker = Picture(Names::FINISHER_BLOCKER, *area, {0.f, 0.f}, {1.f, 1.f}, {}, {}, {0.f, 0.f, 0.f, 0.55f}, true);
    blocker->gameObject().SetActive(false);
    Engine::Button* button = ButtonAt(Names::FINISHER_BUTTON, *area, {1.f, 0.f}, {1.f, 0.f}, {-120.f, 650.f},
                                      {190.f, 190.f}, Palette::Orange, Call(finisher, &FinisherButton::OnFinisherPressed));
    button->SetInteractable(false);  // the first available frame switches it on and shows the right icons
    Engine::Image* face = button->gameObject().GetComponent<Engine::Image>();
    face->SetSprite(Icons::DISC);
    Engine::RectTransform& rect = *face->rectTransform();
    Picture("Burst", rect, CENTER, CENTER, {0.f, 28.f}, {96.f, 96.f}, Palette::Burst)->SetSprite(Icons::BURST);
    Label("Label", rect, {0.f, 0.f}, {1.f, 0.f}, {0.f, 40.f}, {-10.f, 60.f}, {"Finisher.Button", "Elbow drop!"}, 26);
    Engine::Image* timeout = Picture("Timeout", rect, {0.f, 0.f}, {1.f, 1.f}, {}, {}, {0.f, 0.f, 0.f, 0.45f});
    timeout->SetSprite(Icons::DISC);  // the dial darkens the round face only
    // The dial is a radial fill over the face: an amount of 0 darkens nothing, 0.25 a quarter of
    // the disc and 1 all of it. The fill method and amount matter only for the Filled type.
    timeout->SetType(Engine::ImageType::Filled);
    timeout->SetFillMethod(Engine::FillMethod::Radial360);
    timeout->SetFillAmount(0.f);
    Engine::Text* time = Label("Time", rect, CENTER, CENTER, {0.f, 20.f}, {180.f, 60.f}, {"", ""}, 34);
    Engine::Image* video = Picture("VideoIcon", rect, {1.f, 1.f}, {1.f, 1.f}, {-30.f, -30.f}, {48.f, 48.f}, Palette::Purple);
    video->SetSprite(Icons::PLAY);
    // Starts hidden. The finisher gets this object through SetWidgets, whereas the upgrade card's
    // video icon is not among the widgets its button receives.
    video->gameObject().SetActive(false);
    ZDCore::UIAnimator* looks = AddLooks(button->gameObject(), {{FinisherButton::ANIM_AVAILABLE, Clips::FinisherAvailable()},
                                                               {FinisherButton::ANIM_UNAVAILABLE, Clips::FinisherUnavailable()}});
    // Shares the button's bottom-right anchor, so the offsets compare directly: the hand is 130
    // further left and 90 lower than the button. Moving the button means moving the hand by the
    // same amount.
    Engine::Image* hand = Picture("TutorialHand", *area, {1.f, 0.f}, {1.f, 0.f}, {-250.f, 560.f}, {100.f, 100.f}, Palette::Gold);
    hand->SetSprite(Icons::HAND);
    // The text is a child of the hand, so it is shown, hidden and moved with it and needs no
    // pointer of its own.
    Label("TutorialText", *hand->rectTransform(), CENTER, CENTER, {-120.f, -90.f}, {440.f, 80.f},
          {"Finisher.Tutorial", "Try the elbow drop!"}, 26);
    hand->gameObject().AddComponent<Engine::CanvasGroup>();
    AddLooks(hand->gameObject(), {{"Blink", Clips::Blink()}}, "Blink");
    hand->gameObject().SetActive(false);
    finisher->SetWidgets(&blocker->gameObject(), &hand->gameObject(), button, timeout, time, &video->gameObject(), looks);
}

void BuildUpgradeFTUE(Engine::Transform& contents) {
    Engine::RectTransform* area = Stretch("UpgradeFTUE", contents);
    // The banner and the upgrade container share the bottom anchor, so their heights compare
    // directly: 490 is 150 above the container's 340. Change the two together.
    Engine::Image* pointer = Picture("ForcedHint", *area, BOTTOM, BOTTOM, {0.f, 490.f}, {520.f, 70.f}, Palette::Gold);
    pointer->SetSprite(Icons::BANNER);
    Picture("Arrow", *pointer->rectTransform(), BOTTOM, BOTTOM, {0.f, -22.f}, {44.f, 44.f}, Palette::Gold)->SetSprite(Icons::ARROW);
    Label("Text", *pointer->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, {"UpgradeFTUE.Forced", "Tap here to upgrade!"},
          30, Engine::Color::Black());
    pointer->gameObject().AddComponent<Engine::CanvasGroup>();
    AddLooks(pointer->gameObject(), {{"Blink", Clips::Blink()}}, "Blink");
    pointer->gameObject().SetActive(false);
    // The component goes on the area, which stays active, and receives the pointer object, which
    // was just switched off, so that it can show it later.
    area->gameObject().AddComponent<UpgradeFTUE>()->SetFTUE(&pointer->gameObject());
}

/// A clapper board: a panel with the object's name and the level line; answers its player and texts.
ZDCore::UIAnimator* BuildClapperBoard(const char* name, Engine::Transform& parent, Engine::Color color,
                                      Engine::Text*& nameText, Engine::Text*& levelText) {
    // Above the object the camera introduces (the middle of the screen), below the bank.
    Engine::Image* board = Picture(name, parent, {0.5f, 0.76f}, {0.5f, 0.76f}, {}, {560.f, 280.f}, color);
    Engine::RectTransform& rect = *board->rectTransform();
    // A zero scale hides the board and its children while the object stays active, so the animator
    // and the audio component on it remain live.
    rect.SetLocalScale({0.f, 0.f, 1.f});  // the intro grows it
    Picture("Stripes", rect, TOP, TOP, {0.f, -30.f}, {560.f, 60.f}, Engine::Color::Black());
    // Both texts are written to the caller's pointers through references, so they can be used as
    // soon as this function returns.
    nameText = Label("Name", rect, CENTER, CENTER, {0.f, 10.f}, {520.f, 90.f}, {"", ""}, 48, Engine::Color::Black());
    levelText = Label("Level", rect, BOTTOM, BOTTOM, {0.f, 55.f}, {520.f, 70.f}, {"", ""}, 36, Engine::Color::Black());
    board->gameObject().AddComponent<ZDCore::AnimAudio>()->SetClapperClip(GameContent::ClapperClip());
    return AddLooks(board->gameObject(), {{StartScreen::CLAPPER_INTRO, Clips::ClapperIntro()}});
}

/// The gear in the top-right corner, with the interactive contents (hidden while a drop runs).
void BuildSettingsButton(Engine::Transform& contents) {
    // The component is added to the contents object itself, not to the gear, which is its child
    // and receives only the press handler.
    auto* settings = contents.gameObject().AddComponent<SettingsButton>();
    Engine::Button* gear = ButtonAt(Names::SETTINGS_BUTTON, contents, {1.f, 1.f}, {1.f, 1.f}, {-70.f, -70.f}, {90.f, 90.f},
                                    Palette::Panel, Call(settings, &SettingsButton::OnPress));
    // The gear is the Unicode character U+2699 drawn as text, so the label's font must contain
    // that glyph.
    Label("Label", *gear->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"", "\u2699"}, 48);
}

}  // namespace

// Declared outside the unnamed namespace, so other templates can call it too; both object names
// are parameters so that each panel can have its own.
BankDisplay* BuildBankPanel(const std::string& name, const std::string& textName, Engine::Transform& parent) {
    Engine::Image* panel = Picture(name, parent, TOP, TOP, {0.f, -70.f}, {420.f, 90.f}, Palette::Panel);
    Engine::Text* text = Label(textName, *panel->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, {"", ""}, 44);
    auto* display = panel->gameObject().AddComponent<BankDisplay>();
    // The text lives on a child object while the display sits on the panel, so the display is
    // given the pointer directly.
    display->SetText(text);
    return display;
}

// Two layers are built. Upgrades, start button, finisher, tutorial and gear go under the contents
// object, which the screen can switch as one; the bank, the boards and the ambient container hang
// from the root and stay when the contents are hidden.
void BuildStartScreen(Engine::GameObject& root) {
    auto* screen = root.AddComponent<StartScreen>();
    Engine::RectTransform* contents = Stretch(Names::CONTENTS, root.transform());
    BuildUpgrades(*contents);
    Engine::Button* start = ButtonAt(Names::START_BUTTON, *contents, BOTTOM, BOTTOM, {0.f, 140.f}, {480.f, 140.f},
                                     Palette::Orange, Call<StartScreen>(screen, &StartScreen::StartGame));
    Label("Label", *start->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"StartScreen.TapToDrop", "Tap to drop!"}, 48);
    BuildFinisher(*contents);
    BuildUpgradeFTUE(*contents);
    BuildBankPanel("Bank", "Balance", root.transform());
    BuildSettingsButton(*contents);
    // BuildClapperBoard fills these four, so both boards must be built before the setters at the
    // end read them.
    Engine::Text *name = nullptr, *level = nullptr, *nameGold = nullptr, *levelGold = nullptr;
    ZDCore::UIAnimator* board = BuildClapperBoard(Names::CLAPPER_BOARD, root.transform(), Engine::Color::White(), name, level);
    // Same place and size as the white board; only the name and colour differ. Both start at zero
    // scale, so the overlap does not show until an intro plays.
    ZDCore::UIAnimator* gold = BuildClapperBoard(Names::CLAPPER_BOARD_GOLD, root.transform(), Palette::Gold, nameGold, levelGold);
    Engine::RectTransform* ambient = Rect("AmbientContainer", root.transform(), {0.f, 1.f}, {0.f, 1.f}, {110.f, -210.f}, {180.f, 180.f});
    // The screen gets its parts only here, after everything is built, so nothing above may rely on
    // the screen already knowing them.
    screen->SetContents(&contents->gameObject());
    screen->SetClapperBoard(board, name, level);
    screen->SetClapperBoardGold(gold, nameGold, levelGold);
    screen->SetAmbientContainer(ambient);
}

}  // namespace GameScreens
