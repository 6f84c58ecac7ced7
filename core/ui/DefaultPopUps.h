#pragma once
// DefaultPopUps: the kit's own popup templates (information, force connection) and the standard popup
// frame they are built from, which the game's popups reuse:
//
//   Engine::Resources::Register("Prefabs/PopUps/Reward", [](Engine::GameObject& root) {
//       auto* popup = root.AddComponent<RewardPopUp>();
//       ZDCore::PopUpFrame frame = ZDCore::DefaultPopUps::BuildFrame(root, *popup, {"Reward.Title", "Well done"});
//       ...  // the popup's own widgets under frame.panel
//   });
//
// The frame: a root canvas above the screens (sorting order SORTING_ORDER) with a scaler for the
// 720 × 1280 reference layout, a canvas group, an engine Animator with the states "Intro" (the default
// state, played when the popup appears) and "Outro" (played by Close) and a UIAnimator listing both; a
// full-screen "Blocker" image that takes every tap aimed at what lies behind the popup; a centred
// "Panel" image with a "Title" and a "Body" text and a "CloseButton" bound to OnClosedPopUpPressed.
// Texts are looked up by localisation key when the popup is built; a key without a localised text
// shows its built-in text.
#include <string>

#include "engine/Math.h"
#include "engine/animation/AnimationClip.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace Engine

namespace ZDCore {

class PopUpBase;

/// A localisation key and the text shown when it has no localised text.
struct PopUpText {
    std::string key;       ///< localisation key ("" = always the fallback)
    std::string fallback;  ///< built-in text
};

/// The texts of a standard popup frame.
struct PopUpFrameTexts {
    PopUpText title;            ///< the panel's heading
    PopUpText body;             ///< the panel's message
    PopUpText close{"", "OK"};  ///< the close button's label
};

/// What BuildFrame made (all owned by the popup's object tree).
struct PopUpFrame {
    Engine::Image* blocker = nullptr;        ///< full-screen tap blocker
    Engine::RectTransform* panel = nullptr;  ///< the centred panel; put the popup's own widgets here
    Engine::Text* title = nullptr;           ///< heading text
    Engine::Text* body = nullptr;            ///< message text
    Engine::Button* closeButton = nullptr;   ///< bound to the popup's OnClosedPopUpPressed
    Engine::Text* closeLabel = nullptr;      ///< the close button's label
};

/// The kit's popup templates. Static; main thread.
class DefaultPopUps {
public:
    /// Resource path of the kit's information popup (a PopUpInfo).
    static constexpr const char* INFO_PATH = "Prefabs/Core/PopUpInfo";
    /// Resource path of the kit's force-connection popup (a PopUpForceConnection).
    static constexpr const char* FORCE_CONNECTION_PATH = "Prefabs/Core/PopUpForceConnection";
    /// Sorting order of popup canvases (screens' canvases stay below it).
    static constexpr int SORTING_ORDER = 100;
    /// Length of the "Intro" state in seconds.
    static constexpr float INTRO_SECONDS = 0.25f;
    /// Length of the "Outro" state in seconds.
    static constexpr float OUTRO_SECONDS = 0.2f;

    /// Registers (or replaces) both kit popups at their paths.
    static void Register();
    /// Registers each kit popup whose path holds no template yet.
    static void RegisterMissing();
    /// Builds the standard frame on `root` (a template builder's root) for `popup`, a component already
    /// added to `root`. See the file comment.
    static PopUpFrame BuildFrame(Engine::GameObject& root, PopUpBase& popup, const PopUpFrameTexts& texts);
    /// The shared "Intro" clip: fades the popup in and grows the panel to full size.
    static Engine::ClipRef IntroClip();
    /// The shared "Outro" clip: fades the popup out and shrinks the panel.
    static Engine::ClipRef OutroClip();
    /// A UI object `name` under `parent` with the given anchors, anchored position and size delta (canvas
    /// units); template builders use it for their widgets.
    static Engine::RectTransform* CreateRect(const std::string& name, Engine::Transform& parent,
                                             Engine::Vector2 anchorMin, Engine::Vector2 anchorMax,
                                             Engine::Vector2 position, Engine::Vector2 sizeDelta);
    /// The localised text of `text.key`, or `text.fallback` when there is none.
    static std::string Localised(const PopUpText& text);
};

}  // namespace ZDCore
