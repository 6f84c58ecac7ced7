// The ragdoll the character turns into, and the repeatability of a whole drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "tests/engine/PhysicsFixture.h"
#include "tests/engine/PhysicsRagdoll.h"

using namespace Engine;
using namespace BonkTest;

namespace {

constexpr float RAD_TO_DEG = 57.2957795f;

/// How far a joint is from what it promises: gap between its two anchor points, and degrees beyond its
/// swing and twist limits (0 when inside).
struct JointError {
    float gap = 0.f;
    float swingExcess = 0.f;
    float twistExcess = 0.f;
};

// The joint's frame in the limb's local space: x = twist axis, z = first swing axis, y = z × x.
struct Basis {
    Vector3 x, y, z;
};

Basis JointBasis(const RagdollLimb& limb) {
    Basis b;
    b.x = limb.axis.normalized();
    b.z = (limb.swingAxis - b.x * Vector3::Dot(b.x, limb.swingAxis)).normalized();
    b.y = Vector3::Cross(b.z, b.x);
    return b;
}

JointError Measure(const RagdollLimb& limb, GameObject& child, GameObject& parent, Vector3 anchorInParent) {
    JointError e;
    const Vector3 fromChild = child.transform().TransformPoint(limb.anchor);
    const Vector3 fromParent = parent.transform().TransformPoint(anchorInParent);
    e.gap = Vector3::Distance(fromChild, fromParent);
    // Every limb starts unrotated, so both sides of the joint share the frame `f` at rest. The child
    // frame's rotation relative to the parent frame is R = Rz(swing1) * Ry(swing2) * Rx(twist).
    const Basis f = JointBasis(limb);
    const Quaternion qp = parent.transform().rotation();
    const Quaternion qc = child.transform().rotation();
    const Vector3 pa[3] = {qp * f.x, qp * f.y, qp * f.z};
    const Vector3 ca[3] = {qc * f.x, qc * f.y, qc * f.z};
    auto m = [&](int row, int col) { return Vector3::Dot(pa[row], ca[col]); };
    const float twist = std::atan2(m(2, 1), m(2, 2)) * RAD_TO_DEG;
    const float swing2 = std::asin(std::clamp(-m(2, 0), -1.f, 1.f)) * RAD_TO_DEG;
    const float swing1 = std::atan2(m(1, 0), m(0, 0)) * RAD_TO_DEG;
    e.swingExcess = std::max({0.f, std::fabs(swing1) - limb.swing1, std::fabs(swing2) - limb.swing2});
    e.twistExcess = std::max({0.f, twist - limb.highTwist, limb.lowTwist - twist});
    return e;
}

}  // namespace

TEST_F(PhysicsTest, RagdollDroppedThirtyMetresStaysConnectedAndComesToRest) {
    Floor();
    Ragdoll doll = BuildRagdoll({0.f, 30.f, 0.f});
    const auto& limbs = RagdollLimbs();
    std::vector<Vector3> anchorInParent(limbs.size());
    for (size_t i = 1; i < limbs.size(); ++i) {
        GameObject& parent = *doll.limbs[size_t(limbs[i].parent)];
        anchorInParent[i] = parent.transform().InverseTransformPoint(doll.limbs[i]->transform().TransformPoint(limbs[i].anchor));
    }
    // A sideways shove so the limbs do not land in their rest pose.
    Body(doll.limbs[1]).AddForce({3.f, 0.f, 2.f}, ForceMode::VelocityChange);
    Body(doll.limbs[4]).AddForce({0.f, 2.f, 1.f}, ForceMode::VelocityChange);

    JointError worst;
    bool finite = true;
    int frames = 0;
    auto asleep = [&] {
        return std::all_of(doll.limbs.begin(), doll.limbs.end(), [](GameObject* l) { return Body(l).IsSleeping(); });
    };
    for (; frames < 1800 && !asleep(); ++frames) {
        Frame();
        for (size_t i = 0; i < limbs.size(); ++i) {
            finite = finite && Finite(doll.limbs[i]->transform().position()) && Finite(Body(doll.limbs[i]).velocity());
            if (i == 0) continue;
            JointError e = Measure(limbs[i], *doll.limbs[i], *doll.limbs[size_t(limbs[i].parent)], anchorInParent[i]);
            worst.gap = std::max(worst.gap, e.gap);
            worst.swingExcess = std::max(worst.swingExcess, e.swingExcess);
            worst.twistExcess = std::max(worst.twistExcess, e.twistExcess);
        }
    }
    ASSERT_TRUE(finite);
    EXPECT_TRUE(asleep()) << "still moving after " << frames << " frames";
    EXPECT_EQ(Physics::Stats().joints, 10);
    for (CharacterJoint* j : doll.joints) EXPECT_TRUE(j->isConnected());
    // Joints give a little at a 24 m/s landing; they must not give way.
    EXPECT_LT(worst.gap, 0.05f);
    EXPECT_LT(worst.swingExcess, 5.f);
    EXPECT_LT(worst.twistExcess, 5.f);
    for (size_t i = 0; i < limbs.size(); ++i) {
        const Vector3 p = doll.limbs[i]->transform().position();
        EXPECT_GT(p.y, 0.f) << limbs[i].name << " sank into the floor";
        EXPECT_LT(p.y, 1.5f) << limbs[i].name << " is not lying on the floor";
        if (i > 0) {
            JointError e = Measure(limbs[i], *doll.limbs[i], *doll.limbs[size_t(limbs[i].parent)], anchorInParent[i]);
            EXPECT_LT(e.gap, 0.02f) << limbs[i].name << " at rest";
        }
    }
}

TEST_F(PhysicsTest, JointedLimbsDoNotCollideButOtherLimbsDo) {
    Physics::SetGravity(Vector3::Zero());
    Ragdoll doll = BuildRagdoll({0.f, 5.f, 0.f});
    for (GameObject* limb : doll.limbs) limb->AddComponent<ContactProbe>();
    GameObject* hips = doll.limbs[0];
    GameObject* upperArmL = doll.limbs[3];
    GameObject* forearmL = doll.limbs[4];
    GameObject* thighL = doll.limbs[7];
    // Swing the left thigh sideways into the right one; hips and thigh overlap at the hip joint all the
    // time, like each forearm and its upper arm at the elbow.
    Body(thighL).SetVelocity({3.f, 0.f, 0.f});
    Frame(30);
    EXPECT_EQ(Probe(thighL).Count("enter", "ThighR"), 1);
    EXPECT_EQ(Probe(thighL).Count("enter", "Hips"), 0);
    EXPECT_EQ(Probe(hips).Count("enter"), 0);
    EXPECT_EQ(Probe(forearmL).Count("enter", "UpperArmL"), 0);
    EXPECT_EQ(Probe(upperArmL).Count("enter"), 0);
}

namespace {

/// Everything a drop leaves behind: every body's pose, what the pieces heard, and how often a limb hit one.
struct DropResult {
    std::vector<float> poses;
    std::vector<std::string> heard;
    int limbHits = 0;
};

DropResult RunDrop() {
    auto app = std::make_unique<App>();
    PhysicsSystem::Install(*app);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0.f, -0.5f, 0.f});
    floor->AddComponent<BoxCollider>()->SetSize({40.f, 1.f, 40.f});
    std::vector<GameObject*> pieces = BuildPieces({0.f, 0.f, 0.f});
    for (GameObject* p : pieces) p->AddComponent<ContactProbe>();
    Ragdoll doll = BuildRagdoll({0.2f, 8.f, 0.1f});
    doll.limbs[0]->GetComponent<Rigidbody>()->AddForce(Vector3{0.5f, 1.f, 0.5f} * 5.f, ForceMode::Impulse);
    app->RunFrames(240);

    DropResult r;
    std::vector<GameObject*> all = pieces;
    all.insert(all.end(), doll.limbs.begin(), doll.limbs.end());
    for (GameObject* o : all) {
        const Vector3 p = o->transform().position();
        const Quaternion q = o->transform().rotation();
        r.poses.insert(r.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    for (GameObject* p : pieces) {
        for (const ContactRecord& rec : p->GetComponent<ContactProbe>()->records) {
            r.heard.push_back(p->name() + " " + rec.kind + " " + rec.other + " @" + std::to_string(rec.frame));
            if (rec.kind == "enter" && rec.other.rfind("Piece", 0) != 0 && rec.other != "Floor") ++r.limbHits;
        }
    }
    return r;
}

}  // namespace

TEST(PhysicsDeterminism, SameDropGivesBitIdenticalResults) {
    const DropResult first = RunDrop();
    const DropResult second = RunDrop();
    ASSERT_EQ(first.poses.size(), second.poses.size());
    EXPECT_EQ(0, std::memcmp(first.poses.data(), second.poses.data(), first.poses.size() * sizeof(float)));
    EXPECT_EQ(first.heard, second.heard);
    EXPECT_GT(first.limbHits, 0) << "the ragdoll never reached the pieces";
}
