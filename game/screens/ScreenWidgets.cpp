/*
 * Creates UI objects in layers: Rect makes the bare rectangle, Label and Picture put a graphic on
 * it, ButtonAt makes a Picture clickable, and PopUpFrame combines pictures and looks into a popup
 * shell. Rectangles and localised text come from ZDCore::DefaultPopUps, so sizing rules stay
 * shared with it. The functions keep no state; the caller gets a pointer to the new component and
 * continues from there.
 */
#include "game/screens/ScreenWidgets.h"

#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace GameScreens {

Engine::RectTransform* Rect(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                            Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size) {
    return ZDCore::DefaultPopUps::CreateRect(name, parent, anchorMin, anchorMax, position, size);
}

Engine::RectTransform* Stretch(const std::string& name, Engine::Transform& parent) {
    // With the anchors on opposite corners of the parent, a zero offset and zero size mean no
    // margin, so the rect follows the parent's size.
    return Rect(name, parent, {0.f, 0.f}, {1.f, 1.f}, {}, {});
}

Engine::Text* Label(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin, Engine::Vector2 anchorMax,
                    Engine::Vector2 position, Engine::Vector2 size, const ZDCore::PopUpText& text, int fontSize,
                    Engine::Color color) {
    Engine::RectTransform* rect = Rect(name, parent, anchorMin, anchorMax, position, size);
    auto* label = rect->gameObject().AddComponent<Engine::Text>();
    // The text is resolved once, at build time; nothing here updates it if the language changes
    // later.
    label->SetText(ZDCore::DefaultPopUps::Localised(text));
    label->SetFontSize(fontSize);
    label->SetAlignment(Engine::TextAnchor::MiddleCenter);
    label->SetColor(color);
    // Labels never take taps: the button under them does.
    label->SetRaycastTarget(false);
    return label;
}

Engine::Image* Picture(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                       Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size, Engine::Color color,
                       bool raycastTarget) {
    Engine::RectTransform* rect = Rect(name, parent, anchorMin, anchorMax, position, size);
    auto* image = rect->gameObject().AddComponent<Engine::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycastTarget);
    return image;
}

Engine::Button* ButtonAt(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                         Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size, Engine::Color color,
                         std::function<void()> onClick) {
    // The image must be a raycast target, because it is the surface that receives the button's
    // taps.
    Engine::Image* image = Picture(name, parent, anchorMin, anchorMax, position, size, color, true);
    auto* button = image->gameObject().AddComponent<Engine::Button>();
    // An empty function is not registered, since calling one would throw. Callers can pass none
    // and add a listener to the returned button.
    if (onClick) button->onClick().AddListener(std::move(onClick));
    return button;
}

ZDCore::UIAnimator* AddLooks(Engine::GameObject& object, const std::vector<std::pair<std::string, Engine::ClipRef>>& states,
                             const std::string& defaultState) {
    // The animator goes on first and receives its states before the UIAnimator is added with their
    // names. Both get the names from the same list, so they cannot drift apart.
    auto* animator = object.AddComponent<Engine::Animator>();
    std::vector<std::string> names;
    for (const auto& [name, clip] : states) {
        animator->AddState(name, clip);
        names.push_back(name);
    }
    // An empty name leaves the animator's own choice of default state untouched.
    if (!defaultState.empty()) animator->SetDefaultState(defaultState);
    return object.AddComponent<ZDCore::UIAnimator>(names);
}

Engine::RectTransform* PopUpFrame(Engine::GameObject& root, const std::vector<std::pair<std::string, Engine::ClipRef>>& states,
                                  Engine::Vector2 panelSize, const std::string& defaultState) {
    auto* canvas = root.AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(ZDCore::DefaultPopUps::SORTING_ORDER);
    auto* scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler->SetReferenceResolution({720.f, 1280.f});
    scaler->SetExpand(true);  // a landscape window keeps the whole portrait layout
    // The popup stays invisible until something raises this alpha, so one of `states` or the
    // caller has to do it.
    root.AddComponent<Engine::CanvasGroup>()->SetAlpha(0.f);
    AddLooks(root, states, defaultState);
    // Covers the root from corner to corner, dims what lies behind with 60 % black, and takes taps
    // meant for the screens below. It is created before the panel so that the panel, a later
    // sibling, lies on top of it.
    Picture("Blocker", root.transform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, {0.f, 0.f, 0.f, 0.6f}, true);
    // Also a raycast target, so a tap on an empty spot of the panel stops there instead of
    // reaching the blocker.
    Engine::Image* panel = Picture("Panel", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, panelSize, Palette::Panel, true);
    return panel->rectTransform();
}

}  // namespace GameScreens
