// The consent popup's template: title, the first paragraph and link, a group for further paragraphs and
// links, the tick row, the accept group (OK), the no-thanks button, the footer, and the revoke view shown
// after agreeing (its text replaces the body; its button closes the popup).
#include "core/ui/DefaultPopUps.h"
#include "core/ui/PopUpBase.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GameScreens.h"
#include "game/screens/ScreenWidgets.h"
#include "gdpr/PopUpGDPR.h"

namespace GameScreens {

namespace {
// Serves as both the minimum and maximum anchor, which pins a widget to the middle of its parent's
// top edge; negative y offsets then go down from there.
constexpr Engine::Vector2 TOP{0.5f, 1.f};
constexpr Engine::Vector2 BOTTOM{0.5f, 0.f};

// The label hangs under the rect of the button's Image and is anchored corner to corner, so it
// follows the button's size. The button must carry that Image on its own object, because the
// lookup is dereferenced at once.
Engine::Text* ButtonLabel(Engine::Button& button, const ZDCore::PopUpText& text, int size) {
    return Label("Label", *button.gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.f, 0.f}, {1.f, 1.f}, {},
                 {}, text, size);
}
}  // namespace

// Builds the widgets from top to bottom, gathers pointers to them in one Widgets struct and hands
// that to the popup in a single call at the end. A new widget that the popup must change needs a
// field there and an assignment before that call.
void BuildGDPRPopUp(Engine::GameObject& root) {
    using ZDGDPR::UI::PopUpGDPR;
    // Added before any widget, because the tick, OK, no-thanks and close callbacks are all bound
    // to this pointer.
    auto* popup = root.AddComponent<PopUpGDPR>();
    Engine::RectTransform* panel = PopUpFrame(
        root, {{"Intro", ZDCore::DefaultPopUps::IntroClip()}, {ZDCore::PopUpBase::OUTRO, ZDCore::DefaultPopUps::OutroClip()}},
        {640.f, 980.f}, "Intro");
    PopUpGDPR::Widgets w;
    w.title = Label("Title", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -60.f}, {-40.f, 80.f}, {"", ""}, 44, Palette::Gold);
    w.body = Label("Body", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -170.f}, {-60.f, 120.f}, {"", ""}, 28);
    // No click handler is given here; the popup receives the button itself next to its label.
    Engine::Button* link = ButtonAt("GdprLink", *panel, TOP, TOP, {0.f, -260.f}, {420.f, 56.f}, Palette::Grey, {});
    w.linkButton = link;
    w.linkText = ButtonLabel(*link, {"", ""}, 26);
    w.textGroup = Rect("TextGroup", *panel, {0.f, 1.f}, {1.f, 1.f}, {0.f, -380.f}, {-60.f, 160.f});

    // The tick box, its text and the OK button are children of this rect, so switching acceptGroup
    // hides all three together. The no-thanks button hangs on the panel instead and has to be
    // switched through its own field.
    Engine::RectTransform* accept = Rect("AcceptGroup", *panel, {0.f, 0.f}, {1.f, 0.f}, {0.f, 330.f}, {0.f, 300.f});
    Engine::Button* tick = ButtonAt(Names::GDPR_TICK, *accept, TOP, TOP, {-250.f, -40.f}, {60.f, 60.f}, Palette::Grey,
                                    Call(popup, &PopUpGDPR::OnTickPressed));
    // Anchors from 0.2 to 0.8 cover the middle 60 % of the box: 36 of its 60 units each way. The
    // mark is a child object, so it can be switched off while the box stays there to be tapped.
    w.tick = &Picture("TickMark", *tick->gameObject().GetComponent<Engine::Image>()->rectTransform(), {0.2f, 0.2f},
                      {0.8f, 0.8f}, {}, {}, Palette::Green)
                  ->gameObject();
    Label("TickText", *accept, TOP, TOP, {40.f, -40.f}, {460.f, 70.f}, {"GDPR.Tick", "I agree"}, 26);
    // The two answer callbacks hold this weak reference, so a tap that comes after the popup is
    // gone finds null and does nothing. Both end in OnAgreePressed, and only the bool tells
    // agreeing from declining.
    Engine::WeakRef<PopUpGDPR> ref(popup);
    w.okButton = ButtonAt(Names::GDPR_ACCEPT, *accept, TOP, TOP, {0.f, -160.f}, {420.f, 100.f}, Palette::Green, [ref] {
        if (PopUpGDPR* p = ref.Get()) p->OnAgreePressed(true);
    });
    w.okText = ButtonLabel(*w.okButton, {"", ""}, 36);
    w.okText->SetColor({0.75f, 0.75f, 0.75f, 1.f});
    w.acceptGroup = &accept->gameObject();

    w.noThanks = &ButtonAt(Names::GDPR_NO_THANKS, *panel, BOTTOM, BOTTOM, {0.f, 130.f}, {300.f, 70.f}, Palette::Orange, [ref] {
                      if (PopUpGDPR* p = ref.Get()) p->OnAgreePressed(false);
                  })->gameObject();
    ButtonLabel(*w.noThanks->GetComponent<Engine::Button>(), {"GDPR.NoThanks", "No thanks"}, 28);
    w.footer = Label("Footer", *panel, {0.f, 0.f}, {1.f, 0.f}, {0.f, 50.f}, {-60.f, 70.f}, {"", ""}, 22);

    // Shares the lower part of the panel with the accept group and the no-thanks button. This
    // function leaves them all active, so which of them shows is decided elsewhere.
    Engine::RectTransform* revoke = Rect("RevokeGroup", *panel, {0.f, 0.f}, {1.f, 0.f}, {0.f, 200.f}, {0.f, 200.f});
    // The cast makes the object pointer name the same class as the method pointer, which belongs
    // to the base class.
    Engine::Button* close = ButtonAt(Names::GDPR_REVOKE_CLOSE, *revoke, TOP, TOP, {0.f, -60.f}, {300.f, 100.f},
                                     Palette::Green, Call(static_cast<ZDCore::PopUpBase*>(popup), &ZDCore::PopUpBase::OnClosedPopUpPressed));
    ButtonLabel(*close, {"", "OK"}, 36);
    w.revokeGroup = &revoke->gameObject();
    // Comes last, when each field assigned above holds its widget.
    popup->SetWidgets(w);
}

}  // namespace GameScreens
