// The cross-promotion views' templates: the ambient view (fills the start screen's ambient container), the
// interstitial popup (the promotion in a 16:9 frame, the close countdown and close button in the corner)
// and the banner (a strip along the bottom edge). Each holds the player (CrossPromotion) with its image, its
// visual container and its loading spinner, and a tap target over the promotion.
#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "cross_promotion/CrossPromotion.h"
#include "cross_promotion/CrossPromotionAmbient.h"
#include "cross_promotion/CrossPromotionBanner.h"
#include "cross_promotion/CrossPromotionInterstitialPopup.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GameScreens.h"
#include "game/screens/ScreenWidgets.h"

namespace GameScreens {

namespace {

using ZDCrossPromotion::UI::CrossPromotion;

constexpr Engine::Color SPINNER{1.f, 1.f, 1.f, 0.5f};
constexpr Engine::Color CLEAR{0.f, 0.f, 0.f, 0.f};
constexpr int PROMO_POPUP_SORTING_ORDER = ZDCore::DefaultPopUps::SORTING_ORDER + 10;

/// The player's parts inside `area`: the visual container with the image, the spinner, and the tap target
/// calling `onTap`. Answers the player added to `owner`.
CrossPromotion* BuildPlayer(Engine::GameObject& owner, Engine::Transform& area, std::function<void()> onTap) {
    auto* player = owner.AddComponent<CrossPromotion>();
    Engine::RectTransform* visual = Stretch("PromoVisual", area);
    Engine::Image* image = Picture(Names::PROMO_IMAGE, *visual, {0.f, 0.f}, {1.f, 1.f}, {}, {}, Engine::Color::White());
    ButtonAt(Names::PROMO_AD, *visual, {0.f, 0.f}, {1.f, 1.f}, {}, {}, CLEAR, std::move(onTap));
    Engine::Image* spinner = Picture("PromoSpinner", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {48.f, 48.f}, SPINNER);
    player->SetWidgets(image, &visual->gameObject(), &spinner->gameObject());
    return player;
}

void BuildAmbient(Engine::GameObject& root) {
    auto* ambient = root.AddComponent<ZDCrossPromotion::UI::CrossPromotionAmbient>();
    BuildPlayer(root, root.transform(), Call(ambient, &ZDCrossPromotion::UI::CrossPromotionAmbient::PressedButton));
}

void BuildBanner(Engine::GameObject& root) {
    Engine::RectTransform* strip = Rect("PromoBannerStrip", root.transform(), {0.f, 0.f}, {1.f, 0.f}, {0.f, 60.f}, {0.f, 120.f});
    auto* banner = root.AddComponent<ZDCrossPromotion::UI::CrossPromotionBanner>();
    BuildPlayer(root, *strip, Call(banner, &ZDCrossPromotion::UI::CrossPromotionBanner::PressedButton));
}

void BuildInterstitial(Engine::GameObject& root) {
    using ZDCrossPromotion::UI::CrossPromotionInterstitialPopup;
    auto* popup = root.AddComponent<CrossPromotionInterstitialPopup>();
    Engine::RectTransform* panel = PopUpFrame(
        root, {{"Intro", ZDCore::DefaultPopUps::IntroClip()}, {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
        {680.f, 520.f}, "Intro");
    // It stands in for a network interstitial, so like the network's overlay it sits above the popup that
    // covers the game while an interstitial is up.
    root.GetComponent<Engine::Canvas>()->SetSortingOrder(PROMO_POPUP_SORTING_ORDER);
    Engine::RectTransform* frame = Rect("PromoFrame", *panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -20.f}, {640.f, 360.f});
    CrossPromotion* player = BuildPlayer(root, *frame, Call(popup, &CrossPromotionInterstitialPopup::PressedAdd));
    Engine::Text* timer = Label(Names::PROMO_CLOSE_TIMER, *panel, {1.f, 1.f}, {1.f, 1.f}, {-45.f, -40.f}, {60.f, 60.f},
                                {"", ""}, 36);
    Engine::Button* close = ButtonAt(Names::PROMO_CLOSE, *panel, {1.f, 1.f}, {1.f, 1.f}, {-45.f, -40.f}, {60.f, 60.f},
                                     Palette::Grey, Call(popup, &CrossPromotionInterstitialPopup::PressedX));
    Label("Label", *close->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {},
          {"", "X"}, 36);
    popup->SetWidgets(player, timer, &timer->gameObject(), &close->gameObject());
}

}  // namespace

void RegisterCrossPromotionTemplates() {
    Engine::Resources::Register(PROMO_AMBIENT_PATH, BuildAmbient);
    Engine::Resources::Register(PROMO_INTERSTITIAL_PATH, BuildInterstitial);
    Engine::Resources::Register(PROMO_BANNER_PATH, BuildBanner);
}

}  // namespace GameScreens
