// Transforms: world/local round trips through rotated and scaled parents, re-parenting, sibling order.
#include <gtest/gtest.h>

#include "engine/World.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/VectorNear.h"

using namespace Engine;
using BonkTest::Near;

namespace {

class TransformTest : public BonkTest::EngineTest {
protected:
    // The object is created under its parent before the pose is set, so the three values are local
    // to that parent. The returned reference points into the new GameObject and is valid as long
    // as that object lives.
    Transform& MakeAt(const char* name, Vector3 pos, Vector3 euler, Vector3 scale, Transform* parent = nullptr) {
        Transform& t = GameObject::Create(name, parent)->transform();
        t.SetLocalPosition(pos);
        t.SetLocalEulerAngles(euler);
        t.SetLocalScale(scale);
        return t;
    }
};
}  // namespace

TEST_F(TransformTest, WorldValuesComposeThroughTheParentChain) {
    Transform& root = MakeAt("Root", {10, 0, 0}, {0, 90, 0}, {2, 2, 2});
    Transform& child = MakeAt("Child", {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, &root);
    Transform& grandchild = MakeAt("Grand", {0, 1, 0}, {0, 90, 0}, {0.5f, 0.5f, 0.5f}, &child);

    // Root yaws 90: its forward is world right, and it doubles lengths.
    EXPECT_TRUE(Near(child.position(), {12, 0, 0}));
    // One unit up in the child's space is doubled by the root's scale, which gives y = 2. The yaws
    // add up to 180, and the scales multiply to 2 × 1 × 0.5 = 1.
    EXPECT_TRUE(Near(grandchild.position(), {12, 2, 0}));
    EXPECT_EQ(grandchild.rotation(), Quaternion::Euler(0, 180, 0));
    EXPECT_TRUE(Near(grandchild.lossyScale(), {1, 1, 1}));
    EXPECT_TRUE(Near(grandchild.forward(), Vector3::Back()));

    // Moving the root moves the cached world values below it.
    root.SetLocalPosition({0, 0, 0});
    // The reads above have already computed the grandchild's world pose, so a change to the root
    // has to invalidate it two levels down: 12 - 10 = 2 on x.
    EXPECT_TRUE(Near(grandchild.position(), {2, 2, 0}));
}

// The root is rotated on three axes and scaled unevenly, so a conversion that applies scale and
// rotation in the wrong order does not come back to its start.
TEST_F(TransformTest, WorldSettersAndPointConversionsRoundTrip) {
    Transform& root = MakeAt("Root", {1, 2, 3}, {20, 40, 60}, {1, 2, 3});
    Transform& child = MakeAt("Child", {0, 0, 0}, {5, 10, 15}, {1, 1, 1}, &root);

    const Vector3 targets[] = {{0, 0, 0}, {5, -3, 2}, {-7, 8, 100}};
    for (Vector3 p : targets) {
        // The setter turns the world point into a local one through the root's inverse and the
        // getter goes forward again. Float rounding in both directions, with coordinates up to
        // 100, is why the tolerance is given explicitly.
        child.SetPosition(p);
        EXPECT_TRUE(Near(child.position(), p, 2e-4f));
        EXPECT_TRUE(Near(root.TransformPoint(root.InverseTransformPoint(p)), p, 2e-4f));
        EXPECT_TRUE(Near(root.InverseTransformVector(root.TransformVector(p)), p, 2e-4f));
    }
    const Quaternion want = Quaternion::Euler(33, 66, 99);
    child.SetRotation(want);
    EXPECT_EQ(child.rotation(), want);
    child.SetPositionAndRotation({9, 9, 9}, Quaternion::Identity());
    EXPECT_TRUE(Near(child.position(), {9, 9, 9}, 2e-4f));
    EXPECT_EQ(child.rotation(), Quaternion::Identity());
    EXPECT_TRUE(Near(root.InverseTransformDirection(root.TransformDirection({0, 1, 0})), {0, 1, 0}));
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValuesAsAsked) {
    Transform& parent = MakeAt("Parent", {5, 0, 0}, {0, 90, 0}, {2, 2, 2});
    Transform& a = MakeAt("A", {1, 1, 1}, {0, 0, 30}, {1, 1, 1});
    Transform& b = MakeAt("B", {1, 1, 1}, {0, 0, 30}, {1, 1, 1});

    // With true the world pose stays and the local values are recomputed: under a parent scaled by
    // 2, a world scale of 1 needs a local scale of 0.5.
    a.SetParent(&parent, true);
    EXPECT_TRUE(Near(a.position(), {1, 1, 1}));
    EXPECT_EQ(a.rotation(), Quaternion::Euler(0, 0, 30));
    EXPECT_TRUE(Near(a.lossyScale(), {1, 1, 1}));
    EXPECT_TRUE(Near(a.localScale(), {0.5f, 0.5f, 0.5f}));

    // With false the local numbers stay and the world pose moves: (1, 1, 1) is doubled, turned by
    // the parent's yaw to (2, 2, -2) and shifted to (7, 2, -2).
    b.SetParent(&parent, false);
    EXPECT_TRUE(Near(b.localPosition(), {1, 1, 1}));
    EXPECT_TRUE(Near(b.position(), parent.TransformPoint({1, 1, 1})));

    // Leaving out the flag keeps the world pose too. Afterwards B is the one child left under the
    // parent.
    a.SetParent(nullptr);
    EXPECT_TRUE(Near(a.position(), {1, 1, 1}));
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(parent.childCount(), 1);
}

TEST_F(TransformTest, CyclesAreRefusedAndTreeQueriesWork) {
    Transform& root = MakeAt("Root", {}, {}, {1, 1, 1});
    Transform& mid = MakeAt("Mid", {}, {}, {1, 1, 1}, &root);
    Transform& leaf = MakeAt("Leaf", {}, {}, {1, 1, 1}, &mid);
    // Accepting this would close the loop Root, Leaf, Mid, Root, and a walk up the parent chain
    // would find no end. The call is ignored and the tree keeps its shape.
    root.SetParent(&leaf);
    EXPECT_EQ(root.parent(), nullptr) << "an object cannot become its own descendant";
    EXPECT_EQ(&leaf.root(), &root);
    EXPECT_TRUE(leaf.IsChildOf(root));
    EXPECT_FALSE(root.IsChildOf(leaf));
    EXPECT_EQ(root.Find("Mid/Leaf"), &leaf);
    EXPECT_EQ(root.Find("Leaf"), nullptr) << "Find names direct children or a path";
    EXPECT_EQ(root.Find(""), nullptr);
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
    Transform& parent = MakeAt("P", {}, {}, {1, 1, 1});
    Transform& a = MakeAt("A", {}, {}, {1, 1, 1}, &parent);
    Transform& b = MakeAt("B", {}, {}, {1, 1, 1}, &parent);
    Transform& c = MakeAt("C", {}, {}, {1, 1, 1}, &parent);
    // The order goes from A, B, C to C, A, B here, and to C, B, A after the next line.
    c.SetAsFirstSibling();
    a.SetAsLastSibling();
    EXPECT_EQ(parent.GetChild(0), &c);
    EXPECT_EQ(parent.GetChild(1), &b);
    EXPECT_EQ(parent.GetChild(2), &a);
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    // An index past the last child answers null instead of throwing.
    EXPECT_EQ(parent.GetChild(3), nullptr);
    b.SetSiblingIndex(0);
    EXPECT_EQ(b.GetSiblingIndex(), 0);

    Transform& r2 = MakeAt("R2", {}, {}, {1, 1, 1});
    // Objects without a parent have a sibling order as well: P was the first root, so R2 comes
    // after it until it is moved to the front.
    EXPECT_EQ(r2.GetSiblingIndex(), 1);
    r2.SetAsFirstSibling();
    EXPECT_EQ(r2.GetSiblingIndex(), 0);
    EXPECT_EQ(parent.GetSiblingIndex(), 1);
}

TEST_F(TransformTest, TranslateRotateAndLookAt) {
    Transform& t = MakeAt("T", {0, 0, 0}, {0, 90, 0}, {1, 1, 1});
    t.Translate({0, 0, 1});  // own forward = world right
    EXPECT_TRUE(Near(t.position(), {1, 0, 0}));
    t.Translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(Near(t.position(), {1, 0, 1}));
    // Rotate adds to the present yaw: 90 + 90 = 180, so forward now points to world back.
    t.Rotate({0, 90, 0});
    EXPECT_TRUE(Near(t.forward(), Vector3::Back()));
    // The target is straight above the object at (1, 0, 1), so the look direction is parallel to
    // world up, a case where up cannot settle the roll. Forward alone is checked.
    t.LookAt({1, 5, 1});
    EXPECT_TRUE(Near(t.forward(), Vector3::Up()));
    t.LookAt({4, 0, 1});
    EXPECT_TRUE(Near(t.forward(), Vector3::Right()));
}

TEST_F(TransformTest, HasChangedFollowsAncestorChangesAfterBeingCleared) {
    Transform& parent = MakeAt("P", {}, {}, {1, 1, 1});
    Transform& child = MakeAt("C", {0, 1, 0}, {}, {1, 1, 1}, &parent);
    EXPECT_TRUE(child.hasChanged());
    parent.SetLocalPosition({1, 0, 0});
    // The child's pose is still stale from the first move when the flag is cleared. Invalidation
    // that stops at children already marked stale would miss the second move, and the flag would
    // stay false.
    child.ClearChanged();  // without reading the child's pose
    EXPECT_FALSE(child.hasChanged());
    parent.SetLocalPosition({2, 0, 0});
    EXPECT_TRUE(child.hasChanged()) << "a second move of the parent reaches the child";
    EXPECT_TRUE(Near(child.position(), {2, 1, 0}));
    child.ClearChanged();
    parent.SetSiblingIndex(0);
    EXPECT_FALSE(child.hasChanged()) << "reordering the parent moves nothing below it";
}
