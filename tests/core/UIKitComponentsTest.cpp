// The root canvas's safe-area fit and background, the automatic button sound's choice of presses, and
// the names under which the animation-event components answer clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/AnimAudio.h"
#include "core/ui/AnimHaptics.h"
#include "core/ui/AudioAutoButton.h"
#include "core/ui/EventPropagator.h"
#include "core/ui/UIAnimator.h"
#include "core/ui/ZandorCanvas.h"
#include "engine/animation/Animator.h"
#include "tests/core/UIKitFixture.h"

namespace {

using BonkTest::UIKitFixture;
using ZDCore::ZandorCanvas;

// Checks small UI components one at a time, on objects that each test builds for itself. The
// canvas tests configure a ZandorCanvas on the root, run a frame so that it applies its settings,
// and then read the result from the content rectangle or the background object. Screen size and
// safe area are global, so the safe-area test resets them after each case. The sound test asks the
// deciding function directly, without a press. The last test first checks which event names are
// answered, then plays a clip that fires three of them.
class UIKitComponentsTest : public UIKitFixture {};

TEST_F(UIKitComponentsTest, TheRootCanvasKeepsContentInsideTheSafeArea) {
    struct Case {
        const char* name;
        int width, height;
        Engine::Rect safe;  // pixels
        bool top, bottom;
        Engine::Rect content;  // expected screen rect of the content canvas, pixels
    };
    // Rectangles are measured from the bottom left. On the 1280-pixel screen the safe area starts
    // at 60 and is 1120 high, leaving 1280 - 60 - 1120 = 100 at the top. Using the top only gives
    // a height of 1280 - 100 = 1180, the bottom only 1280 - 60 = 1220. The 1440 by 2560 case
    // doubles all values, to show that pixels are converted to canvas units.
    for (const Case& c : {
             Case{"both edges", 720, 1280, {0.f, 60.f, 720.f, 1120.f}, true, true, {0.f, 60.f, 720.f, 1120.f}},
             Case{"top only", 720, 1280, {0.f, 60.f, 720.f, 1120.f}, true, false, {0.f, 0.f, 720.f, 1180.f}},
             Case{"bottom only", 720, 1280, {0.f, 60.f, 720.f, 1120.f}, false, true, {0.f, 60.f, 720.f, 1220.f}},
             Case{"scaled canvas", 1440, 2560, {0.f, 120.f, 1440.f, 2240.f}, true, true, {0.f, 120.f, 1440.f, 2240.f}},
             Case{"no notch", 720, 1280, {0.f, 0.f, 720.f, 1280.f}, true, true, {0.f, 0.f, 720.f, 1280.f}},
         }) {
        SCOPED_TRACE(c.name);
        Engine::ScreenInfo::SetSize(c.width, c.height);
        Engine::ScreenInfo::SetSafeArea(c.safe);
        Engine::Canvas* root = MakeRootCanvas();
        // Starts as a small centred rectangle that matches none of the expected ones, so a pass
        // proves that the component resized it.
        Engine::RectTransform* content =
            MakeRect("SafeArea", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {10.f, 10.f});
        auto* contentCanvas = content->gameObject().AddComponent<Engine::Canvas>();
        auto* fit = root->gameObject().AddComponent<ZandorCanvas>();
        fit->SetCanvas(contentCanvas);
        fit->SetUseTopSafeArea(c.top);
        fit->SetUseBottomSafeArea(c.bottom);
        Frames(1);
        Engine::Rect onScreen;
        // The rectangle is read only if the call succeeded; otherwise the comparison would use an
        // unfilled value.
        ASSERT_TRUE(content->GetScreenRect(onScreen));
        EXPECT_EQ(onScreen, c.content) << onScreen.x << "," << onScreen.y << " " << onScreen.width << "x"
                                       << onScreen.height;
        Engine::Destroy(&root->gameObject());
        Frames(1);
        Engine::ScreenInfo::Reset();
    }
}

TEST_F(UIKitComponentsTest, TheBackgroundShowsTheSpriteOrIsHidden) {
    for (const std::string sprite : {"bg_sky", ""}) {
        SCOPED_TRACE("sprite '" + sprite + "'");
        Engine::Canvas* root = MakeRootCanvas();
        auto* background = MakeRect("Background", root->transform(), {0.f, 0.f}, {1.f, 1.f}, {})
                               ->gameObject()
                               .AddComponent<Engine::Image>();
        auto* fit = root->gameObject().AddComponent<ZandorCanvas>();
        fit->SetBackgroundImage(background);
        fit->SetBackgroundSprite(sprite);
        Frames(1);
        // With an empty name the whole object is switched off, so no image without a sprite is
        // drawn.
        EXPECT_EQ(background->gameObject().activeSelf(), !sprite.empty());
        if (!sprite.empty()) {
            EXPECT_EQ(background->sprite(), sprite);
        }
        Engine::Destroy(&root->gameObject());
        Frames(1);
    }
}

TEST_F(UIKitComponentsTest, OnlyPressesOnUntaggedSelectablesAskForTheAutomaticSound) {
    Engine::Canvas* root = MakeRootCanvas();
    // Every object gets an Image, so the cases differ only in the button and the tag. A null tag
    // leaves the object's tag untouched.
    auto make = [&](const char* name, bool button, const char* tag) {
        Engine::GameObject& o =
            MakeRect(name, root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {50.f, 50.f})->gameObject();
        o.AddComponent<Engine::Image>();
        if (button) o.AddComponent<Engine::Button>();
        if (tag) o.SetTag(tag);
        return &o;
    };
    struct Case {
        const char* name;
        Engine::GameObject* object;
        bool sounds;
    };
    // The last two objects are both buttons and differ in their tag, which must therefore be what
    // silences the second. The null case stands for a press with nothing selected and must give
    // false.
    for (const Case& c :
         {Case{"nothing selected", nullptr, false}, Case{"plain image", make("Image", false, nullptr), false},
          Case{"button", make("Button", true, nullptr), true},
          Case{"tagged button", make("Quiet", true, ZDCore::AudioAutoButton::DONT_TRIGGER_AUTO_SOUND_TAG), false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZDCore::AudioAutoButton::SelectionWantsSound(c.object), c.sounds);
    }
}

TEST_F(UIKitComponentsTest, AnimationEventComponentsAnswerTheirClipEvents) {
    Engine::GameObject* o = Engine::GameObject::Create("Animated");
    auto* animator = o->AddComponent<Engine::Animator>();
    auto* propagator = o->AddComponent<ZDCore::EventPropagator>();
    auto* audio = o->AddComponent<ZDCore::AnimAudio>();
    auto* haptics = o->AddComponent<ZDCore::AnimHaptics>();
    auto* ui = o->AddComponent<ZDCore::UIAnimator>();
    // Clips name their handlers as text, so renaming one would still compile and only this check
    // would notice.
    EXPECT_TRUE(audio->ExposesAnimationEvent("AnimEventPlayClapper"));
    for (const char* name : {"AnimEventHapticsLight", "AnimEventHapticsMedium", "AnimEventHapticsHeavy"})
        EXPECT_TRUE(haptics->ExposesAnimationEvent(name)) << name;
    EXPECT_TRUE(ui->ExposesAnimationEvent("AnimationFinished"));

    int propagated = 0;
    propagator->Event().AddListener([&] { ++propagated; });
    auto clip = std::make_shared<Engine::AnimationClip>("Cheer");
    // The events lie at about frames 6, 12 and 18 of a 30-frame clip.
    clip->AddEvent(0.1f, "PropagateEvent")
        .AddEvent(0.2f, "AnimEventHapticsHeavy")
        .AddEvent(0.3f, "AnimEventPlayClapper");
    clip->SetLength(0.5f);
    animator->AddState("Cheer", clip);
    // Played on the Animator itself, so the events reach the components without the UIAnimator
    // starting anything.
    animator->Play("Cheer");
    // Forty frames run past the clip's end, so an event that fired again there would raise the
    // count above 1.
    Frames(40);
    EXPECT_EQ(propagated, 1);  // haptics and sound reach absent services: nothing happens, nothing breaks
}

}  // namespace
