/*
 * Checks the curves that animation clips are made of, in two parts: what Evaluate returns for a
 * time, and how AddKey keeps the keys in order. Expected values are worked out by hand from the
 * Hermite formula, and the table also covers times outside the keys and curves with one key or
 * none.
 */
#include "engine/animation/AnimationCurve.h"

#include <gtest/gtest.h>

using Engine::AnimationCurve;
using Engine::Keyframe;

namespace {

// The name is printed on failure, since all cases share one assertion.
struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};

TEST(AnimationCurveTest, EvaluatesAgainstHandComputedValues) {
    // Hermite with s = (t - t0) / dt: h00 = 2s^3-3s^2+1, h10 = s^3-2s^2+s, h01 = -2s^3+3s^2, h11 = s^3-s^2.
    const AnimationCurve sloped({{0.f, 0.f, 0.f, 2.f}, {2.f, 4.f, 0.f, 0.f}});
    // The segments are 1 s and 2 s long, so a result that ignored the segment's own length would
    // show.
    const AnimationCurve threeKeys({{0.f, 0.f, 0.f, 0.f}, {1.f, 10.f, 0.f, 0.f}, {3.f, 0.f, 0.f, 0.f}});
    const CurveCase cases[] = {
        {"linear quarter", AnimationCurve::Linear(0.f, 0.f, 2.f, 10.f), 0.5f, 2.5f},
        {"linear offset range", AnimationCurve::Linear(1.f, 4.f, 3.f, 0.f), 2.5f, 1.f},
        {"ease midpoint", AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f), 0.5f, 0.5f},
        {"ease quarter", AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f), 0.25f, 0.15625f},
        {"ease scaled range", AnimationCurve::EaseInOut(0.f, 10.f, 4.f, 20.f), 1.f, 11.5625f},
        // s = 0.5: 0.125 * dt(2) * 2 + 0.5 * 4 = 2.5
        {"tangents shape the segment", sloped, 1.f, 2.5f},
        {"clamped before first key", sloped, -5.f, 0.f},
        {"clamped after last key", sloped, 9.f, 4.f},
        {"exactly on a key", threeKeys, 1.f, 10.f},
        // Second segment [1, 3], s = 0.5 with flat tangents: midpoint of 10 and 0.
        {"second segment", threeKeys, 2.f, 5.f},
        {"constant", AnimationCurve::Constant(0.f, 1.f, 7.f), 0.3f, 7.f},
        {"stepped holds left key", AnimationCurve::Stepped({{0.f, 1.f}, {1.f, 3.f}}), 0.99f, 1.f},
        {"stepped reaches right key", AnimationCurve::Stepped({{0.f, 1.f}, {1.f, 3.f}}), 1.f, 3.f},
        {"empty curve", AnimationCurve(), 0.5f, 0.f},
        {"single key", AnimationCurve({{2.f, 6.f, 0.f, 0.f}}), 0.f, 6.f},
    };
    for (const CurveCase& c : cases) {
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
    }
}

// AddKey returns the index at which the key ended up, not the order of adding.
TEST(AnimationCurveTest, KeysStayOrderedAndSameTimeReplaces) {
    AnimationCurve curve;
    curve.AddKey(2.f, 20.f);
    curve.AddKey(0.f, 0.f);
    EXPECT_EQ(curve.AddKey(1.f, 10.f), 1);
    // A key at time 2 exists already: its value goes from 20 to 30 and the count stays 3.
    EXPECT_EQ(curve.AddKey(Keyframe{2.f, 30.f, 0.f, 0.f}), 2);
    ASSERT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.keys()[0].time, 0.f);
    EXPECT_FLOAT_EQ(curve.keys()[1].time, 1.f);
    EXPECT_FLOAT_EQ(curve.keys()[2].value, 30.f);
    EXPECT_FLOAT_EQ(curve.EndTime(), 2.f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 20.f);  // flat tangents: midpoint of 10 and 30
}

}  // namespace
