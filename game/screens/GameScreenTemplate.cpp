// The game screen's template: the object's health bar and the action-replay banner at the top, clear of the
// falling character in the middle of the view, and the floating damage number of the hit.
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GameScreens.h"
#include "game/screens/ScreenClips.h"
#include "game/screens/ScreenWidgets.h"
#include "ui/DamageNumber.h"
#include "ui/GameScreen.h"
#include "ui/ObjectHealthBar.h"

namespace GameScreens {

void BuildGameScreen(Engine::GameObject& root) {
    auto* screen = root.AddComponent<GameScreen>();
    constexpr Engine::Vector2 TOP{0.5f, 1.f};
    Engine::Image* frame = Picture(Names::HEALTH_BAR, root.transform(), TOP, TOP, {0.f, -150.f}, {620.f, 110.f}, Palette::Panel);
    Engine::RectTransform& bar = *frame->rectTransform();
    Engine::Text* name = Label("Name", bar, {0.f, 1.f}, {1.f, 1.f}, {0.f, -25.f}, {-20.f, 44.f}, {"", ""}, 30);
    auto fill = [&bar](const char* fillName, Engine::Color color) {
        Engine::Image* image = Picture(fillName, bar, {0.f, 0.f}, {1.f, 0.f}, {0.f, 30.f}, {-30.f, 34.f}, color);
        image->SetType(Engine::ImageType::Filled);
        image->SetFillMethod(Engine::FillMethod::Horizontal);
        return image;
    };
    Engine::Image* secondary = fill("Secondary", {1.f, 0.85f, 0.55f, 1.f});
    Engine::Image* main = fill("Main", {0.85f, 0.15f, 0.15f, 1.f});
    frame->gameObject().AddComponent<ObjectHealthBar>()->SetWidgets(main, secondary, name);

    Engine::Image* banner = Picture(Names::ACTION_REPLAY, root.transform(), TOP, TOP, {0.f, -290.f}, {520.f, 90.f}, Palette::Gold);
    Label("Text", *banner->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, {"GameScreen.ActionReplay", "Action replay"}, 44,
          Engine::Color::Black());
    banner->gameObject().AddComponent<Engine::CanvasGroup>();
    AddLooks(banner->gameObject(), {{"Blink", Clips::Blink()}}, "Blink");
    screen->SetWidgets(&frame->gameObject(), &banner->gameObject());

    // The hit's damage, placed at the impact by DamageNumber (anchored at the screen's bottom-left corner).
    Engine::RectTransform* damage = Rect(Names::DAMAGE_NUMBER, root.transform(), {0.f, 0.f}, {0.f, 0.f}, {}, {420.f, 110.f});
    Engine::Text* shadow = Label("Shadow", *damage, {0.f, 0.f}, {1.f, 1.f}, {5.f, -5.f}, {}, {"", ""}, 84, Palette::DamageShadow);
    Engine::Text* value = Label("Value", *damage, {0.f, 0.f}, {1.f, 1.f}, {}, {}, {"", ""}, 84, Palette::Damage);
    damage->gameObject().AddComponent<DamageNumber>()->SetTexts(value, shadow);
}

}  // namespace GameScreens
