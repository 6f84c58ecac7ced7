/*
 * Tests of the Animator, which plays clips by state name, writes their curve values onto objects
 * and fires their events. Most tests build an object through MakeAnimator, add states, call Play
 * and then step time by hand with Advance, which gives exact control over where each step lands.
 * The others run whole frames with Frame, where the place of the animation step in the frame and
 * the time scale matter. Play only queues a state, so a test has to take a step before it can look
 * at the new state, its pose or its events.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/UIFixture.h"

using Engine::AnimatedProperty;
using Engine::AnimationClip;
using Engine::AnimationCurve;
using Engine::Animator;

namespace BonkTest {
namespace {

/// Receives the clips' events and records them by name.
class EventLogger : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    // A clip's event finds its handler by the name given here. The handler for "Note" also takes
    // the event itself and logs its string parameter, so an event carrying "release" is recorded
    // as "Note:release".
    EventLogger() {
        ExposeAnimationEvent("Hit", [this] { calls.push_back("Hit"); });
        ExposeAnimationEvent("Note", [this](const Engine::AnimationEvent& e) { calls.push_back("Note:" + e.stringParameter); });
    }
    // Compares whole entries, so asking for "Note" would not count "Note:release".
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
};

// The length is set outright and does not come from curves or events, so a clip without either
// still takes time to play. The pointer is shared because tests go on adding events and curves to
// the clip before they hand it to an animator.
std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->SetLength(length);
    clip->SetLoop(loop);
    return clip;
}

class AnimatorTest : public UITest {
protected:
    /// An animated object (with an event logger) holding `states`.
    Animator* MakeAnimator(const std::string& name = "Animated") {
        // Each call points logger at the newest object's component. A test that makes several
        // animators can therefore read only the last one's events.
        Engine::GameObject* o = Engine::GameObject::Create(name);
        logger = o->AddComponent<EventLogger>();
        return o->AddComponent<Animator>();
    }
    // Not owned: the component belongs to its object and goes away with it.
    EventLogger* logger = nullptr;
};

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeWhateverTheSteps) {
    // Every sequence runs past the clip's end at 1 s: the sums are 1.2, 5, 1.5 and 4.3 s. They
    // differ only in how many events fall into one step and whether a step ends exactly on an
    // event.
    const std::vector<std::vector<float>> stepSequences = {
        {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
        {5.f},
        {0.5f, 0.5f, 0.5f},  // lands exactly on the event times
        {0.3f, 2.f, 2.f},
    };
    // A new animator and logger for each round, so that the counts start from zero.
    for (const auto& steps : stepSequences) {
        Animator* animator = MakeAnimator();
        auto clip = Clip("Drop", 1.f, false);
        clip->AddEvent(0.f, "Hit");
        Engine::AnimationEvent release;
        release.time = 0.5f;
        release.functionName = "Note";
        release.stringParameter = "release";
        clip->AddEvent(release);
        clip->AddEvent(1.f, "Hit");
        animator->AddState("Drop", clip);
        animator->Play("Drop");
        for (float dt : steps) animator->Advance(dt);
        // The two hits are the events at 0 and at 1 s. The first shows that an event at the very
        // start fires although no time lies before it, the second that the clip's end is included.
        EXPECT_EQ(logger->Count("Hit"), 2) << steps.size() << " steps";
        EXPECT_EQ(logger->Count("Note:release"), 1) << steps.size() << " steps";
        Engine::Destroy(&animator->gameObject());
    }
}

TEST_F(AnimatorTest, EventFiresInTheStepThatPassesItsTime) {
    Animator* animator = MakeAnimator();
    auto clip = Clip("Drop", 1.f, false);
    clip->AddEvent(0.5f, "Hit");
    animator->AddState("Drop", clip);
    animator->Play("Drop");
    animator->Advance(0.25f);
    EXPECT_EQ(logger->Count("Hit"), 0);
    // 0.25 + 0.2 = 0.45 s, still short of the event at 0.5; the next step reaches 0.55 and passes
    // it.
    animator->Advance(0.2f);
    EXPECT_EQ(logger->Count("Hit"), 0);
    animator->Advance(0.1f);
    EXPECT_EQ(logger->Count("Hit"), 1);
    // Replaying the state from a later point does not fire what lies before it.
    animator->Play("Drop", 0, 0.6f);
    // The clip is 1 s long, so the start at 0.6 means 0.6 s. This step runs from there to the end
    // without meeting the event at 0.5.
    animator->Advance(1.f);
    EXPECT_EQ(logger->Count("Hit"), 1);
}

TEST_F(AnimatorTest, LoopingClipFiresOncePerLoopPassedUpToTheCap) {
    Animator* animator = MakeAnimator();
    auto clip = Clip("Spin", 1.f, true);
    clip->AddEvent(0.5f, "Hit");
    animator->AddState("Spin", clip);
    animator->Play("Spin");
    animator->Advance(0.75f);
    EXPECT_EQ(logger->Count("Hit"), 1);
    animator->Advance(1.f);  // 1.75: passes 1.5
    EXPECT_EQ(logger->Count("Hit"), 2);
    animator->Advance(3.f);  // 4.75: passes 2.5, 3.5, 4.5
    EXPECT_EQ(logger->Count("Hit"), 5);
    // From 4.75 to 104.75 s the clip passes its event 100 times, at 5.5 up to 104.5. The cap keeps
    // one huge step from firing them all.
    animator->Advance(100.f);
    EXPECT_EQ(logger->Count("Hit"), 5 + Animator::MAX_LOOPS_PER_STEP);
}

TEST_F(AnimatorTest, NormalizedTimeGrowsForBothButOnlyLoopingClipsWrapThePose) {
    // Both kinds of clip go through the same steps; only the pose past the end may differ.
    for (bool loop : {false, true}) {
        Animator* animator = MakeAnimator();
        auto clip = Clip("Slide", 2.f, loop);
        // The empty path stands for the animator's own object. The curve climbs 5 units a second,
        // from 0 to 10 in 2 s.
        clip->AddCurve("", AnimatedProperty::LocalPositionX, AnimationCurve::Linear(0.f, 0.f, 2.f, 10.f));
        animator->AddState("Slide", clip);
        animator->Play("Slide");
        animator->Advance(1.f);
        EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
        EXPECT_FLOAT_EQ(animator->transform().localPosition().x, 5.f);
        // Now 3 s into a 2 s clip, which gives 3 / 2 = 1.5. The looping clip shows the pose at 1
        // s, x = 5, while the other holds its last pose, x = 10.
        animator->Advance(2.f);
        const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo();
        EXPECT_FLOAT_EQ(info.normalizedTime, 1.5f) << "loop " << loop;
        EXPECT_FLOAT_EQ(info.length, 2.f);
        EXPECT_EQ(info.loop, loop);
        EXPECT_TRUE(info.IsName("Slide"));
        EXPECT_FLOAT_EQ(animator->transform().localPosition().x, loop ? 5.f : 10.f) << "loop " << loop;
        Engine::Destroy(&animator->gameObject());
    }
}

/// Plays a state from its Update in a chosen frame and records what the animator reports in LateUpdate.
class PlayFromUpdate : public Engine::Component {
public:
    // The Play made here waits for the animation step of the same frame, which comes after
    // LateUpdate.
    void Update() override {
        if (Engine::Time::frameCount() == playFrame) animator->Play(state);
    }
    // The hash is 0 as long as no state has begun.
    void LateUpdate() override { lateHashes.push_back(animator->GetCurrentAnimatorStateInfo().shortNameHash); }
    Animator* animator = nullptr;
    std::string state;
    int playFrame = 0;
    std::vector<int> lateHashes;
};

// Without a length, time divided by length has no meaning, yet code that waits for a normalized
// time of 1 must still see the clip end.
TEST_F(AnimatorTest, ZeroLengthClipFinishesOnTheNextFrame) {
    Animator* animator = MakeAnimator();
    animator->AddState("Idle", Clip("Idle", 1.f, true));
    auto flash = Clip("Flash", 0.f, false);
    // Start and end of this clip are the same moment; the event there must fire, and only once.
    flash->AddEvent(0.f, "Hit");
    animator->AddState("Flash", flash);
    animator->SetDefaultState("Idle");
    auto* player = Engine::GameObject::Create("Player")->AddComponent<PlayFromUpdate>();
    player->animator = animator;
    player->state = "Flash";
    player->playFrame = 2;

    Frame(2);  // frame 1: player starts; frame 2: Play in Update
    const int idle = Animator::StringToHash("Idle");
    // The default state begins at frame 1's animation step; in frame 2's LateUpdate the Play has not
    // been applied yet, because the animation step comes after LateUpdate.
    EXPECT_EQ(player->lateHashes, (std::vector<int>{0, idle}));
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.IsName("Flash"));
    EXPECT_FLOAT_EQ(info.length, 0.f);
    EXPECT_GE(info.normalizedTime, 1.f);  // what "finished" means to the UI animator, one frame after Play
    // More frames in the finished state must not fire the event again.
    Frame(3);
    EXPECT_EQ(logger->Count("Hit"), 1);
}

TEST_F(AnimatorTest, TracksInterpolateTheirChannelsOnTargetsFoundByPath) {
    Engine::Canvas* canvas = MakeCanvas("Canvas");
    Animator* animator = canvas->gameObject().AddComponent<Animator>();
    Engine::RectTransform* panel = MakeRect("Panel", canvas->transform(), Centered({100, 100}, {0, 7}));
    panel->gameObject().AddComponent<Engine::CanvasGroup>();
    Engine::RectTransform* bar = MakeRect("Bar", *panel, Stretch());
    auto* fill = bar->gameObject().AddComponent<Engine::Image>();
    // Red, green and blue are set apart from each other so that the alpha track can be seen to
    // leave them alone.
    fill->SetColor({1.f, 0.5f, 0.f, 1.f});

    auto clip = Clip("Show", 1.f, false);
    // At 0.25 s this gives -100 + 0.25 * 200 = -50.
    clip->AddCurve("Panel", AnimatedProperty::LocalPositionX, AnimationCurve::Linear(0.f, -100.f, 1.f, 100.f));
    clip->AddCurve("Panel", AnimatedProperty::Alpha, AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f));
    // Ease in and out follows 3s^2 - 2s^3: at s = 0.25 that is 0.1875 - 0.03125 = 0.15625, below
    // the 0.25 of a straight line.
    clip->AddCurve("Panel/Bar", AnimatedProperty::FillAmount, AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f));
    clip->AddCurve("Panel/Bar", AnimatedProperty::ColorA, AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f));
    clip->AddCurve("Panel", AnimatedProperty::LocalRotationZ, AnimationCurve::Linear(0.f, 0.f, 1.f, 90.f));
    clip->AddCurve("Panel", AnimatedProperty::LocalScaleY, AnimationCurve::Linear(0.f, 1.f, 1.f, 2.f));
    // No object lies at this path. The track must be passed over without disturbing the ones that
    // do find their target.
    clip->AddCurve("Panel/Missing", AnimatedProperty::LocalScaleX, AnimationCurve::Constant(0.f, 1.f, 3.f));
    animator->AddState("Show", clip);
    animator->Play("Show");
    animator->Advance(0.25f);

    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, -50.f);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 7.f);  // not animated: kept
    EXPECT_NEAR(panel->localEulerAngles().z, 22.5f, 1e-3f);
    EXPECT_NEAR(panel->localEulerAngles().x, 0.f, 1e-3f);
    EXPECT_EQ(panel->localScale(), (Engine::Vector3{1.f, 1.25f, 1.f}));
    EXPECT_FLOAT_EQ(panel->gameObject().GetComponent<Engine::CanvasGroup>()->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.15625f);
    EXPECT_EQ(fill->color(), (Engine::Color{1.f, 0.5f, 0.f, 0.75f}));
    Engine::Rect r;
    ASSERT_TRUE(panel->GetScreenRect(r));
    EXPECT_FLOAT_EQ(r.center().x, 310.f);  // the animated position moves the laid-out rect

    // Lands exactly on the clip's end, 0.25 + 0.75 = 1, where the last keys' values apply in full.
    animator->Advance(0.75f);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 100.f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
}

TEST_F(AnimatorTest, PlayTakesEffectAtTheNextStepAndUnknownStatesAreIgnored) {
    Animator* animator = MakeAnimator();
    animator->AddState("A", Clip("A", 1.f, false));
    animator->AddState("B", Clip("B", 2.f, false));
    EXPECT_TRUE(animator->HasState("B"));
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("A")));
    EXPECT_FALSE(animator->HasState("C"));

    animator->Play("A");
    // No step has been taken since Play, so there is no current state and the hash is still 0.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().shortNameHash, 0);
    animator->Advance(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "A");
    animator->Play("B", 0, 0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "A");
    animator->Play("C");  // unknown: the pending B stays
    // A step of no length is enough to apply the queued Play, and it leaves B at exactly the
    // requested 0.5.
    animator->Advance(0.f);
    EXPECT_EQ(animator->GetCurrentStateName(), "B");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndExitTime) {
    Animator* animator = MakeAnimator("Fan");
    // Reaction is the one state that does not loop: it plays once and leaves through its exit
    // time.
    for (const char* s : {"Idle", "Celebrate", "Reaction"}) animator->AddState(s, Clip(s, 1.f, std::string(s) != "Reaction"));
    animator->SetDefaultState("Idle");
    using Mode = Engine::AnimatorConditionMode;
    // An empty source name makes this a transition from any state.
    animator->AddTransition({"", "Celebrate", {{Mode::If, "celebrate"}}});
    animator->AddTransition({"Celebrate", "Idle", {{Mode::IfNot, "celebrate"}}});
    // Both conditions must hold in the same step: the trigger set and the index equal to 2.
    animator->AddTransition({"Idle", "Reaction", {{Mode::If, "reaction"}, {Mode::Equals, "reactionIndex", 2.f}}});
    // No conditions: the state is left once its normalized time reaches 1, which is one full play.
    animator->AddTransition({"Reaction", "Idle", {}, true, 1.f});

    animator->Advance(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    animator->SetInteger("reactionIndex", 1);
    animator->SetTrigger("reaction");
    animator->Advance(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");  // index does not match: trigger waits
    animator->SetInteger("reactionIndex", 2);
    animator->Advance(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Reaction");
    EXPECT_FALSE(animator->GetBool("reaction"));  // consumed
    animator->Advance(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Reaction");
    // Reaction stayed put after 0.5 s; another 0.6 s takes it past 1.
    animator->Advance(0.6f);  // reaches its exit time
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    // The new state begins at exactly 0: time left over from the step that ended the old one is
    // not carried across.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.f);

    animator->SetBool("celebrate", true);
    // The first step enters Celebrate. The second finds the any-state condition still true, and a
    // restart would put the time back to 0 instead of letting it grow beyond 0.05.
    animator->Advance(0.1f);
    animator->Advance(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Celebrate");  // stays: any-state does not restart itself
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.05f);
    EXPECT_TRUE(animator->GetBool("celebrate"));                // a bool is not consumed
    animator->SetBool("celebrate", false);
    animator->Advance(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, FrameStepUsesScaledOrUnscaledTimeAndSkipsDisabledAnimators) {
    Animator* scaled = MakeAnimator("Scaled");
    Animator* unscaled = MakeAnimator("Unscaled");
    Animator* off = MakeAnimator("Off");
    Animator* fast = MakeAnimator("Fast");
    // All four share one 60 s cycle, so their progress can be compared directly in seconds.
    for (Animator* a : {scaled, unscaled, off, fast}) {
        a->AddState("Cycle", Clip("Cycle", 60.f, true));
        a->Play("Cycle");
    }
    unscaled->SetUpdateMode(Engine::AnimatorUpdateMode::UnscaledTime);
    fast->SetSpeed(60.f / 30.f);  // a 60 s cycle that should last 30 s
    // One frame at normal speed with all four on, so that the animator switched off next has a
    // place to be kept at.
    Frame();
    off->SetEnabled(false);
    Engine::Time::SetTimeScale(0.25f);
    Frame(60);  // one real second at a quarter speed
    auto seconds = [](Animator* a) { return a->GetCurrentAnimatorStateInfo().normalizedTime * 60.f; };
    // One frame at full speed and 60 at a quarter make 1 + 15 = 16 frames' worth, 16/60 s.
    // Unscaled time counts all 61 frames, and the double speed gives 2 * 16/60 s.
    EXPECT_NEAR(seconds(scaled), (1.f + 15.f) / 60.f, 1e-4f);
    EXPECT_NEAR(seconds(unscaled), 61.f / 60.f, 1e-4f);
    EXPECT_NEAR(seconds(fast), 2.f * 16.f / 60.f, 1e-4f);
    EXPECT_NEAR(seconds(off), 1.f / 60.f, 1e-6f);  // kept where it was
}

/// Switches its animator off from an animation event.
class StopOnEvent : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    StopOnEvent() {
        // The animator is looked up when the event fires, so it does not matter which component
        // was added first.
        ExposeAnimationEvent("Stop", [this] { GetComponent<Animator>()->SetEnabled(false); });
    }
};

TEST_F(AnimatorTest, EventThatSwitchesTheAnimatorOffEndsTheStep) {
    Animator* animator = MakeAnimator();
    // The object now has two receivers: "Hit" goes to the logger and "Stop" to this one.
    animator->gameObject().AddComponent<StopOnEvent>();
    auto clip = Clip("Drop", 1.f, false);
    clip->AddEvent(0.2f, "Hit");
    clip->AddEvent(0.4f, "Stop");
    clip->AddEvent(0.6f, "Hit");
    animator->AddState("Drop", clip);
    animator->Play("Drop");
    // 60 frames make about 1 s, well past the event at 0.6. That it never fires is therefore due
    // to the switch-off at 0.4 and not to a lack of time.
    Frame(60);
    EXPECT_EQ(logger->Count("Hit"), 1);
    EXPECT_FALSE(animator->enabled());
}

TEST_F(AnimatorTest, AfterAnimateCallbackSeesThePoseOfTheStep) {
    Animator* animator = MakeAnimator();
    auto clip = Clip("Bob", 1.f, false);
    clip->AddCurve("", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0.f, 0.f, 1.f, 2.f));
    animator->AddState("Bob", clip);
    animator->Play("Bob");
    // A relative-position animation: the animated value becomes an offset from a recorded start.
    const Engine::Vector3 start{0.f, 100.f, 0.f};
    // Adding the start to the current position works only because each step writes a fresh
    // animated value first; otherwise the offset would pile up. At 0.5 s the curve gives 1, so y
    // becomes 100 + 1 = 101.
    animator->SetAfterAnimateCallback([animator, start] {
        animator->transform().SetLocalPosition(start + animator->transform().localPosition());
    });
    animator->Advance(0.5f);
    EXPECT_FLOAT_EQ(animator->transform().localPosition().y, 101.f);
}

}  // namespace
}  // namespace BonkTest
