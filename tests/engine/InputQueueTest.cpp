/*
 * Checks how queued input events become per-frame pointer flags and button clicks. Events enter
 * the queue directly, through the UI test driver or from an input driver pumped by the input
 * system, and running frames uses them up. Tests therefore queue first and then call Record, which
 * turns the flags seen after each frame into text, so a whole sequence is compared at once.
 */
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/engine/UIFixture.h"

using Engine::Input;
using Engine::PointerEvent;
using Type = Engine::PointerEvent::Type;

namespace BonkTest {
namespace {

class InputQueueTest : public UITest {
protected:
    /// The pointer flags after each of `frames` frames, as "down/held/up x,y".
    std::vector<std::string> Record(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            Frame();
            const Engine::Vector2 p = Input::pointerPosition();
            out.push_back(std::string(Input::GetPointerDown() ? "D" : "-") + (Input::GetPointer() ? "H" : "-") +
                          (Input::GetPointerUp() ? "U" : "-") + (Input::GetBackButtonDown() ? "B" : "-") + " " +
                          std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
        }
        return out;
    }
};

TEST_F(InputQueueTest, BatchesApplyOnePerFrameAndFlagsLastOneFrame) {
    // The second argument is a frame offset from now. Nothing is queued at offset 1, so the second
    // frame only shows the pointer still held, and the last offset of 4 makes five pending frames.
    Input::QueueEvent({Type::Down, {10, 20}}, 0);
    Input::QueueEvent({Type::Move, {30, 40}}, 2);
    Input::QueueEvent({Type::Up, {50, 60}}, 3);
    Input::QueueEvent({Type::BackButton, {}}, 4);
    EXPECT_EQ(Input::pendingFrames(), 5);
    EXPECT_EQ(Record(6), (std::vector<std::string>{"DH-- 10,20", "-H-- 10,20", "-H-- 30,40", "--U- 50,60",
                                                   "---B 50,60", "---- 50,60"}));
    EXPECT_EQ(Input::pendingFrames(), 0);
}

TEST_F(InputQueueTest, TapWithinOneFrameStillClicks) {
    // A quick tap can deliver both edges in the same frame; the event system walks them in order.
    Engine::Canvas* canvas = MakeCanvas("Canvas");
    int clicks = 0;
    Engine::Button* button = MakeButton("Button", canvas->transform(), Centered({100, 100}), clicks);
    Engine::Vector2 center;
    ASSERT_TRUE(Engine::UITestDriver::CenterOf(button->gameObject(), center));
    Input::QueueEvent({Type::Down, center});
    Input::QueueEvent({Type::Up, center});
    // Both edges show, but the pointer is no longer held once the frame is over.
    EXPECT_EQ(Record(1), (std::vector<std::string>{"D-U- 360,640"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputQueueTest, QueuedTapsPlayOneAfterAnother) {
    Engine::Canvas* canvas = MakeCanvas("Canvas");
    int left = 0;
    int right = 0;
    Engine::Button* a = MakeButton("Left", canvas->transform(), Centered({100, 100}, {-200, 0}), left);
    Engine::Button* b = MakeButton("Right", canvas->transform(), Centered({100, 100}, {200, 0}), right);
    ASSERT_TRUE(Engine::UITestDriver::Click(a->gameObject()));
    ASSERT_TRUE(Engine::UITestDriver::Click(b->gameObject()));
    // Each click takes two frames, and the second queues behind the first. The x values are the
    // centre, 360, minus and plus 200.
    EXPECT_EQ(Record(4), (std::vector<std::string>{"DH-- 160,640", "--U- 160,640", "DH-- 560,640", "--U- 560,640"}));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
}

/// A platform driver that reports a press on its first pump.
class OnePressDriver : public Engine::InputDriver {
public:
    void Pump() override {
        ++pumps;
        // The press must show in the same frame, so pumping has to come before the queue is
        // applied.
        if (pumps == 1) Input::QueueEvent({Type::Down, {7, 8}});
    }
    int pumps = 0;
};

TEST_F(InputQueueTest, DriversArePumpedAtTheStartOfEachInputSlot) {
    OnePressDriver driver;
    systems.input->AddDriver(&driver);
    EXPECT_EQ(Record(2), (std::vector<std::string>{"DH-- 7,8", "-H-- 7,8"}));
    EXPECT_EQ(driver.pumps, 2);
    // The driver is a local, so it is taken out before it goes away; the extra frame confirms it
    // is no longer pumped.
    systems.input->RemoveDriver(&driver);
    Frame();
    EXPECT_EQ(driver.pumps, 2);
}

}  // namespace
}  // namespace BonkTest
