// The rating prompt's template: a panel with the title, five stars, the body text, the action button
// (hidden until a choice is made), a close button and the full-screen blocker raised while the store opens.
#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GameScreens.h"
#include "game/screens/ScreenClips.h"
#include "game/screens/ScreenWidgets.h"
#include "rating/RatePopUp.h"

namespace GameScreens {

namespace {

constexpr Engine::Vector2 TOP{0.5f, 1.f};
// The row's width and the loop follow this count, but the centring offset 2 in the loop is (5 - 1)
// / 2 written out, so a different count needs a new offset too.
constexpr int STARS = 5;
// Measured from centre to centre: stars 84 wide leave gaps of 16, and the row of 500 fits the
// panel's 600.
constexpr float STAR_SPACING = 100.f;

}  // namespace

// Creates the popup component first, since the callbacks need it, then the panel's widgets, and
// last the blocker over them. The popup gets the finished set in one SetWidgets call.
void BuildRatePopUp(Engine::GameObject& root) {
    using ZDRating::UI::RatePopUp;
    auto* popup = root.AddComponent<RatePopUp>();
    Engine::RectTransform* panel = PopUpFrame(
        root, {{"Intro", ZDCore::DefaultPopUps::IntroClip()}, {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
        {600.f, 640.f}, "Intro");
    RatePopUp::Widgets w;
    w.title = Label("Title", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -70.f}, {-40.f, 90.f}, {"", ""}, 46, Palette::Gold);
    Engine::RectTransform* stars = Rect("Stars", *panel, TOP, TOP, {0.f, -190.f}, {STAR_SPACING * STARS, 100.f});
    for (int i = 0; i < STARS; ++i) {
        // Counts from 1 and is captured by value, so each star keeps its own: the first is named
        // "Star1" and reports OnStarPressed(1).
        const int number = i + 1;
        // Lets a tap on a star do nothing once the popup no longer exists.
        Engine::WeakRef<RatePopUp> ref(popup);
        // Places the stars evenly about the middle of the row: i = 0 gives x = -200, i = 2 gives 0
        // and i = 4 gives 200.
        Engine::Button* star = ButtonAt(std::string(Names::RATE_STAR) + std::to_string(number), *stars, {0.5f, 0.5f},
                                        {0.5f, 0.5f}, {(static_cast<float>(i) - 2.f) * STAR_SPACING, 0.f}, {84.f, 84.f},
                                        Palette::Grey, [ref, number] {
                                            if (RatePopUp* p = ref.Get()) p->OnStarPressed(number);
                                        });
        // Pushed from left to right, so index 0 belongs to star number 1. The looks are registered
        // under the popup's own constants, which keeps both sides on the same names.
        w.stars.push_back(AddLooks(star->gameObject(), {{RatePopUp::ANIM_EMPTY, Clips::StarLook(false)},
                                                        {RatePopUp::ANIM_FILLEDIN, Clips::StarLook(true)}}));
    }
    w.content = Label("Body", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -320.f}, {-60.f, 110.f}, {"", ""}, 30);
    Engine::Button* action = ButtonAt(Names::RATE_ACTION, *panel, TOP, TOP, {0.f, -500.f}, {420.f, 100.f}, Palette::Green,
                                      Call(popup, &RatePopUp::OnConfirmPressed));
    // The object and its label are handed over separately, so the button can be hidden as a whole
    // or just reworded.
    w.button = &action->gameObject();
    w.buttonText = Label("Label", *action->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f},
                         {1.f, 1.f}, {}, {}, {"", ""}, 36);
    // Pinned to the panel's top right corner, with both offsets negative to bring it inside.
    Engine::Button* close = ButtonAt(Names::RATE_NOT_NOW, *panel, {1.f, 1.f}, {1.f, 1.f}, {-40.f, -40.f}, {70.f, 70.f},
                                     Palette::Orange, Call(popup, &RatePopUp::OnNotNowPressed));
    Label("Label", *close->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"", "X"}, 40);
    w.closeButton = &close->gameObject();
    // A child of the root rather than of the panel, so it stretches over the whole popup, and made
    // after the panel so that it lies above the stars and buttons. Black at 30 % dims what is
    // below.
    Engine::Image* blocker = Picture("LockInput", root.transform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, {0.f, 0.f, 0.f, 0.3f}, true);
    blocker->gameObject().SetActive(false);  // raised while the store opens
    w.lockInputLayer = &blocker->gameObject();
    popup->SetWidgets(w);
}

}  // namespace GameScreens
