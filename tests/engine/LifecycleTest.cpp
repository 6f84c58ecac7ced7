// The lifecycle order of components, as a table of scripted cases compared against the whole log,
// plus lookups and liveness.
#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "engine/World.h"
#include "tests/engine/EngineFixture.h"

using namespace Engine;
using BonkTest::EngineTest;
using BonkTest::Recorder;

// The scripts in the table are plain lambdas outside the class, so the protected helpers they need
// are made public here.
class LifecycleTest : public EngineTest {
public:
    using EngineTest::Frame;
    using EngineTest::Make;
    BonkTest::EventLog& Log() { return log; }
};

namespace {

using Hooks = std::vector<std::string>;

// One row of the table: the script drives the world through the fixture, and the log it leaves
// must equal the expected text exactly, frame marks included.
struct LifecycleCase {
    const char* name;
    std::function<void(LifecycleTest&)> script;
    const char* expected;
};

const LifecycleCase kCases[] = {
    {"created active: Awake+OnEnable at once, Start before the first Update of the next frame",
     [](LifecycleTest& t) {
         t.Make("A");
         // The first frame has no FixedUpdate; it appears from the second frame on.
         t.Frame(2);
     },
     "A.Awake A.OnEnable A.Start A.Update A.LateUpdate | A.FixedUpdate A.Update A.LateUpdate |"},

    {"created inactive: nothing until switched on, then Awake+OnEnable, Start the frame after",
     [](LifecycleTest& t) {
         GameObject* o = GameObject::Create("A");
         // Switched off before the component is added, because a component added to an active
         // object wakes at once.
         o->SetActive(false);
         o->AddComponent<Recorder>(t.Log(), "A", Hooks{"Awake", "OnEnable", "Start", "Update"});
         t.Frame();
         o->SetActive(true);
         t.Frame();
     },
     "| A.Awake A.OnEnable A.Start A.Update |"},

    {"switched off and on again: OnDisable, then OnEnable only (no second Awake or Start)",
     [](LifecycleTest& t) {
         Recorder* a = t.Make("A", {"Awake", "OnEnable", "Start", "OnDisable", "Update"});
         t.Frame();
         a->gameObject().SetActive(false);
         t.Frame();
         a->gameObject().SetActive(true);
         t.Frame();
     },
     "A.Awake A.OnEnable A.Start A.Update | A.OnDisable | A.OnEnable A.Update |"},

    {"component added during Update comes alive at once and starts in the next frame",
     [](LifecycleTest& t) {
         Recorder* a = t.Make("A", {"Update"});
         a->actions["Update"] = [&t](Recorder& self) {
             // Update runs every frame, so without this check the second frame would add another
             // B. B wakes inside frame 1 but gets no Start, Update or LateUpdate until frame 2.
             if (Time::frameCount() != 1) return;
             self.gameObject().AddComponent<Recorder>(t.Log(), "B",
                                                      Hooks{"Awake", "OnEnable", "Start", "Update", "LateUpdate"});
         };
         t.Frame(2);
     },
     "A.Update B.Awake B.OnEnable | B.Start A.Update B.Update B.LateUpdate |"},

    {"destroy during dispatch: the victim misses the rest of the frame, then OnDisable+OnDestroy",
     [](LifecycleTest& t) {
         const Hooks hooks{"Update", "LateUpdate", "OnDisable", "OnDestroy"};
         Recorder* a = t.Make("A", hooks);
         Recorder* b = t.Make("B", hooks);
         t.Frame();
         // Installed after the first frame, so that one runs undisturbed. A updates before B, so B
         // already misses its Update in frame 2. The frame check also keeps frame 3 from using b,
         // which is gone by then.
         a->actions["Update"] = [b](Recorder&) {
             if (Time::frameCount() == 2) Destroy(&b->gameObject());
         };
         t.Frame(2);
     },
     "A.Update B.Update A.LateUpdate B.LateUpdate | A.Update A.LateUpdate B.OnDisable B.OnDestroy | A.Update "
     "A.LateUpdate |"},

    {"destroying oneself in Update: LateUpdate is skipped, teardown at the end of the frame",
     [](LifecycleTest& t) {
         Recorder* a = t.Make("A", {"Update", "LateUpdate", "OnDisable", "OnDestroy"});
         // The teardown still falls inside the first frame, before its mark, and the second frame
         // is empty.
         a->actions["Update"] = [](Recorder& self) { Destroy(&self.gameObject()); };
         t.Frame(2);
     },
     "A.Update A.OnDisable A.OnDestroy | |"},

    {"parent and child: alive parent first; switched off and destroyed children first",
     [](LifecycleTest& t) {
         const Hooks hooks{"Awake", "OnEnable", "OnDisable", "OnDestroy"};
         World& w = *World::Current();
         // Nothing wakes between BeginBuild and EndBuild, so parent and child come alive together
         // once the tree is complete.
         w.BeginBuild();
         Recorder* p = t.Make("P", hooks);
         t.Make("C", hooks, &p->transform());
         w.EndBuild();
         t.Frame();
         p->gameObject().SetActive(false);
         t.Frame();
         p->gameObject().SetActive(true);
         // Switching on takes effect at once while Destroy waits for the end of the frame, so both
         // OnEnable calls come before the teardown in the same frame.
         Destroy(&p->gameObject());
         t.Frame();
     },
     "P.Awake P.OnEnable C.Awake C.OnEnable | C.OnDisable P.OnDisable | P.OnEnable C.OnEnable C.OnDisable C.OnDestroy "
     "P.OnDisable P.OnDestroy |"},

    {"disabled component: Awake only; OnEnable and Start once it is enabled",
     [](LifecycleTest& t) {
         World& w = *World::Current();
         w.BeginBuild();
         Recorder* a = t.Make("A", {"Awake", "OnEnable", "Start", "Update"});
         // The open build holds back Awake and OnEnable, which gives time to disable the component
         // before it could be enabled. Outside a build, Make would already have logged OnEnable.
         a->SetEnabled(false);
         w.EndBuild();
         t.Frame();
         a->SetEnabled(true);
         t.Frame();
     },
     "A.Awake | A.OnEnable A.Start A.Update |"},

    {"an object that never came alive gets no callbacks when destroyed",
     [](LifecycleTest& t) {
         GameObject* o = GameObject::Create("A");
         o->SetActive(false);
         // Records every hook, so the lone frame mark proves that not even OnDestroy was called.
         o->AddComponent<Recorder>(t.Log(), "A");
         Destroy(o);
         t.Frame();
     },
     "|"},

    {"destroying one component leaves the object and its other components running",
     [](LifecycleTest& t) {
         const Hooks hooks{"Update", "OnDisable", "OnDestroy"};
         Recorder* a = t.Make("A", hooks);
         Recorder* b = a->gameObject().AddComponent<Recorder>(t.Log(), "B", hooks);
         t.Frame();
         // Called between frames, so B gets no further Update, yet its OnDisable and OnDestroy
         // wait for the end of the next frame.
         Destroy(b);
         t.Frame(2);
     },
     "A.Update B.Update | A.Update B.OnDisable B.OnDestroy | A.Update |"},

    {"reparenting under an inactive parent switches off; back to the root switches on",
     [](LifecycleTest& t) {
         GameObject* parent = GameObject::Create("P");
         parent->SetActive(false);
         Recorder* c = t.Make("C", {"OnEnable", "OnDisable"});
         // No frame runs in this case: the switches happen inside SetParent itself.
         c->transform().SetParent(&parent->transform());
         c->transform().SetParent(nullptr);
     },
     "C.OnEnable C.OnDisable C.OnEnable"},

    {"OnDestroy may destroy another object: carried out in the same end-of-frame step",
     [](LifecycleTest& t) {
         Recorder* a = t.Make("A", {"OnDestroy"});
         Recorder* b = t.Make("B", {"OnDestroy"});
         // B is added to the destroy work while that work is being carried out, so the step must
         // also pick up requests made during it. Otherwise B.OnDestroy would fall after the frame
         // mark.
         a->actions["OnDestroy"] = [b](Recorder&) { Destroy(&b->gameObject()); };
         t.Frame();
         Destroy(&a->gameObject());
         t.Frame();
     },
     "| A.OnDestroy B.OnDestroy |"},

    {"a template comes alive after its builder ran, parent first",
     [](LifecycleTest& t) {
         Resources::Register("Prefabs/Test/Pair", [&t](GameObject& root) {
             root.AddComponent<Recorder>(t.Log(), "Root", Hooks{"Awake", "OnEnable"});
             GameObject* child = GameObject::Create("Child", &root.transform());
             child->AddComponent<Recorder>(t.Log(), "Child", Hooks{"Awake", "OnEnable"});
             // Logged as the builder's last act, so any hook that ran too early would show up
             // before it.
             t.Log().Add("built");
         });
         GameObject* copy = Instantiate("Prefabs/Test/Pair");
         // Logged after Instantiate returns, which shows that the hooks ran inside that call. The
         // copy is named after the last part of the path.
         t.Log().Add(copy->name());
         // The registered builder holds a reference to this test's fixture, so it must not stay in
         // the registry after the case.
         Resources::ClearRegistry();
     },
     "built Root.Awake Root.OnEnable Child.Awake Child.OnEnable Pair"},
};

}  // namespace

TEST_F(LifecycleTest, OrderTable) {
    for (const LifecycleCase& c : kCases) {
        // Each case in a fresh world.
        log.Clear();
        // The old world is torn down before the next is built. Assigning a new App directly would
        // construct it while the old one still existed.
        app.reset();
        app = std::make_unique<App>();
        // Tearing down the old App writes the last case's OnDisable and OnDestroy lines into the
        // log, so it is emptied once more before the script starts.
        log.Clear();
        c.script(*this);
        EXPECT_EQ(log.Joined(), c.expected) << c.name;
    }
}

// Every object hears Quit, parent first, before any teardown begins; the teardown then runs from
// the child up.
TEST_F(LifecycleTest, QuitOrderIsQuitThenTeardownChildrenFirst) {
    const std::vector<std::string> hooks{"Quit", "OnDisable", "OnDestroy"};
    Recorder* p = Make("P", hooks);
    Make("C", hooks, &p->transform());
    Frame();
    // Drops the mark left by the frame above, so the comparison covers the shutdown alone.
    log.Clear();
    app->Shutdown();
    EXPECT_EQ(log.Joined(), "P.Quit C.Quit C.OnDisable C.OnDestroy P.OnDisable P.OnDestroy");
}

// Empty components that serve as types to look up. Other is never attached to an object, so
// searching for it has to fail.
class Marker : public Component {};
class Other : public Component {};

TEST_F(LifecycleTest, LookupsSkipInactiveUnlessAskedAndSkipPendingDestroy) {
    GameObject* root = GameObject::Create("Root");
    GameObject* hidden = GameObject::Create("Hidden", &root->transform());
    Marker* deep = hidden->AddComponent<Marker>();
    hidden->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), deep);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Marker>(true), deep);
    EXPECT_FALSE(hidden->activeInHierarchy());
    EXPECT_FALSE(hidden->activeSelf());

    // activeSelf is the object's own switch, while activeInHierarchy also needs its parents to be
    // on. Switching the root off changes only the second for the child, and switching it on again
    // brings the child back.
    hidden->SetActive(true);
    root->SetActive(false);
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_FALSE(hidden->activeInHierarchy());
    root->SetActive(true);
    EXPECT_EQ(FindObjectOfType<Marker>(), deep);
    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    // The upward search starts at the object itself, so it finds the object's own transform before
    // the parent's.
    EXPECT_EQ(hidden->GetComponentInParent<Transform>(), &hidden->transform());
    EXPECT_EQ(deep->GetComponentInParent<Other>(), nullptr);
    // Find accepts a path from the root as well as the bare name of a nested object.
    EXPECT_EQ(World::Current()->Find("Root/Hidden"), hidden);
    EXPECT_EQ(World::Current()->Find("Hidden"), hidden);

    hidden->SetTag("Smashable");
    EXPECT_EQ(World::Current()->FindWithTag("Smashable"), hidden);
    EXPECT_TRUE(deep->CompareTag("Smashable"));

    // No frame runs after this: lookups drop the component as soon as it is marked, even when
    // inactive ones are included.
    Destroy(deep);
    EXPECT_EQ(FindObjectOfType<Marker>(true), nullptr) << "pending-destroy components are not found";
    EXPECT_EQ(hidden->GetComponent<Marker>(), nullptr);
}

TEST_F(LifecycleTest, WeakRefAnswersNullOnceTheObjectIsGone) {
    GameObject* o = GameObject::Create("Ads");
    Marker* m = o->AddComponent<Marker>();
    WeakRef<Marker> ref(m);
    WeakRef<GameObject> objectRef(o);
    Destroy(o);
    // Destroy only marks the object, so the two answers differ until the frame ends: IsAlive still
    // holds, while IsUsable is already false.
    EXPECT_TRUE(ref.IsAlive()) << "alive until the end of the frame";
    EXPECT_FALSE(ref.IsUsable());
    Frame();
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(WeakRef<Marker>().IsAlive());
    EXPECT_EQ(World::Current()->objectCount(), 0);
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedAlone) {
    GameObject* o = GameObject::Create("A");
    // The request is ignored: the object still lives after a full frame, when a destroy would have
    // been carried out.
    Destroy(&o->transform());
    Frame();
    EXPECT_TRUE(o->IsAlive());
    EXPECT_EQ(World::Current()->objectCount(), 1);
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    Recorder* a = Make("A", {"Update"});
    Make("B", {"Update"});
    // Recorder logs before it runs the action, so A.Update appears although it throws. B still
    // updates in the same frame, and A is called again in the next.
    a->actions["Update"] = [](Recorder&) { throw std::runtime_error("boom"); };
    Frame(2);
    EXPECT_EQ(log.Joined(), "A.Update B.Update | A.Update B.Update |");
}

TEST_F(LifecycleTest, OnlyOverridingComponentsEnterDispatchLists) {
    // Behaviour check: a component without Update is never called, one with it is; both come alive.
    struct Counting : Component {
        int* updates;
        explicit Counting(int* u) : updates(u) {}
        void Update() override { ++*updates; }
    };
    int updates = 0;
    GameObject* o = GameObject::Create("A");
    o->AddComponent<Marker>();
    o->AddComponent<Counting>(&updates);
    Frame(3);
    // One call for each frame, the first included, since the component was already alive before
    // it.
    EXPECT_EQ(updates, 3);
}
