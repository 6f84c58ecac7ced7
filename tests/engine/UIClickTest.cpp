/*
 * Drives the UI with simulated pointer input and checks which object receives a press, a selection
 * and a click. The tests build overlapping canvases and buttons, queue pointer events through
 * UITestDriver or Input, and step the app with Frame, because queued events take effect only when
 * frames run. A tap needs two frames: the first presses and selects, the second releases and fires
 * the click. Results are read from click counters, from the selection and pressed state in
 * EventSystem, and from the draw list. Listeners hold the counters by reference, so a counter has
 * to outlive the taps on its button.
 */
#include "engine/Component.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "tests/engine/UIFixture.h"

namespace BonkTest {
namespace {

class UIClickTest : public UITest {
protected:
    // Built after the UITest constructor has installed the UI systems, as base classes are
    // constructed before derived members. Its sorting order is 0, so a canvas made with order 1
    // lies above it.
    Engine::Canvas* screen = MakeCanvas("Screen");
};

TEST_F(UIClickTest, PopupBlockerStopsClicksToWhatIsBehindIt) {
    int clicks = 0;
    Engine::Button* button = MakeButton("Start", screen->transform(), Centered({200, 100}), clicks);

    // The popup: its own canvas above the screen with a transparent full-screen blocker.
    Engine::Canvas* popup = MakeCanvas("Popup", 1);
    auto* blocker = MakeRect("Blocker", popup->transform(), Stretch())->gameObject().AddComponent<Engine::Image>();
    // A fully transparent colour does not exempt an image from raycasts; the blocker still takes
    // the tap.
    blocker->SetColor(Engine::Color::Clear());
    Tap(button->gameObject());
    EXPECT_EQ(clicks, 0);
    // The blocker is a plain image with nothing selectable on it or above it, so the press selects
    // nothing.
    EXPECT_EQ(Engine::EventSystem::currentSelectedGameObject(), nullptr);

    // Same tap once the popup is gone: the button was only blocked, not broken.
    Engine::Destroy(&popup->gameObject());
    // Gives the destroy request a frame to take effect before the next tap is aimed.
    Frame();
    Tap(button->gameObject());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIClickTest, BlockersThatDoNotTakeRaycastsLetClicksThrough) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. What they change
        // besides the blocker, such as the popup's canvas, they reach through the blocker's
        // parent.
        void (*configure)(Engine::Image& blocker);
    } cases[] = {
        {"raycastTarget off", [](Engine::Image& b) { b.SetRaycastTarget(false); }},
        {"group lets rays through", [](Engine::Image& b) { b.gameObject().AddComponent<Engine::CanvasGroup>()->SetBlocksRaycasts(false); }},
        {"blocker switched off", [](Engine::Image& b) { b.gameObject().SetActive(false); }},
        {"blocker image disabled", [](Engine::Image& b) { b.SetEnabled(false); }},
        {"popup canvas disabled", [](Engine::Image& b) { b.transform().parent()->gameObject().GetComponent<Engine::Canvas>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        int clicks = 0;
        Engine::Button* button = MakeButton(c.name, screen->transform(), Centered({200, 100}), clicks);
        Engine::Canvas* popup = MakeCanvas("Popup", 1);
        auto* blocker = MakeRect("Blocker", popup->transform(), Stretch())->gameObject().AddComponent<Engine::Image>();
        c.configure(*blocker);
        Tap(button->gameObject());
        EXPECT_EQ(clicks, 1) << c.name;
        // The next round puts its button on the same spot, so the old popup and button must be
        // gone first. The old listener also refers to this round's `clicks`, which ends with the
        // loop body.
        Engine::Destroy(&popup->gameObject());
        Engine::Destroy(&button->gameObject());
        Frame();
    }
}

TEST_F(UIClickTest, NonInteractableButtonSwallowsTheTap) {
    struct Case {
        const char* name;
        void (*configure)(Engine::Button& button);
    } cases[] = {
        {"button not interactable", [](Engine::Button& b) { b.SetInteractable(false); }},
        {"group above not interactable",
         [](Engine::Button& b) { b.transform().parent()->gameObject().AddComponent<Engine::CanvasGroup>()->SetInteractable(false); }},
    };
    for (const Case& c : cases) {
        int clicks = 0;
        int behindClicks = 0;
        // The second case adds a CanvasGroup to the button's parent. A panel of its own keeps that
        // group off the shared screen canvas, and destroying the panel removes both buttons in one
        // go.
        Engine::RectTransform* panel = MakeRect("Panel", screen->transform(), Stretch());
        // A button behind the covered one must not get the tap either: the tap lands on the front button.
        MakeButton("Behind", *panel, Centered({300, 300}), behindClicks)->transform().SetAsFirstSibling();
        Engine::Button* button = MakeButton("Front", *panel, Centered({200, 100}), clicks);
        c.configure(*button);
        Tap(button->gameObject());
        EXPECT_EQ(clicks, 0) << c.name;
        EXPECT_EQ(behindClicks, 0) << c.name;
        EXPECT_EQ(Engine::EventSystem::currentSelectedGameObject(), nullptr) << c.name;
        // The front button is still what the pointer hits, but the driver does not count a button
        // that ignores input as clickable.
        EXPECT_FALSE(Engine::UITestDriver::IsClickable(button->gameObject())) << c.name;
        Engine::Destroy(&panel->gameObject());
        Frame();
    }
}

TEST_F(UIClickTest, TopMostOfOverlappingButtonsTakesTheClick) {
    int lowClicks = 0;
    int highClicks = 0;
    // Created first but sorted higher: sorting order, not creation, decides.
    Engine::Canvas* high = MakeCanvas("High", 5);
    Engine::Canvas* low = MakeCanvas("Low", 1);
    MakeButton("HighButton", high->transform(), Centered({200, 100}), highClicks);
    Engine::Button* lowButton = MakeButton("LowButton", low->transform(), Centered({200, 100}), lowClicks);
    // Both buttons are centred at the same point, so the button passed to Tap supplies only the
    // position; the sorting decides who gets the click.
    Tap(lowButton->gameObject());
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);

    // Order 9 now beats the other canvas's 5 within the same layer.
    low->SetSortingOrder(9);
    Tap(lowButton->gameObject());
    EXPECT_EQ(lowClicks, 1);

    // A higher sorting layer beats any order inside a lower layer.
    high->SetSortingLayerValue(1);
    // High has layer 1 with order 5, Low has layer 0 with order 9. The layer is compared first, so
    // High wins and Low's count stays at 1.
    Tap(lowButton->gameObject());
    EXPECT_EQ(highClicks, 2);
    EXPECT_EQ(lowClicks, 1);
}

TEST_F(UIClickTest, LaterSiblingIsOnTopAndLabelsPressTheirButton) {
    int firstClicks = 0;
    int secondClicks = 0;
    Engine::Button* first = MakeButton("First", screen->transform(), Centered({200, 100}), firstClicks);
    MakeButton("Second", screen->transform(), Centered({200, 100}), secondClicks);
    auto* label = MakeRect("Label", first->transform(), Stretch())->gameObject().AddComponent<Engine::Text>();
    label->SetText("Play");

    // Aimed at First, but Second was created later under the same parent and covers it completely.
    Tap(first->gameObject());
    EXPECT_EQ(secondClicks, 1);
    first->transform().SetAsLastSibling();
    Tap(label->gameObject());  // the label is the top-most target; its button handles it
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
}

TEST_F(UIClickTest, ReleaseOffTheButtonCancelsTheClick) {
    int clicks = 0;
    Engine::Button* button = MakeButton("Start", screen->transform(), Centered({200, 100}), clicks);
    Engine::Vector2 center;
    // The button spans x 260 to 460 and y 590 to 690 on the 720×1280 screen, so the release at
    // (10, 10) is well outside it.
    ASSERT_TRUE(Engine::UITestDriver::CenterOf(button->gameObject(), center));
    Engine::Input::QueueEvent({Engine::PointerEvent::Type::Down, center}, 0);
    // The last argument delays the event by that many frames: the press arrives in the first Frame
    // below, the move and the release together in the second.
    Engine::Input::QueueEvent({Engine::PointerEvent::Type::Move, {10, 10}}, 1);
    Engine::Input::QueueEvent({Engine::PointerEvent::Type::Up, {10, 10}}, 1);
    Frame();
    // Between the two frames the press is held, which a plain Tap would run straight past.
    EXPECT_EQ(Engine::EventSystem::pressedSelectable(), button);
    EXPECT_EQ(button->currentSelectionState(), Engine::SelectionState::Pressed);
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Engine::EventSystem::pressedSelectable(), nullptr);
}

// What the kit's automatic click sound reads after the updates of the press frame.
class PressWatcher : public Engine::Component {
public:
    // Runs after the frame's updates, so it sees the selection already made by the press. In
    // frames without a press the earlier value is kept.
    void LateUpdate() override {
        if (Engine::Input::GetPointerDown()) selectedAtPress = Engine::EventSystem::currentSelectedGameObject();
    }
    Engine::GameObject* selectedAtPress = nullptr;
};

TEST_F(UIClickTest, PressSelectsTheButtonInTheFrameOfThePress) {
    int clicks = 0;
    Engine::Button* button = MakeButton("Start", screen->transform(), Centered({200, 100}), clicks);
    auto* watcher = Engine::GameObject::Create("Watcher")->AddComponent<PressWatcher>();
    Frame();
    // Click only queues the press and release, so the frames are stepped singly here to look
    // between them.
    ASSERT_TRUE(Engine::UITestDriver::Click(button->gameObject()));
    Frame();
    EXPECT_EQ(watcher->selectedAtPress, &button->gameObject());
    EXPECT_EQ(clicks, 0);  // the click itself comes with the release
    Frame();
    EXPECT_EQ(clicks, 1);

    // A press on empty screen clears the selection.
    watcher->selectedAtPress = &button->gameObject();
    // The watcher was preset to the button, so a null below proves that it saw this press and
    // found nothing selected. A watcher that never ran would still hold the button.
    Engine::UITestDriver::ClickAt({5, 5});
    Frame(2);
    EXPECT_EQ(watcher->selectedAtPress, nullptr);
}

TEST_F(UIClickTest, ButtonLooksFollowItsStateIntoTheDrawList) {
    int clicks = 0;
    Engine::Button* button = MakeButton("Start", screen->transform(), Centered({200, 100}), clicks);
    Engine::ColorBlock colors;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.f};
    colors.disabledColor = {1.f, 1.f, 1.f, 0.25f};
    button->SetColors(colors);
    // The button's image is the sole graphic in the scene, so it is item 0. The list is fetched
    // anew on each call because it changes with the frames.
    auto drawnColor = [&] { return systems.ui->drawList().at(0).color; };

    Frame();
    EXPECT_EQ(drawnColor(), Engine::Color::White());
    Engine::Vector2 center;
    ASSERT_TRUE(Engine::UITestDriver::CenterOf(button->gameObject(), center));
    // No release is queued, so the button stays pressed through the following frames.
    Engine::Input::QueueEvent({Engine::PointerEvent::Type::Down, center});
    Frame();
    EXPECT_EQ(drawnColor(), (Engine::Color{0.5f, 0.5f, 0.5f, 1.f}));
    // Switched off while still held down: the disabled look takes precedence over the pressed one.
    button->SetInteractable(false);
    Frame();
    EXPECT_EQ(drawnColor(), (Engine::Color{1.f, 1.f, 1.f, 0.25f}));

    // With SpriteSwap the state picks a sprite instead of a tint, so the colour returns to white
    // although the button is still disabled.
    button->SetTransition(Engine::Transition::SpriteSwap);
    button->SetSpriteState({"pressed", "greyed"});
    Frame();
    EXPECT_EQ(systems.ui->drawList().at(0).sprite, "greyed");
    EXPECT_EQ(drawnColor(), Engine::Color::White());
}

TEST_F(UIClickTest, ClickListenersMayDestroyTheirButtonAndAThrowDoesNotStopOthers) {
    int clicks = 0;
    Engine::Button* button = MakeButton("Close", screen->transform(), Centered({200, 100}), clicks);
    button->onClick().AddListener([] { throw std::runtime_error("listener failure"); });
    // Runs in the middle of the listener list, after the counter from MakeButton and the throwing
    // listener. The button and its list have to survive until the last listener has run, which
    // `later` proves.
    button->onClick().AddListener([button] { Engine::Destroy(&button->gameObject()); });
    int later = 0;
    button->onClick().AddListener([&later] { ++later; });
    Tap(button->gameObject());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 1);
    Frame();
    EXPECT_EQ(Engine::FindObjectOfType<Engine::Button>(), nullptr);
}

}  // namespace
}  // namespace BonkTest
