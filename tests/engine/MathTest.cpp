// Rotation conventions (Euler order, LookRotation, AngleAxis) and the vector helpers built on them.
#include <gtest/gtest.h>

#include "engine/Math.h"
#include "tests/engine/VectorNear.h"

using namespace Engine;
using BonkTest::Near;

// Each single-axis row pins the sign of one angle; the last row turns about all three axes, so it
// is the one that depends on their order.
TEST(MathTest, EulerTurnsTheBasisAsDocumented) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},   // yaw right
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},    // pitch down
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},        // roll
        {{0, 180, 0}, Vector3::Right(), Vector3::Left()},
        // Z first, then X, then Y: the roll turns right into up, the pitch up into forward, the yaw forward into right.
        {{90, 90, 90}, Vector3::Right(), Vector3::Right()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
    // The product acts right to left: roll 45 about forward, then pitch 30 about right, then yaw
    // 60 about up. Three different angles make a swapped factor or argument show up.
    const Quaternion composed = Quaternion::AngleAxis(60, Vector3::Up()) * Quaternion::AngleAxis(30, Vector3::Right()) *
                                Quaternion::AngleAxis(45, Vector3::Forward());
    EXPECT_EQ(Quaternion::Euler(30, 60, 45), composed);
}

// Extracted angles are wrapped, so -10 returns as 350 and 360 as 0. Every pitch in the table stays
// within 90 degrees of level; beyond that, another triple can describe the same rotation and the
// angles need not return as given.
TEST(MathTest, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 45, 0}, {350, 45, 0}},
        {{80, 200, 10}, {80, 200, 10}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, -90, -45}, {0, 270, 315}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_TRUE(Near(e, c.out, 2e-3f)) << "from (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
        // Rebuilding from the extracted angles checks the rotation itself, apart from how its
        // angles are written.
        EXPECT_EQ(Quaternion::Euler(e), Quaternion::Euler(c.in));
    }
    // Straight down: the roll folds into the yaw but the rotation survives the round trip.
    const Quaternion gimbal = Quaternion::Euler(90, 30, 20);
    // At pitch 90, yaw and roll turn about the same vertical axis and only their difference
    // counts: (90, 30, 20) is the same rotation as (90, 10, 0). Hence rotations are compared here,
    // not angles.
    EXPECT_EQ(Quaternion::Euler(gimbal.eulerAngles()), gimbal);
}

TEST(MathTest, LookRotationPointsForwardAlongTheDirectionWithUpKeptUp) {
    // No direction is vertical, which the up and roll checks below need, and most are not unit
    // length, so LookRotation has to cope with any length.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-4, -1, 0.5f}, {0.2f, 0, 1}};
    for (Vector3 d : dirs) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::Forward(), d.normalized()));
        const Vector3 up = q * Vector3::Up();
        EXPECT_NEAR(Vector3::Dot(up, d.normalized()), 0.f, 1e-5f);
        EXPECT_GT(up.y, 0.f) << "up stays on the upper side";
        EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), Vector3::Up()), 0.f, 1e-5f) << "no roll";
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
    // A zero direction has no heading, so the result falls back to identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Looking straight up still points forward there.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up()));
    // A custom up vector: the result's up leans towards it.
    const Quaternion sideways = Quaternion::LookRotation(Vector3::Forward(), Vector3::Right());
    // Right is already perpendicular to forward, so the requested up is met exactly.
    EXPECT_TRUE(Near(sideways * Vector3::Up(), Vector3::Right()));
}

TEST(MathTest, BlendsAndInverses) {
    const Quaternion a = Quaternion::Euler(0, 0, 0);
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    // Halfway between two rotations, Lerp and Slerp agree by symmetry; at other fractions they
    // would generally differ.
    EXPECT_EQ(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(Quaternion::Slerp(a, b, 2.f), b) << "t is clamped";
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30.f), a), 30.f, 1e-2f);
    const Quaternion q = Quaternion::Euler(12, 34, 56);
    EXPECT_EQ(Quaternion::Inverse(q) * q, Quaternion::Identity());
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::Up(), Vector3::Right()) * Vector3::Up(), Vector3::Right()));
    // Opposite vectors leave the turning axis undetermined, so only where up lands is checked.
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::Up(), Vector3::Down()) * Vector3::Up(), Vector3::Down()));
    float angle = 0;
    Vector3 axis;
    // The axis goes in with length 2 and must come back with length 1; the angle is in degrees.
    Quaternion::AngleAxis(70, Vector3(0, 0, 2)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::Forward()));
}

TEST(MathTest, VectorHelpers) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()));
    EXPECT_NEAR(Vector3::Angle(Vector3::Up(), Vector3::Right()), 90.f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.f, 1e-4f);
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    // Only 1 unit remains, less than the step of 3, so the move stops on the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0}));
    // Direction and length blend separately: halfway between the axes, with length (1 + 2) / 2 =
    // 1.5.
    EXPECT_TRUE(Near(Vector3::Slerp({1, 0, 0}, {0, 0, 2}, 0.5f), Vector3(1, 0, 1).normalized() * 1.5f));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {2, 2, 2}, 1.5f), {2, 2, 2}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 1, 0}, Vector3::Up()), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3::Zero());
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.f);
    // Takes the short way through 0, 350 + 20 * 0.5, and leaves the result at 360 without wrapping
    // it to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // An empty range yields 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0.f);
    // The value climbs to 2, then comes back by the remaining 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.f, 2.f), 1.f);

    Vector3 velocity;
    Vector3 p;
    // SmoothDamp keeps its speed in velocity between calls, so the variable must outlive the loop
    // body. 600 steps of 1/60 make 10 seconds, over thirty times the 0.3 smoothing time.
    for (int i = 0; i < 600; ++i) p = Vector3::SmoothDamp(p, {10, 0, 0}, velocity, 0.3f, 1.f / 60.f);
    EXPECT_TRUE(Near(p, {10, 0, 0}, 1e-2f));
    EXPECT_LE(p.x, 10.f) << "never overshoots";
}
