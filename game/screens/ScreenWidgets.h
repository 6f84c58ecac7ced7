#pragma once
// ScreenWidgets: the small builders the game's screen and popup templates are made of (720 × 1280 portrait
// reference layout, canvas units): labels, images, buttons, buttons with their own look animations, and
// the frame of a reward popup. Names given here are the object names tests and the autoplay bot look for.
#include <functional>
#include <string>
#include <vector>

#include "core/ui/DefaultPopUps.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/animation/AnimationClip.h"
#include "engine/ui/Color.h"
#include "engine/ui/DrawList.h"

namespace Engine {
class Animator;
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace Engine
namespace ZDCore {
class PopUpBase;
class UIAnimator;
}  // namespace ZDCore

namespace GameScreens {

/// Palette of the game's UI.
namespace Palette {
inline constexpr Engine::Color Green{0.20f, 0.70f, 0.30f, 1.f};    ///< normal buttons
inline constexpr Engine::Color Grey{0.55f, 0.55f, 0.58f, 1.f};     ///< greyed-out buttons
inline constexpr Engine::Color Purple{0.55f, 0.30f, 0.80f, 1.f};   ///< reward-video buttons
inline constexpr Engine::Color Orange{0.95f, 0.55f, 0.10f, 1.f};   ///< the start and finisher buttons
inline constexpr Engine::Color Panel{0.12f, 0.14f, 0.22f, 0.92f};  ///< panels
inline constexpr Engine::Color Gold{0.95f, 0.78f, 0.20f, 1.f};     ///< bonus board
inline constexpr Engine::Color VideoBadge{1.f, 1.f, 1.f, 1.f};     ///< the video icon on a purple video offer
inline constexpr Engine::Color Damage{1.f, 0.9f, 0.12f, 1.f};      ///< the floating damage number
inline constexpr Engine::Color Gain{1.f, 0.95f, 0.6f, 1.f};        ///< an upgrade card's next-level gain
inline constexpr Engine::Color Burst{1.f, 0.93f, 0.45f, 1.f};      ///< the finisher's impact star
inline constexpr Engine::Color DamageShadow{0.35f, 0.08f, 0.02f, 1.f};  ///< its shadow
}  // namespace Palette

/// A rect under `parent` (see DefaultPopUps::CreateRect).
Engine::RectTransform* Rect(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                            Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size);
/// A rect filling `parent`.
Engine::RectTransform* Stretch(const std::string& name, Engine::Transform& parent);
/// A centred label filling `parent`'s rect `name` (anchors, position, size as Rect), not a click target.
Engine::Text* Label(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                    Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size,
                    const ZDCore::PopUpText& text, int fontSize, Engine::Color color = Engine::Color::White());
/// An image on a new rect.
Engine::Image* Picture(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                       Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size, Engine::Color color,
                       bool raycastTarget = false);
/// A button (image + Button) on a new rect; `onClick` runs on a click.
Engine::Button* ButtonAt(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                         Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size, Engine::Color color,
                         std::function<void()> onClick);
/// Gives `object` an engine Animator with `states` (name → clip) and a UIAnimator listing them; answers the
/// UIAnimator. `defaultState` (optional) plays when nothing else was played.
ZDCore::UIAnimator* AddLooks(Engine::GameObject& object, const std::vector<std::pair<std::string, Engine::ClipRef>>& states,
                             const std::string& defaultState = "");

/// A binding of a popup or screen component's member call to a weakly held component.
template <class T>
std::function<void()> Call(T* component, void (T::*member)()) {
    Engine::WeakRef<T> ref(component);
    return [ref, member] {
        if (T* c = ref.Get()) (c->*member)();
    };
}

/// The frame of a game popup: a root canvas above the screens, a scaler, a canvas group that starts
/// transparent (the intro fades it in), the looks `states` on the root, a full-screen blocker and a centred
/// panel of `panelSize`. Answers the panel.
Engine::RectTransform* PopUpFrame(Engine::GameObject& root, const std::vector<std::pair<std::string, Engine::ClipRef>>& states,
                                  Engine::Vector2 panelSize, const std::string& defaultState = "");

}  // namespace GameScreens

