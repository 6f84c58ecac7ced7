// The two reward popups' templates: a panel with the heading, the amount, and the earnings block (the video
// offer above the collect button, which appears later).
#include <iterator>
#include <string>
#include <vector>

#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GameScreens.h"
#include "game/screens/Icons.h"
#include "game/screens/ScreenClips.h"
#include "game/screens/ScreenWidgets.h"
#include "ui/Celebration.h"
#include "ui/EarningsButtons.h"
#include "ui/PopUpObjectDestroyed.h"
#include "ui/PopUpOfflineEarnings.h"
#include "ui/PopUpSettings.h"
#include "ui/PopupClearInterstitial.h"

namespace GameScreens {

namespace {

// Shared by both reward popups; the height also fixes where the confetti starts, so the burst
// moves along when it changes.
constexpr Engine::Vector2 PANEL_SIZE{600.f, 760.f};
constexpr Engine::Vector2 BOTTOM{0.5f, 0.f};

// Makes one button of the earnings block and returns the pointers its owner needs: the animator,
// the label, the control and the name of the default animation. With `startHidden` the button
// begins in a collapsed state.
ButtonConfig EarningsButton(const char* name, Engine::Transform& panel, Engine::Vector2 position, Engine::Color color,
                            const ZDCore::PopUpText& label, std::function<void()> onClick, bool startHidden) {
    // The button object holds the control and its looks; its face (image and label) is what shows and takes taps.
    Engine::RectTransform* rect = Rect(name, panel, BOTTOM, BOTTOM, position, {420.f, 110.f});
    auto* button = rect->gameObject().AddComponent<Engine::Button>();
    // An empty handler is not added. The function is moved into the listener, so `onClick` must
    // not be used after this line.
    if (onClick) button->onClick().AddListener(std::move(onClick));
    // The child's name comes from Clips, as do the on and off animations, so a rename belongs
    // there and not here.
    Engine::Image* face = Picture(Clips::BUTTON_FACE, *rect, {0.f, 0.f}, {1.f, 1.f}, {}, {}, color, true);
    // The button's own object has no Image, so the control has to be pointed at the child's.
    button->SetTargetGraphic(face);
    Engine::Text* text = Label("Label", *face->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, label, 40);
    // Hides the button by scaling it to zero and switching off its face, while the button's own
    // object stays active. That differs from the double and triple buttons, whose whole objects
    // are switched off below.
    if (startHidden) {
        rect->SetLocalScale({0.f, 0.f, 1.f});
        face->gameObject().SetActive(false);
    }
    ButtonConfig config;
    // "Button-On" is both the key of this clip and the default name stored below; the two must
    // stay equal, or the default would name a clip that is not in this set.
    config.m_anim = AddLooks(button->gameObject(), {{"Button-On", Clips::ButtonOn()}, {EarningsButtons::BUTTON_OFF, Clips::ButtonOff()}});
    config.m_text = text;
    config.m_button = button;
    config.m_defaultAnimName = "Button-On";
    return config;
}

/// The block: double and triple share the upper place, collect sits below and starts hidden.
template <class Block>
Block* BuildEarningsBlock(Engine::RectTransform& panel) {
    // Covers the panel, so the buttons' offsets from the bottom count from the panel's lower edge.
    Engine::RectTransform* area = Stretch("EarningsButtons", panel);
    auto* block = area->gameObject().AddComponent<Block>();
    // The three handlers are members of EarningsButtons, so the callbacks are bound through a base
    // pointer. This also means that a Block not derived from EarningsButtons does not compile.
    EarningsButtons* base = block;
    // Double and triple use the same y of 230, so only one of them should be active at a time.
    // Collect at 95 is 135 lower, which leaves a gap of 25 between buttons 110 high.
    ButtonConfig doubleButton = EarningsButton(Names::DOUBLE_BUTTON, *area, {0.f, 230.f}, Palette::Purple,
                                               {"Generic.DoubleButton", "Double it!"},
                                               Call(base, &EarningsButtons::OnDoublePressed), false);
    ButtonConfig tripleButton = EarningsButton(Names::TRIPLE_BUTTON, *area, {0.f, 230.f}, Palette::Purple,
                                               {"Generic.TripleButton", "Triple it!"},
                                               Call(base, &EarningsButtons::OnTriplePressed), false);
    ButtonConfig collectButton = EarningsButton(Names::COLLECT_BUTTON, *area, {0.f, 95.f}, Palette::Green,
                                                {"Generic.Collect", "Collect"},
                                                Call(base, &EarningsButtons::OnCollectPressed), true);
    // Both offers start switched off, so nothing shows in the upper place until one of the objects
    // is activated.
    doubleButton.m_button->gameObject().SetActive(false);
    tripleButton.m_button->gameObject().SetActive(false);
    // All three arguments have the same type, so the compiler would not notice a swap; the order
    // is double, triple, collect.
    block->SetButtons(doubleButton, tripleButton, collectButton);
    return block;
}

}  // namespace

// Builds the panel and the earnings block and passes them to the popup, then adds a separate
// Celebration component with the confetti and the next object's name. The popup is given that
// component too, through SetCelebration.
void BuildObjectDestroyedPopUp(Engine::GameObject& root) {
    auto* popup = root.AddComponent<PopUpObjectDestroyed>();
    // Two intro names share one clip, so the popup can tell a destroyed object from a good hit
    // while both open alike. Unlike the other popups here, no clip name is passed after the size,
    // as there are two to choose from.
    Engine::RectTransform* panel =
        PopUpFrame(root,
                   {{PopUpObjectDestroyed::INTRO_DESTROYED, ZDCore::DefaultPopUps::IntroClip()},
                    {PopUpObjectDestroyed::INTRO_GOOD_HIT, ZDCore::DefaultPopUps::IntroClip()},
                    {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
                   PANEL_SIZE);
    Engine::Text* header = Label("Header", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -70.f}, {-40.f, 90.f},
                                 {"ObjectDestroyed.Title", "Smashed!"}, 56, Palette::Gold);
    Label("Earned", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -170.f}, {-40.f, 60.f}, {"ObjectDestroyed.Earned", "You earned"}, 32);
    Engine::Text* amount = Label("Amount", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -260.f}, {-40.f, 100.f}, {"", ""}, 72);
    auto* block = BuildEarningsBlock<ObjectDestroyedEarningsButtons>(*panel);
    // The animator is looked up on the root after PopUpFrame has been given the root and its
    // clips, so this call must stay below it.
    popup->SetWidgets(block, amount, header, root.GetComponent<ZDCore::UIAnimator>());

    // The cheer of a destroyed object: the next object's name under the header, and confetti over the panel
    // bursting from behind the header.
    Engine::Text* next = Label(Names::NEXT_OBJECT, *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -122.f}, {-40.f, 40.f}, {"", ""}, 30,
                               Palette::Gain);
    // Pieces take these six colours in turn: pieces 0 and 6 are both gold. The modulo uses the
    // array's size, so colours can be added or removed freely as long as one remains.
    constexpr Engine::Color PARTY[] = {Palette::Gold, {0.95f, 0.25f, 0.45f, 1.f}, {0.25f, 0.75f, 0.95f, 1.f},
                                       {0.45f, 0.9f, 0.35f, 1.f}, {0.75f, 0.4f, 0.95f, 1.f}, {1.f, 0.55f, 0.15f, 1.f}};
    std::vector<Engine::Image*> pieces;
    // A child of the root and made after the panel, so the pieces lie above it.
    Engine::RectTransform* confetti = Stretch(Names::CONFETTI, root.transform());
    // Measured from the centre: 0.5 * 760 - 90 = 290 up, which is 90 below the top edge of a
    // centred panel and 20 below the header's own offset of 70.
    const Engine::Vector2 burst{0.f, 0.5f * PANEL_SIZE.y - 90.f};
    // The count comes from Celebration, so the template supplies as many pieces as that class
    // names. They all start on the same spot.
    for (int i = 0; i < Celebration::CONFETTI_PIECES; ++i)
        pieces.push_back(Picture("Piece" + std::to_string(i), *confetti, {0.5f, 0.5f}, {0.5f, 0.5f}, burst, {14.f, 22.f},
                                 PARTY[i % std::size(PARTY)]));
    auto* celebration = root.AddComponent<Celebration>();
    // `pieces` is given away here and must not be used afterwards.
    celebration->SetWidgets(std::move(pieces), next);
    popup->SetCelebration(celebration);
}

// Simpler than the destroyed-object popup: one intro, fixed title and body texts, and only the
// earnings block and the amount handed to the popup, since nothing else has to change.
void BuildOfflineEarningsPopUp(Engine::GameObject& root) {
    auto* popup = root.AddComponent<PopUpOfflineEarnings>();
    Engine::RectTransform* panel = PopUpFrame(
        root, {{"Intro", ZDCore::DefaultPopUps::IntroClip()}, {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
        PANEL_SIZE, "Intro");
    Label("Title", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -70.f}, {-40.f, 90.f}, {"OfflineEarnings.Title", "Welcome back!"}, 52,
          Palette::Gold);
    Label("Body", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -180.f}, {-60.f, 100.f},
          {"OfflineEarnings.Body", "Your crew kept smashing while you were away:"}, 30);
    Engine::Text* amount = Label("Amount", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -290.f}, {-40.f, 100.f}, {"", ""}, 72);
    // The same block layout as in the other reward popup, but with this popup's own block class.
    auto* block = BuildEarningsBlock<OfflineEarningsEarningsButtons>(*panel);
    popup->SetWidgets(block, amount);
}

// The component is added without keeping its pointer, because it has no widgets to receive and no
// callback to bind.
void BuildClearInterstitialPopUp(Engine::GameObject& root) {
    // No close button: it only covers the game until the advert is over.
    root.AddComponent<PopupClearInterstitial>();
    Engine::RectTransform* panel = PopUpFrame(
        root, {{"Intro", ZDCore::DefaultPopUps::IntroClip()}, {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
        {520.f, 220.f}, "Intro");
    // Anchored to all four corners and 40 smaller each way, so the text gets 480 by 180 of the 520
    // by 220 panel.
    Label("Body", *panel, {0.f, 0.f}, {1.f, 1.f}, {}, {-40.f, -40.f}, {"PopupClearInterstitial.Body", "One moment..."}, 36);
}

// Ties each resource path to the function that fills a fresh root object. A screen or popup is
// found only under the exact path given here, so the code that opens it should use the same
// constant. A new template needs its own line here.
void Register() {
    // Only stores a drawing function for each icon name; the pictures themselves are drawn on
    // first look-up.
    Icons::Register();
    Engine::Resources::Register(START_SCREEN_PATH, BuildStartScreen);
    Engine::Resources::Register(GAME_SCREEN_PATH, BuildGameScreen);
    Engine::Resources::Register(PopUpObjectDestroyed::PATH, BuildObjectDestroyedPopUp);
    Engine::Resources::Register(OFFLINE_EARNINGS_PATH, BuildOfflineEarningsPopUp);
    Engine::Resources::Register(PopUpSettings::PATH, BuildSettingsPopUp);
    Engine::Resources::Register(RATE_POPUP_PATH, BuildRatePopUp);
    Engine::Resources::Register(PopupClearInterstitial::PATH, BuildClearInterstitialPopUp);
    Engine::Resources::Register(GDPR_POPUP_PATH, BuildGDPRPopUp);
    // The cross-promotion views are registered by their own function, so their paths do not appear
    // in this list.
    RegisterCrossPromotionTemplates();
}

}  // namespace GameScreens
