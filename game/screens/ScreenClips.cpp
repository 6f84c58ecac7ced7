/*
 * Builds the keyframe clips that give buttons, stars, switches and hints their looks and
 * movements. A clip starts as an empty, named length from Hold, and curves are then added for the
 * object itself (empty path) or for a child found by name. Apart from UpgradeLook, the public
 * functions keep their clips in static locals, built on first use and handed to every later
 * caller. Resting looks write the full set of values they depend on, so they also undo what an
 * interrupted clip left behind.
 */
#include "game/screens/ScreenClips.h"

#include <memory>
#include <string>

#include "engine/animation/AnimationCurve.h"
#include "engine/ui/Color.h"
#include "game/screens/ScreenWidgets.h"

namespace GameScreens::Clips {

namespace {

using Engine::AnimatedProperty;
using Engine::AnimationCurve;

/// A clip that holds `values` on its own object for `seconds`.
std::shared_ptr<Engine::AnimationClip> Hold(const char* name, float seconds) {
    // Sets just the name and length; the values come from the curves that callers add. Without a
    // SetLoop call the clip is left at the engine's default.
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    clip->SetLength(seconds);
    return clip;
}

// Alpha is left out on purpose of scope: a colour look does not disturb transparency that
// something else controls, such as Blink.
void HoldColor(Engine::AnimationClip& clip, Engine::Color color, float seconds) {
    clip.AddCurve("", AnimatedProperty::ColorR, AnimationCurve::Constant(0.f, seconds, color.r));
    clip.AddCurve("", AnimatedProperty::ColorG, AnimationCurve::Constant(0.f, seconds, color.g));
    clip.AddCurve("", AnimatedProperty::ColorB, AnimationCurve::Constant(0.f, seconds, color.b));
}

void HoldScale(Engine::AnimationClip& clip, const std::string& path, float scale, float seconds) {
    clip.AddCurve(path, AnimatedProperty::LocalScaleX, AnimationCurve::Constant(0.f, seconds, scale));
    clip.AddCurve(path, AnimatedProperty::LocalScaleY, AnimationCurve::Constant(0.f, seconds, scale));
}

// The curve is taken by value because two properties need it: X gets a copy, then Y takes the
// original. The move has to stay second, or X would receive an emptied curve.
void Scale(Engine::AnimationClip& clip, const std::string& path, AnimationCurve curve) {
    clip.AddCurve(path, AnimatedProperty::LocalScaleX, curve);
    clip.AddCurve(path, AnimatedProperty::LocalScaleY, std::move(curve));
}

}  // namespace

Engine::ClipRef ButtonOn() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("Button-On", 0.2f);
        // The face is switched on from time 0, so it is already visible while the scale grows from
        // 0 to 1.
        c->AddCurve(BUTTON_FACE, AnimatedProperty::Active, AnimationCurve::Constant(0.f, 0.2f, 1.f));
        Scale(*c, "", AnimationCurve::EaseInOut(0.f, 0.f, 0.2f, 1.f));
        return c;
    }();
    return clip;
}

Engine::ClipRef ButtonOff() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("Button-Off", 0.05f);
        // The face goes, not just its size: a hidden button must not take taps.
        c->AddCurve(BUTTON_FACE, AnimatedProperty::Active, AnimationCurve::Constant(0.f, 0.05f, 0.f));
        // The zero scale is also where ButtonOn starts, so the next appearance grows without a
        // jump.
        HoldScale(*c, "", 0.f, 0.05f);
        return c;
    }();
    return clip;
}

// Makes a new clip on each call, since the result depends on `look`, which must not be null. A
// name other than "Normal" or "RewardVideo" falls through to grey, which is how "GreyedOut" gets
// its colour.
Engine::ClipRef UpgradeLook(const char* look) {
    const std::string name(look);
    const Engine::Color color = name == "Normal" ? Palette::Green : name == "RewardVideo" ? Palette::Purple : Palette::Grey;
    auto c = Hold(look, 0.05f);
    HoldColor(*c, color, 0.05f);
    // Restores full size in case a press was cut short, for instance at its 0.9 low point.
    HoldScale(*c, "", 1.f, 0.05f);
    // Written for the other looks too, as 0, so that leaving "RewardVideo" switches the icon off
    // again.
    c->AddCurve("VideoIcon", AnimatedProperty::Active, AnimationCurve::Constant(0.f, 0.05f, name == "RewardVideo" ? 1.f : 0.f));
    return c;
}

Engine::ClipRef UpgradePress() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("Upgrade-ButtonPress", 0.15f);
        // Dips to 0.9 at 0.07 s and returns to 1 at 0.15 s. It has no colour curve, so it carries
        // no look of its own.
        Scale(*c, "", AnimationCurve({{0.f, 1.f, 0.f, 0.f}, {0.07f, 0.9f, 0.f, 0.f}, {0.15f, 1.f, 0.f, 0.f}}));
        return c;
    }();
    return clip;
}

Engine::ClipRef ClapperIntro() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("ClapperBoard-Intro", CLAPPER_SECONDS);
        // With a length of 2 s the keys fall at 0, 0.3, 0.45, 1.7 and 2 s: overshoot to 1.1,
        // settle at 1, hold for 1.25 s, shrink to nothing. The keys stay in time order only while
        // CLAPPER_SECONDS is above 0.75.
        Scale(*c, "", AnimationCurve({{0.f, 0.f, 0.f, 0.f},
                                      {0.3f, 1.1f, 0.f, 0.f},
                                      {0.45f, 1.f, 0.f, 0.f},
                                      {CLAPPER_SECONDS - 0.3f, 1.f, 0.f, 0.f},
                                      {CLAPPER_SECONDS, 0.f, 0.f, 0.f}}));
        c->AddEvent(0.3f, "AnimEventPlayClapper");  // the board claps as it lands
        return c;
    }();
    return clip;
}

Engine::ClipRef FinisherAvailable() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("ElboDropButton", 1.f);
        c->SetLoop(true);
        HoldColor(*c, Palette::Orange, 1.f);
        // Pulses up to 1.08 and ends on its starting size, so the loop has no step.
        Scale(*c, "", AnimationCurve({{0.f, 1.f, 0.f, 0.f}, {0.5f, 1.08f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}}));
        return c;
    }();
    return clip;
}

Engine::ClipRef FinisherUnavailable() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("ElbowDrop-Unavaialbe", 0.05f);
        HoldColor(*c, Palette::Grey, 0.05f);
        // Brings the button back to full size if the available look was left in mid-pulse, say at
        // 1.05.
        HoldScale(*c, "", 1.f, 0.05f);
        return c;
    }();
    return clip;
}

Engine::ClipRef Blink() {
    static const Engine::ClipRef clip = [] {
        auto c = Hold("Blink", 1.f);
        c->SetLoop(true);
        // Fades to 0.4 and back, so the hint dims but does not vanish.
        c->AddCurve("", AnimatedProperty::Alpha, AnimationCurve({{0.f, 1.f, 0.f, 0.f}, {0.5f, 0.4f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}}));
        return c;
    }();
    return clip;
}

namespace {
// Distance of the knob from the centre on either side, so a full slide covers 68 units, from -34
// to 34.
constexpr float KNOB_TRAVEL = 34.f;
constexpr float SLIDE_SECONDS = 0.15f;
}  // namespace

Engine::ClipRef StarLook(bool filled) {
    // Both clips are built on the first call, whichever is asked for. The order matters: index 0
    // is empty, index 1 is filled.
    static const Engine::ClipRef looks[2] = {
        [] {
            auto c = Hold("Empty", 0.05f);
            HoldColor(*c, Palette::Grey, 0.05f);
            HoldScale(*c, "", 1.f, 0.05f);
            return c;
        }(),
        [] {
            auto c = Hold("FilledIn", 0.25f);
            HoldColor(*c, Palette::Gold, 0.25f);
            // Starts at 0.6, overshoots to 1.2 at 0.15 s and settles at 1, the same size the empty
            // star holds.
            Scale(*c, "", AnimationCurve({{0.f, 0.6f, 0.f, 0.f}, {0.15f, 1.2f, 0.f, 0.f}, {0.25f, 1.f, 0.f, 0.f}}));
            return c;
        }()};
    return looks[filled ? 1 : 0];
}

// The resting position without movement, suited to showing a setting as it stands; SwitchSlide
// covers the change between the two.
Engine::ClipRef SwitchLook(bool on) {
    static const Engine::ClipRef looks[2] = {
        [] {
            auto c = Hold("Off", 0.05f);
            HoldColor(*c, Palette::Grey, 0.05f);
            c->AddCurve(SWITCH_KNOB, AnimatedProperty::LocalPositionX, AnimationCurve::Constant(0.f, 0.05f, -KNOB_TRAVEL));
            return c;
        }(),
        [] {
            auto c = Hold("On", 0.05f);
            HoldColor(*c, Palette::Green, 0.05f);
            c->AddCurve(SWITCH_KNOB, AnimatedProperty::LocalPositionX, AnimationCurve::Constant(0.f, 0.05f, KNOB_TRAVEL));
            return c;
        }()};
    return looks[on ? 1 : 0];
}

// Each slide starts at the opposite resting place and ends exactly where SwitchLook holds the
// knob: "SlideOn" runs from -34 to 34 and "On" holds 34, so going from one to the other causes no
// jump. The colour does not blend; it takes the target state's value from the first moment.
Engine::ClipRef SwitchSlide(bool on) {
    static const Engine::ClipRef slides[2] = {
        [] {
            auto c = Hold("SlideOff", SLIDE_SECONDS);
            HoldColor(*c, Palette::Grey, SLIDE_SECONDS);
            c->AddCurve(SWITCH_KNOB, AnimatedProperty::LocalPositionX,
                        AnimationCurve::EaseInOut(0.f, KNOB_TRAVEL, SLIDE_SECONDS, -KNOB_TRAVEL));
            return c;
        }(),
        [] {
            auto c = Hold("SlideOn", SLIDE_SECONDS);
            HoldColor(*c, Palette::Green, SLIDE_SECONDS);
            c->AddCurve(SWITCH_KNOB, AnimatedProperty::LocalPositionX,
                        AnimationCurve::EaseInOut(0.f, -KNOB_TRAVEL, SLIDE_SECONDS, KNOB_TRAVEL));
            return c;
        }()};
    return slides[on ? 1 : 0];
}

}  // namespace GameScreens::Clips
