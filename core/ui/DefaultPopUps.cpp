/*
 * Builds popup object trees in code and registers the builders under resource paths. A builder
 * adds its popup component first, then passes it to BuildFrame, which puts the canvas, fade group
 * and animator on the root and hangs the blocker, panel, texts and button below it. Localised
 * picks each text once, during that build, so a later language change doesn't reach a popup that
 * already exists. The clips find their targets by object name, which ties MakeClip to the names
 * used in BuildFrame.
 */
#include "core/ui/DefaultPopUps.h"

#include "core/Zandor.h"
#include "core/ui/PopUpBase.h"
#include "core/ui/PopUpForceConnection.h"
#include "core/ui/PopUpInfo.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ZDCore {

namespace {

/// The localisation service's answer for a key it does not know.
constexpr const char* KEY_NOT_FOUND = "-KEY NOT FOUND-";

// Shared by the clips and by BuildFrame, so a new panel already has the scale at which the Intro
// starts.
constexpr float PANEL_SCALE_HIDDEN = 0.85f;

Engine::Text* MakeText(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                       Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 sizeDelta,
                       const std::string& text, int fontSize) {
    Engine::RectTransform* rect = DefaultPopUps::CreateRect(name, parent, anchorMin, anchorMax, position, sizeDelta);
    auto* label = rect->gameObject().AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(Engine::TextAnchor::MiddleCenter);
    return label;
}

// `from` and `to` are alpha values, and each also picks a panel scale: above 0.5 gives full size,
// otherwise PANEL_SCALE_HIDDEN. The Intro's 0 to 1 thus scales the panel from 0.85 to 1, and the
// Outro's 1 to 0 runs back from 1 to 0.85.
Engine::ClipRef MakeClip(const char* name, float seconds, float from, float to) {
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    const float scaleFrom = from > 0.5f ? 1.f : PANEL_SCALE_HIDDEN;
    const float scaleTo = to > 0.5f ? 1.f : PANEL_SCALE_HIDDEN;
    // The empty path addresses the animator's own object, where BuildFrame puts the CanvasGroup.
    // Alpha there fades the whole popup, while the scale curves move only the child named "Panel";
    // renaming that child would detach them.
    clip->AddCurve("", Engine::AnimatedProperty::Alpha, Engine::AnimationCurve::Linear(0.f, from, seconds, to));
    clip->AddCurve("Panel", Engine::AnimatedProperty::LocalScaleX,
                   Engine::AnimationCurve::EaseInOut(0.f, scaleFrom, seconds, scaleTo));
    clip->AddCurve("Panel", Engine::AnimatedProperty::LocalScaleY,
                   Engine::AnimationCurve::EaseInOut(0.f, scaleFrom, seconds, scaleTo));
    clip->SetLength(seconds);
    return clip;
}

void BuildInfoPopUp(Engine::GameObject& root) {
    auto* popup = root.AddComponent<PopUpInfo>();
    PopUpFrame frame =
        DefaultPopUps::BuildFrame(root, *popup,
                                  {{"PopupNoConnection.Title", "No connection"},
                                   {"PopupNoConnection.Body", "Please check your internet connection and try again."},
                                   {"Generic.Ok", "OK"}});
    popup->SetBodyTextField(frame.body);
}

void BuildForceConnectionPopUp(Engine::GameObject& root) {
    auto* popup = root.AddComponent<PopUpForceConnection>();
    // Its button closes it too: the closed callback lets the caller check the connection again.
    DefaultPopUps::BuildFrame(root, *popup,
                              {{"PopupForceConnection.Title", "You're offline"},
                               {"PopupForceConnection.Body", "Switch off airplane mode to keep playing."},
                               {"Generic.Close", "Close"}});
}

}  // namespace

Engine::RectTransform* DefaultPopUps::CreateRect(const std::string& name, Engine::Transform& parent,
                                                 Engine::Vector2 anchorMin, Engine::Vector2 anchorMax,
                                                 Engine::Vector2 position, Engine::Vector2 sizeDelta) {
    // Creating the object with a RectTransform as its transform is what makes the static_cast
    // below valid.
    Engine::GameObject* object = Engine::GameObject::CreateWith<Engine::RectTransform>(name, &parent);
    auto* rect = static_cast<Engine::RectTransform*>(&object->transform());
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(sizeDelta);
    return rect;
}

// An empty key skips the lookup. Otherwise both an empty answer and the KEY_NOT_FOUND marker lead
// to the fallback, so the marker never reaches the player.
std::string DefaultPopUps::Localised(const PopUpText& text) {
    if (text.key.empty()) return text.fallback;
    std::string localised = Zandor::GetLocalisedText(text.key);
    return (localised.empty() || localised == KEY_NOT_FOUND) ? text.fallback : localised;
}

Engine::ClipRef DefaultPopUps::IntroClip() {
    // Built on the first call and then shared by every popup, so changing the clip through one
    // popup would change it for all.
    static const Engine::ClipRef clip = MakeClip("Intro", INTRO_SECONDS, 0.f, 1.f);
    return clip;
}

Engine::ClipRef DefaultPopUps::OutroClip() {
    static const Engine::ClipRef clip = MakeClip("Outro", OUTRO_SECONDS, 1.f, 0.f);
    return clip;
}

// `popup` must already sit on `root`, since the close button's listener refers to it. The returned
// pointers don't own anything and are valid only while the popup's objects exist.
PopUpFrame DefaultPopUps::BuildFrame(Engine::GameObject& root, PopUpBase& popup, const PopUpFrameTexts& texts) {
    PopUpFrame frame;
    auto* canvas = root.AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(SORTING_ORDER);
    auto* scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler->SetReferenceResolution({720.f, 1280.f});
    scaler->SetExpand(true);  // a landscape window keeps the whole portrait layout
    root.AddComponent<Engine::CanvasGroup>()->SetAlpha(0.f);  // the Intro fades it in; no full-opacity first frame
    auto* animator = root.AddComponent<Engine::Animator>();
    animator->AddState("Intro", IntroClip());
    animator->AddState(PopUpBase::OUTRO, OutroClip());
    animator->SetDefaultState("Intro");
    root.AddComponent<UIAnimator>(std::vector<std::string>{"Intro", PopUpBase::OUTRO});

    // Anchors at opposite corners with a zero size delta stretch the blocker over the whole
    // canvas. It is created before the panel, so it comes earlier among the root's children and
    // lies behind the panel.
    Engine::RectTransform* blocker =
        DefaultPopUps::CreateRect("Blocker", root.transform(), {0.f, 0.f}, {1.f, 1.f}, {}, {});
    frame.blocker = blocker->gameObject().AddComponent<Engine::Image>();
    frame.blocker->SetColor({0.f, 0.f, 0.f, 0.6f});

    // Both anchors meet at the centre, so the size delta is the panel's actual size, 600 by 440
    // units.
    frame.panel = DefaultPopUps::CreateRect("Panel", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {600.f, 440.f});
    frame.panel->SetLocalScale({PANEL_SCALE_HIDDEN, PANEL_SCALE_HIDDEN, 1.f});
    frame.panel->gameObject().AddComponent<Engine::Image>();
    // Where anchors stretch, the size delta is added to the parent's size: the title is 600 - 40 =
    // 560 wide and, with both anchors on the top edge, 80 high. The body, stretched both ways,
    // gets 600 - 60 = 540 by 440 - 220 = 220, which leaves room for title and button.
    frame.title = MakeText("Title", *frame.panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -50.f}, {-40.f, 80.f},
                           Localised(texts.title), 40);
    frame.body =
        MakeText("Body", *frame.panel, {0.f, 0.f}, {1.f, 1.f}, {0.f, 10.f}, {-60.f, -220.f}, Localised(texts.body), 28);

    Engine::RectTransform* close =
        DefaultPopUps::CreateRect("CloseButton", *frame.panel, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 70.f}, {240.f, 90.f});
    close->gameObject().AddComponent<Engine::Image>()->SetColor({0.2f, 0.6f, 0.3f, 1.f});
    frame.closeButton = close->gameObject().AddComponent<Engine::Button>();
    // The listener holds a weak reference, so a click after the popup component is gone does
    // nothing instead of using a dangling pointer.
    Engine::WeakRef<PopUpBase> target(&popup);
    frame.closeButton->onClick().AddListener([target] {
        if (PopUpBase* p = target.Get()) p->OnClosedPopUpPressed();
    });
    frame.closeLabel = MakeText("Label", *close, {0.f, 0.f}, {1.f, 1.f}, {}, {}, Localised(texts.close), 32);
    frame.closeLabel->SetColor(Engine::Color::White());
    return frame;
}

void DefaultPopUps::Register() {
    Engine::Resources::Register(INFO_PATH, BuildInfoPopUp);
    Engine::Resources::Register(FORCE_CONNECTION_PATH, BuildForceConnectionPopUp);
}

// Checks each path separately, so a template the game registered earlier stays in place while the
// other path still gets the kit's own popup.
void DefaultPopUps::RegisterMissing() {
    if (!Engine::Resources::Exists(INFO_PATH)) Engine::Resources::Register(INFO_PATH, BuildInfoPopUp);
    if (!Engine::Resources::Exists(FORCE_CONNECTION_PATH))
        Engine::Resources::Register(FORCE_CONNECTION_PATH, BuildForceConnectionPopUp);
}

}  // namespace ZDCore
