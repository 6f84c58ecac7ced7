// The UI animation player: when the finished callback runs (clip end, zero-length clips, early finish),
// replaced and refused plays, relative and first-position states, switching off and on, the first-frame
// step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/UIAnimator.h"
#include "engine/animation/Animator.h"
#include "tests/core/UIKitFixture.h"

namespace {

using BonkTest::CallInUpdate;
using BonkTest::UIKitFixture;
using ZDCore::UIAnimator;
using ZDCore::UIAnimState;

/// A clip of `seconds` that moves local x from `fromX` to `toX` (linear).
Engine::ClipRef SlideClip(const std::string& name, float seconds, float fromX = 0.f, float toX = 100.f) {
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    // A zero-length clip gets no curve, as both keys would fall at time 0 with different values.
    if (seconds > 0.f)
        clip->AddCurve("", Engine::AnimatedProperty::LocalPositionX,
                       Engine::AnimationCurve::Linear(0.f, fromX, seconds, toX));
    // Set explicitly because a clip without curves has no keys to take a length from.
    clip->SetLength(seconds);
    return clip;
}

// Keeps the latest animated object and its components. MakeAnimated overwrites these pointers, so
// a test that loops destroys m_object and runs a frame before building the next one.
class UIAnimatorTest : public UIKitFixture {
protected:
    /// An object with an Animator (the given states) and a UIAnimator listing them.
    UIAnimator* MakeAnimated(const std::vector<std::pair<UIAnimState, Engine::ClipRef>>& states,
                             Engine::Vector3 position = {}) {
        m_object = Engine::GameObject::Create("Animated");
        // Placed before the components are added, so the first position they can see is the test's
        // own.
        m_object->transform().SetLocalPosition(position);
        m_animator = m_object->AddComponent<Engine::Animator>();
        m_driver = m_object->AddComponent<CallInUpdate>();
        auto* ui = m_object->AddComponent<UIAnimator>();
        for (const auto& [state, clip] : states) {
            // The same name goes to both components: the Animator finds the clip by it, and the
            // UIAnimator finds the flags.
            m_animator->AddState(state.animationName, clip);
            ui->AddState(state);
        }
        return ui;
    }
    static UIAnimState State(const std::string& name, bool relative = false, bool overrideFirst = false) {
        UIAnimState s;
        s.animationName = name;
        s.isPositionRelative = relative;
        s.overrideFirstPosition = overrideFirst;
        return s;
    }
    /// Calls `play` from an Update in the next frame, as UI code does, and runs that frame.
    void PlayInNextFrame(std::function<void()> play) {
        // The play happens inside a frame, before the caller gets control back, so frames counted
        // afterwards exclude the frame of the play.
        m_driver->once = std::move(play);
        Frames(1);
    }

    Engine::GameObject* m_object = nullptr;
    Engine::Animator* m_animator = nullptr;
    CallInUpdate* m_driver = nullptr;
};

TEST_F(UIAnimatorTest, TheFinishedCallbackRunsOnceWhenTheClipEnds) {
    struct Case {
        float seconds;
        int minFrames, maxFrames;  // frames after the frame of the play
    };
    // At 60 frames a second 0.5 s is 30 frames and 1 s is 60, with two frames of slack for where
    // the end falls. A zero-length clip still reports one frame later, not from within the play
    // call.
    for (const Case& c : {Case{0.f, 1, 1}, Case{0.5f, 30, 32}, Case{1.f, 60, 62}}) {
        SCOPED_TRACE("clip of " + std::to_string(c.seconds) + " s");
        UIAnimator* ui = MakeAnimated({{State("Show"), SlideClip("Show", c.seconds)}});
        Frames(1);
        int calls = 0;
        PlayInNextFrame([&] { EXPECT_TRUE(ui->PlayAnimation("Show", [&] { ++calls; })); });
        const int after = FramesUntil([&] { return calls > 0; }, 120);
        EXPECT_GE(after, c.minFrames);
        EXPECT_LE(after, c.maxFrames);
        EXPECT_EQ(ui->GetCurrentAnim(), "Show");
        EXPECT_TRUE(ui->HasActiveAnimFinished());
        // The clip has ended by now; the extra frames would expose a callback that repeats while
        // the last pose is held.
        Frames(30);
        EXPECT_EQ(calls, 1);
        Engine::Destroy(m_object);
        Frames(1);
    }
}

TEST_F(UIAnimatorTest, ReplacingAnAnimationDropsTheEarlierCallback) {
    UIAnimator* ui =
        MakeAnimated({{State("Long"), SlideClip("Long", 0.5f)}, {State("Short"), SlideClip("Short", 0.2f)}});
    int first = 0, second = 0;
    ASSERT_TRUE(ui->PlayAnimation("Long", [&] { ++first; }));
    // Five frames are about 0.08 s, far from the end of the 0.5 s clip, so its callback is still
    // pending when it is replaced.
    Frames(5);
    ASSERT_TRUE(ui->PlayAnimation("Short", [&] { ++second; }));
    // One second goes past the end of both clips, so a dropped callback that still fired would be
    // counted.
    Frames(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ui->GetCurrentAnim(), "Short");

    // Playing the state that just finished again, after this frame's animation step, waits for the new
    // run instead of reporting the old run's end in the next Update.
    int third = 0;
    ASSERT_TRUE(ui->PlayAnimation("Short", [&] { ++third; }));
    // The 0.2 s clip needs 12 frames; a smaller count would mean the end of the old run was
    // reported for the new one.
    EXPECT_GE(FramesUntil([&] { return third > 0; }), 12);
}

TEST_F(UIAnimatorTest, RefusedPlaysNeverCallBackAndKeepThePendingCallback) {
    UIAnimator* ui = MakeAnimated({{State("Show"), SlideClip("Show", 0.3f)}});
    int pending = 0;
    ASSERT_TRUE(ui->PlayAnimation("Show", [&] { ++pending; }));
    Frames(2);

    // Four reasons to refuse follow: an unknown state, a state already playing when the last
    // argument is true, a disabled Animator and an inactive object. Each returns false and must
    // leave the first callback in place.
    int refused = 0;
    EXPECT_FALSE(ui->PlayAnimation("Unknown", [&] { ++refused; }));
    EXPECT_FALSE(ui->PlayAnimation(
        "Show", [&] { ++refused; }, 0.f, true))
        << "already playing";
    m_animator->SetEnabled(false);
    EXPECT_FALSE(ui->PlayAnimation("Show", [&] { ++refused; }));
    m_animator->SetEnabled(true);
    m_object->SetActive(false);
    EXPECT_FALSE(ui->PlayAnimation("Show", [&] { ++refused; }));
    m_object->SetActive(true);

    // The clip lasts 0.3 s, or 18 frames, so 60 are ample even after the switching off and on.
    Frames(60);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(pending, 1);
}

TEST_F(UIAnimatorTest, AnAnimationEventFinishesEarly) {
    // SlideClip returns a pointer to const, but the clip itself was created non-const, so casting
    // to add an event is well defined.
    auto clip = std::const_pointer_cast<Engine::AnimationClip>(SlideClip("Show", 1.f));
    // The event falls at frame 15 of 60, hence the window of 14 to 17 frames below.
    clip->AddEvent(0.25f, "AnimationFinished");
    UIAnimator* ui = MakeAnimated({{State("Show"), clip}});
    int calls = 0;
    ui->PlayAnimation("Show", [&] { ++calls; });
    const int after = FramesUntil([&] { return calls > 0; }, 120);
    EXPECT_GE(after, 14);
    EXPECT_LE(after, 17);
    Frames(60);
    EXPECT_EQ(calls, 1) << "the clip's real end does not call again";
}

TEST_F(UIAnimatorTest, PositionFlagsMoveFromTheRecordedPosition) {
    struct Case {
        const char* name;
        bool relative, overrideFirst;
        float fromX, toX;
        float endX;
    };
    const Engine::Vector3 start{50.f, 20.f, 0.f};
    // All cases start at x = 50. The absolute clip ignores that and ends at 100. The relative one
    // adds its values to it: 50 + 100 = 150. Overriding the first position shifts the clip so that
    // its first key, 10, lands on 50, and it ends at 50 + (110 - 10) = 150.
    for (const Case& c :
         {Case{"absolute", false, false, 0.f, 100.f, 100.f}, Case{"relative", true, false, 0.f, 100.f, 150.f},
          Case{"override first position", false, true, 10.f, 110.f, 150.f}}) {
        SCOPED_TRACE(c.name);
        UIAnimator* ui = MakeAnimated(
            {{State("Slide", c.relative, c.overrideFirst), SlideClip("Slide", 0.5f, c.fromX, c.toX)}}, start);
        bool done = false;
        ui->PlayAnimation("Slide", [&] { done = true; });
        Frames(1);
        if (c.relative || c.overrideFirst) {
            // The clip covers 100 units in 30 frames, so one frame moves about 3.33 units from 50.
            EXPECT_NEAR(m_object->transform().localPosition().x, 50.f + 100.f / 30.f, 0.5f);
        }
        ASSERT_LE(FramesUntil([&] { return done; }), 40);
        Frames(5);  // the held last pose is written every step; it must not accumulate
        EXPECT_NEAR(m_object->transform().localPosition().x, c.endX, 1e-3f);
        EXPECT_FLOAT_EQ(m_object->transform().localPosition().y, 20.f) << "axes the clip does not animate stay";
        Engine::Destroy(m_object);
        Frames(1);
    }
}

TEST_F(UIAnimatorTest, SwitchedOffAndOnItContinuesFromTheLastClipTime) {
    UIAnimator* ui = MakeAnimated({{State("Slide"), SlideClip("Slide", 1.f)}});
    int calls = 0;
    ui->PlayAnimation("Slide", [&] { ++calls; });
    Frames(30);
    const float x = m_object->transform().localPosition().x;
    ASSERT_NEAR(x, 50.f, 2.f);
    m_object->SetActive(false);
    // If clip time ran on while off, these 20 frames would add about 33 units, well outside the
    // tolerance of 2.
    Frames(20);
    m_object->SetActive(true);
    EXPECT_TRUE(m_animator->enabled());
    Frames(1);
    EXPECT_NEAR(m_object->transform().localPosition().x, x, 2.f) << "neither restarted nor advanced while off";
    EXPECT_EQ(calls, 0);
    // Half of the one-second clip is left, about 30 frames; a restart would need about 60.
    const int after = FramesUntil([&] { return calls > 0; });
    EXPECT_GE(after, 27);
    EXPECT_LE(after, 33);
}

TEST_F(UIAnimatorTest, TheFirstFrameStepShowsTheAnimatedPoseEarly) {
    float withHack = 0.f, without = 0.f;
    // Both runs are alike except for the flag, so subtracting the two positions leaves only the
    // extra step.
    for (bool hack : {true, false}) {
        Engine::GameObject* o = Engine::GameObject::Create(hack ? "Hack" : "Plain");
        m_app->world().BeginBuild();  // a template's tree: Start runs in the next frame
        auto* animator = o->AddComponent<Engine::Animator>();
        animator->AddState("Idle", SlideClip("Idle", 1.f));
        // The default state plays without a PlayAnimation call, so no callback or position flag
        // takes part.
        animator->SetDefaultState("Idle");
        o->AddComponent<UIAnimator>(std::vector<std::string>{"Idle"})->SetUseFirstFrameHack(hack);
        m_app->world().EndBuild();
        Frames(1);
        (hack ? withHack : without) = o->transform().localPosition().x;
    }
    // The clip moves 100 units a second, so a step of that many seconds shifts x by 100 times its
    // length.
    EXPECT_NEAR(withHack - without, UIAnimator::FIRST_FRAME_STEP * 100.f, 0.05f);
}

}  // namespace
