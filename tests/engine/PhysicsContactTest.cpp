// Contacts and triggers as the game relies on them: the collision matrix, enter/exit pairs, when the
// messages arrive, and the falling kinematic character's first hit.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/World.h"
#include "tests/engine/PhysicsFixture.h"

using namespace Engine;
using namespace BonkTest;

namespace {

/// Logs Update and contact messages into the shared event log, to check their order in the frame.
class OrderProbe : public Component {
public:
    explicit OrderProbe(EventLog& log) : m_log(log) {}
    void Update() override { m_log.Add("Update"); }
    void OnCollisionEnter(const Collision& c) override {
        const bool stepping = PhysicsSystem::Current()->world().IsStepping();
        m_log.Add("Enter:" + c.gameObject().name() + (stepping ? "(inside step)" : ""));
    }

private:
    EventLog& m_log;
};

/// Moves a kinematic body by `step`: swept (MovePosition) or teleported (SetPosition).
void MoveBy(GameObject* o, Vector3 step, bool sweep) {
    const Vector3 next = o->transform().position() + step;
    if (sweep)
        o->GetComponent<Rigidbody>()->MovePosition(next);
    else
        o->GetComponent<Rigidbody>()->SetPosition(next);
}

}  // namespace

TEST_F(PhysicsTest, StackOfTwentyBoxesSettlesAndSleeps) {
    Floor();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i)
        boxes.push_back(Box("Box" + std::to_string(i), {0.f, 0.5f + float(i), 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic));

    int frames = 0;
    bool asleep = false;
    while (frames < 1200 && !asleep) {
        Frame();
        ++frames;
        asleep = std::all_of(boxes.begin(), boxes.end(), [](GameObject* b) { return Body(b).IsSleeping(); });
    }
    EXPECT_TRUE(asleep) << "still awake after " << frames << " frames";
    for (int i = 0; i < 20; ++i) {
        const Vector3 p = boxes[size_t(i)]->transform().position();
        // Resting contacts keep a few millimetres of overlap each: the top of the column sits a little low.
        EXPECT_NEAR(p.y, 0.5f + float(i), 0.1f) << "box " << i;
        EXPECT_NEAR(p.x, 0.f, 0.05f) << "box " << i;
        EXPECT_NEAR(p.z, 0.f, 0.05f) << "box " << i;
    }
    const PhysicsStats stats = Physics::Stats();
    EXPECT_EQ(stats.dynamicBodies, 20);
    EXPECT_EQ(stats.staticObjects, 1);
    EXPECT_EQ(stats.awakeBodies, 0);
    EXPECT_EQ(stats.touchingPairs, 20);  // floor-box plus 19 box-box
}

// A piece knocked off the floor falls until it has left the arena, then sleeps there; one on the floor
// and a shapeless body are not touched by that rule.
TEST_F(PhysicsTest, BodyThatFallsOffTheFloorSleepsFarBelow) {
    Floor();
    GameObject* onFloor = Box("OnFloor", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    GameObject* falling = Box("Falling", {30.f, 2.f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    GameObject* shapeless = GameObject::Create("Shapeless");
    shapeless->AddComponent<Rigidbody>();
    int frames = 0;
    while (frames < 600 && !Body(falling).IsSleeping()) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(Body(falling).IsSleeping()) << "still falling after " << frames << " frames";
    const float y = falling->transform().position().y;
    EXPECT_LT(y, -50.f);
    EXPECT_GT(y, -51.f);  // caught within a step of the depth, not long after
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(falling->transform().position().y, y);
    EXPECT_NEAR(onFloor->transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(shapeless->transform().position().y, -50.f);
    EXPECT_FALSE(Body(shapeless).IsSleeping());
}

// A kinematic body moved into a dynamic one pushes it and reports exactly one enter on both sides; both
// ways of moving it (teleporting the transform, sweeping with MovePosition) must behave the same.
class KinematicPushTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KinematicPushTest, KinematicIntoDynamicReportsOneEnterWithOverlap) {
    const bool sweep = GetParam();
    Physics::SetGravity(Vector3::Zero());
    GameObject* target = Box("Target", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    GameObject* pusher = Box("Pusher", {-3.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, Motion::Kinematic);
    Body(target).Sleep();  // a sleeping body must wake when pushed
    Frame();
    ASSERT_TRUE(Body(target).IsSleeping());

    // Move 0.15 m per frame until the pair touches, then hold still.
    for (int i = 0; i < 60 && Probe(target).Count("enter") == 0; ++i) {
        MoveBy(pusher, {0.15f, 0.f, 0.f}, sweep);
        Frame();
    }
    Frame(30);

    ASSERT_EQ(Probe(target).Count("enter", "Pusher"), 1);
    EXPECT_EQ(Probe(pusher).Count("enter", "Target"), 1);
    const ContactRecord& onTarget = *Probe(target).First("enter");
    EXPECT_LE(onTarget.separation, 0.f);
    EXPECT_GT(onTarget.contactCount, 0);
    EXPECT_TRUE(onTarget.otherHasBody);
    EXPECT_GT(onTarget.normal.x, 0.9f) << "normal points from the pusher towards the target";
    EXPECT_LT(Probe(pusher).First("enter")->normal.x, -0.9f);
    EXPECT_GT(target->transform().position().x, 0.05f) << "the target was pushed along";
    EXPECT_LE(Probe(target).Count("exit", "Pusher"), 1);
    if (sweep) {
        EXPECT_GT(onTarget.relativeVelocity.x, 1.f) << "the sweep gives the pusher its speed";
    }
}

INSTANTIATE_TEST_SUITE_P(TeleportAndSweep, KinematicPushTest, ::testing::Values(false, true));

// A body lying on a kinematic body that is held still comes to rest and sleeps, as on the floor; the
// kinematic body's next move (either way of moving it) wakes it and carries it along, and once the
// kinematic body stands still again the body sleeps again.
class KinematicRestTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KinematicRestTest, ABodyOnAKinematicBodyHeldStillSleepsAndTheNextMoveWakesIt) {
    const bool sweep = GetParam();
    GameObject* platform = Box("Platform", {0.f, -0.5f, 0.f}, {4.f, 1.f, 4.f}, Motion::Kinematic);
    GameObject* box = Box("Box", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    auto framesUntilAsleep = [&] {
        int frames = 0;
        while (frames < 300 && !Body(box).IsSleeping()) {
            Frame();
            ++frames;
        }
        return frames;
    };
    const int settle = framesUntilAsleep();
    ASSERT_TRUE(Body(box).IsSleeping()) << "still awake after " << settle << " frames";
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(Physics::Stats().awakeBodies, 0);

    for (int i = 0; i < 30; ++i) {
        MoveBy(platform, {0.f, 0.02f, 0.f}, sweep);
        Frame();
        ASSERT_FALSE(Body(box).IsSleeping()) << "frame " << i << " of the lift";
    }
    EXPECT_NEAR(box->transform().position().y, 1.1f, 0.1f) << "carried up with the platform";
    EXPECT_EQ(Probe(box).Count("exit", "Platform"), 0);

    const int again = framesUntilAsleep();
    EXPECT_TRUE(Body(box).IsSleeping()) << "still awake after " << again << " frames";
    EXPECT_NEAR(box->transform().position().y, 1.1f, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(TeleportAndSweep, KinematicRestTest, ::testing::Values(false, true));

TEST_F(PhysicsTest, KinematicBodyPassingThroughStaticTriggerReportsEnterThenExit) {
    GameObject* zone = Box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, Motion::Static, /*trigger=*/true);
    GameObject* mover = Box("Mover", {-4.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, Motion::Kinematic);
    for (int i = 0; i < 40; ++i) {
        Body(mover).SetPosition(mover->transform().position() + Vector3{0.25f, 0.f, 0.f});
        Frame();
    }
    EXPECT_EQ(Probe(zone).Count("trigger-enter", "Mover"), 1);
    EXPECT_EQ(Probe(zone).Count("trigger-exit", "Mover"), 1);
    EXPECT_EQ(Probe(mover).Count("trigger-enter", "Zone"), 1);
    EXPECT_EQ(Probe(mover).Count("trigger-exit", "Zone"), 1);
    EXPECT_EQ(Probe(zone).Count("enter"), 0) << "a trigger never reports collisions";
    EXPECT_LT(Probe(zone).First("trigger-enter")->frame, Probe(zone).First("trigger-exit")->frame);
    EXPECT_TRUE(Probe(zone).First("trigger-enter")->otherHasBody);
    EXPECT_NEAR(mover->transform().position().x, 6.f, 1e-4f) << "a trigger does not stop anything";
}

// Two overlapping boxes, no gravity: what each kind of pair reports in its first frames.
struct MatrixCase {
    const char* name;
    Motion a;
    bool triggerA;
    Motion b;
    bool triggerB;
    int collisions;  // enters seen by A
    int triggers;    // trigger enters seen by A
};

class CollisionMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(CollisionMatrixTest, ReportsWhatTheMatrixSays) {
    const MatrixCase& c = GetParam();
    Physics::SetGravity(Vector3::Zero());
    GameObject* a = Box("A", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, c.a, c.triggerA);
    GameObject* b = Box("B", {0.5f, 0.f, 0.f}, {1.f, 1.f, 1.f}, c.b, c.triggerB);
    Frame(3);
    EXPECT_EQ(Probe(a).Count("enter", "B"), c.collisions);
    EXPECT_EQ(Probe(b).Count("enter", "A"), c.collisions);
    EXPECT_EQ(Probe(a).Count("trigger-enter", "B"), c.triggers);
    EXPECT_EQ(Probe(b).Count("trigger-enter", "A"), c.triggers);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CollisionMatrixTest,
    ::testing::Values(MatrixCase{"StaticDynamic", Motion::Static, false, Motion::Dynamic, false, 1, 0},
                      MatrixCase{"KinematicDynamic", Motion::Kinematic, false, Motion::Dynamic, false, 1, 0},
                      MatrixCase{"DynamicDynamic", Motion::Dynamic, false, Motion::Dynamic, false, 1, 0},
                      MatrixCase{"KinematicKinematic", Motion::Kinematic, false, Motion::Kinematic, false, 0, 0},
                      MatrixCase{"KinematicStatic", Motion::Kinematic, false, Motion::Static, false, 0, 0},
                      MatrixCase{"StaticStatic", Motion::Static, false, Motion::Static, false, 0, 0},
                      MatrixCase{"StaticTriggerKinematic", Motion::Static, true, Motion::Kinematic, false, 0, 1},
                      MatrixCase{"StaticTriggerDynamic", Motion::Static, true, Motion::Dynamic, false, 0, 1},
                      MatrixCase{"StaticTriggerStatic", Motion::Static, true, Motion::Static, false, 0, 0},
                      MatrixCase{"KinematicTriggerStatic", Motion::Kinematic, true, Motion::Static, false, 0, 1},
                      MatrixCase{"KinematicTriggerKinematic", Motion::Kinematic, true, Motion::Kinematic, false, 0, 1},
                      MatrixCase{"StaticTriggerStaticTrigger", Motion::Static, true, Motion::Static, true, 0, 0},
                      MatrixCase{"DynamicTriggerStaticTrigger", Motion::Dynamic, true, Motion::Static, true, 0, 1}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, MessagesArriveAfterTheStepAndBeforeUpdate) {
    GameObject* floor = Floor();
    floor->AddComponent<OrderProbe>(log);
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0.f, 1.f, 0.f});
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    ball->AddComponent<Rigidbody>();
    Frame(60);

    const auto& lines = log.lines;
    auto enter = std::find(lines.begin(), lines.end(), "Enter:Ball");
    ASSERT_NE(enter, lines.end()) << log.Joined();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Enter:", 0) == 0; }), 1)
        << log.Joined();
    // Within its frame, the message comes before any Update, and Update follows in the same frame.
    auto frameStart = std::find(std::make_reverse_iterator(enter), lines.rend(), "|");
    EXPECT_EQ(std::find(frameStart.base(), enter, "Update"), enter) << log.Joined();
    auto frameEnd = std::find(enter, lines.end(), "|");
    EXPECT_NE(std::find(enter, frameEnd, "Update"), frameEnd) << log.Joined();
    // Inside the handler the ball's transform already shows the step's result.
    EXPECT_LT(ball->transform().position().y, 0.3f);
}

// The falling character's first hit: kinematic, moved by its own code, becomes loose physics inside its
// contact handler. The hit registers once on both sides and the freed body takes the impulse.
TEST_F(PhysicsTest, KinematicFallerTurnsDynamicOnFirstContact) {
    Floor();
    GameObject* smashable = Box("Smashable", {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, Motion::Dynamic);
    Body(smashable).SetMass(20.f);
    GameObject* faller = Box("Character", {0.f, 8.f, 0.f}, {0.6f, 0.6f, 0.6f}, Motion::Kinematic);
    Frame(30);  // let the smashable settle on the floor
    Probe(smashable).records.clear();

    bool falling = true;
    Vector3 fallVelocity{0.f, 12.f, 0.f};  // downward speed, like the droppable's own velocity
    Probe(faller).onEnter = [&](const Collision& c) {
        Rigidbody& body = Body(faller);
        if (!body.isKinematic()) return;
        const Vector3 toOther = (c.transform().position() - body.position()).normalized();
        body.SetPosition(body.position() + toOther * c.GetContact(0).separation);
        body.SetIsKinematic(false);
        body.AddForce({0.f, fallVelocity.magnitude() * 0.25f, 0.f}, ForceMode::Impulse);
        body.AddRelativeTorque(Vector3{1.f, 0.f, 1.f} * 10.f);
        falling = false;
    };
    int hitFrame = 0;
    for (int i = 0; i < 120 && falling; ++i) {
        Body(faller).SetPosition(Body(faller).position() - fallVelocity * Time::deltaTime());
        Frame();
        hitFrame = Time::frameCount();
    }
    ASSERT_FALSE(falling) << "the faller never hit the smashable";
    EXPECT_LE(Probe(faller).First("enter", "Smashable")->separation, 0.f);
    EXPECT_EQ(Probe(smashable).Count("enter", "Character"), 1);
    EXPECT_EQ(Probe(smashable).First("enter", "Character")->frame, hitFrame);

    Frame();
    EXPECT_GT(Body(faller).velocity().y, 0.f) << "the impulse throws the freed body up";
    EXPECT_EQ(Probe(faller).Count("enter", "Smashable"), 1) << "turning dynamic is not a second hit";
    EXPECT_GT(Body(faller).angularVelocity().magnitude(), 0.1f);
    Frame(5);
    EXPECT_EQ(Probe(smashable).Count("enter", "Character"), 1);
}

TEST_F(PhysicsTest, CompoundBodyReportsToBodyAndColliderObjects) {
    Floor();
    GameObject* body = GameObject::Create("Dumbbell");
    body->transform().SetPosition({0.f, 2.f, 0.f});
    body->AddComponent<Rigidbody>()->SetMass(2.f);
    body->AddComponent<ContactProbe>();
    GameObject* ends[2];
    for (int i = 0; i < 2; ++i) {
        ends[i] = GameObject::Create(i == 0 ? "Left" : "Right", &body->transform());
        ends[i]->transform().SetLocalPosition({i == 0 ? -1.f : 1.f, 0.f, 0.f});
        ends[i]->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        ends[i]->AddComponent<ContactProbe>();
    }
    Frame(180);

    // Resting on both ends: centre of mass between them, 0.25 m above the floor.
    EXPECT_NEAR(body->transform().position().y, 0.25f, 0.03f);
    EXPECT_NEAR(body->transform().position().x, 0.f, 0.05f);
    EXPECT_NEAR(ends[0]->transform().position().y, 0.25f, 0.03f);
    EXPECT_TRUE(Body(body).IsSleeping());
    // One pair (body, floor): one enter on the body object and on the collider object that touched first.
    EXPECT_EQ(Probe(body).Count("enter", "Floor"), 1);
    EXPECT_EQ(Probe(ends[0]).Count("enter", "Floor") + Probe(ends[1]).Count("enter", "Floor"), 1);
    const ContactRecord* onFloor = Probe(body).First("enter");
    ASSERT_NE(onFloor, nullptr);
    EXPECT_FALSE(onFloor->otherHasBody);
    // The floor sees the body's object, touching through one of its child colliders.
    GameObject* floor = World::Current()->Find("Floor");
    const ContactRecord* fromFloor = Probe(floor).First("enter", "Dumbbell");
    ASSERT_NE(fromFloor, nullptr);
    EXPECT_TRUE(fromFloor->otherCollider == "Left" || fromFloor->otherCollider == "Right") << fromFloor->otherCollider;
    EXPECT_TRUE(fromFloor->otherHasBody);
}

TEST_F(PhysicsTest, ObjectDestroyedDuringDispatchGetsNoLaterMessages) {
    GameObject* floor = Floor();
    GameObject* first = Box("First", {-2.f, 0.45f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    GameObject* second = Box("Second", {2.f, 0.45f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    // Both boxes start overlapping the floor: both pairs enter in the first step. The floor (lowest id)
    // hears first and destroys "First" before "First" hears of its own contact.
    WeakRef<GameObject> firstRef(first);
    Probe(floor).onEnter = [&](const Collision& c) {
        if (c.gameObject().name() == "First") Destroy(&c.gameObject());
    };
    Frame();
    EXPECT_EQ(Probe(floor).Count("enter", "First"), 1);
    EXPECT_EQ(Probe(floor).Count("enter", "Second"), 1);
    EXPECT_EQ(Probe(second).Count("enter", "Floor"), 1);
    EXPECT_FALSE(firstRef.IsAlive()) << "destroyed at the end of the frame";
    Frame(5);
    EXPECT_EQ(Physics::Stats().dynamicBodies, 1);
}

TEST_F(PhysicsTest, DisabledColliderLeavesTheWorldAndComesBack) {
    Floor();
    GameObject* box = Box("Box", {0.f, 2.f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    Frame(90);
    ASSERT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    Frame(60);
    EXPECT_LT(box->transform().position().y, -1.f) << "without its collider the body falls through";
    box->transform().SetPosition({0.f, 3.f, 0.f});
    Body(box).SetVelocity(Vector3::Zero());
    box->GetComponent<BoxCollider>()->SetEnabled(true);
    Frame(120);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(Probe(box).Count("enter", "Floor"), 2);
}

// The replay's record trigger sits above the smashable as part of it: a trigger riding on a body reports
// to its own object and to the body's, and never touches the body it rides on.
TEST_F(PhysicsTest, TriggerRidingOnABodyReportsToBothObjects) {
    Floor();
    GameObject* smashable = Box("Smashable", {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, Motion::Dynamic);
    GameObject* zone = GameObject::Create("RecordTrigger", &smashable->transform());
    zone->transform().SetLocalPosition({0.f, 2.5f, 0.f});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetSize({2.f, 2.f, 2.f});
    trigger->SetIsTrigger(true);
    zone->AddComponent<ContactProbe>();
    GameObject* faller = Box("Character", {0.f, 8.f, 0.f}, {0.6f, 0.6f, 0.6f}, Motion::Kinematic);
    Frame(30);
    EXPECT_EQ(trigger->attachedRigidbody(), &Body(smashable));
    EXPECT_EQ(Probe(zone).Count("trigger-enter"), 0) << "the trigger does not touch its own body or the floor";

    for (int i = 0; i < 20; ++i) {
        Body(faller).SetPosition(faller->transform().position() - Vector3{0.f, 0.2f, 0.f});
        Frame();
    }
    EXPECT_EQ(Probe(zone).Count("trigger-enter", "Character"), 1);
    EXPECT_EQ(Probe(smashable).Count("trigger-enter", "Character"), 1) << "the body's object hears its trigger";
    EXPECT_EQ(Probe(faller).Count("trigger-enter", "RecordTrigger"), 1);
    EXPECT_TRUE(Probe(faller).First("trigger-enter")->otherHasBody);
}

TEST_F(PhysicsTest, ThrowingHandlerDoesNotStopOtherReceivers) {
    GameObject* floor = Floor();
    GameObject* box = Box("Box", {0.f, 0.45f, 0.f}, {1.f, 1.f, 1.f}, Motion::Dynamic);
    Probe(floor).onEnter = [](const Collision&) { throw std::runtime_error("handler failed"); };
    Frame(2);
    EXPECT_EQ(Probe(floor).Count("enter", "Box"), 1);
    EXPECT_EQ(Probe(box).Count("enter", "Floor"), 1);
}
