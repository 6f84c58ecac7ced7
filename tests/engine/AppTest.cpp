// The app loop: the one frame order, the fixed-step accumulator, pause/quit/low memory, cross-thread
// jobs, scenes and resources.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempFolder.h"

using namespace Engine;
using BonkTest::EventLog;
using BonkTest::Recorder;

namespace {

/// A frame system that records its slots.
class SlotRecorder : public FrameSystem {
public:
    // Only a reference is kept, so the log must outlive the system.
    explicit SlotRecorder(EventLog& log) : m_log(log) {}
    void PollInput() override { m_log.Add("Input"); }
    // Keeps the last step length and a running count, since the log alone cannot show how long a
    // step was.
    void FixedStep(float dt) override {
        m_log.Add("Physics");
        lastDt = dt;
        ++steps;
    }
    void DispatchContacts() override { m_log.Add("Contacts"); }
    void Animate(float) override { m_log.Add("Animate"); }
    void Layout() override { m_log.Add("Layout"); }
    void Render() override { m_log.Add("Render"); }
    void OnPause(bool paused) override { m_log.Add(paused ? "SysPause" : "SysResume"); }
    void OnShutdown() override { m_log.Add("SysShutdown"); }
    float lastDt = 0;
    int steps = 0;

private:
    EventLog& m_log;
};

class Stepper : public Component {
public:
    explicit Stepper(EventLog& log) : m_log(log) {}
    // Two waits in one routine: the first resumes among the updates of a frame, the second after
    // that same frame has been rendered.
    Routine Run() {
        co_await NextFrame();
        m_log.Add("Routine");
        co_await EndOfFrame();
        m_log.Add("EndOfFrame");
    }

private:
    EventLog& m_log;
};

class AppTest : public BonkTest::EngineTest {
protected:
    void SetUp() override { app->AddSystem(&slots); }
    // Scene and resource registrations are shared by the whole process; left in place, they would
    // leak into later tests and keep lambdas that refer to this fixture.
    void TearDown() override {
        app.reset();  // the system is a member: stop using it first
        SceneManager::ClearRegistry();
        Resources::ClearRegistry();
    }
    // The log belongs to the base class, which is built before this member, so the reference is
    // valid here.
    SlotRecorder slots{log};
};

}  // namespace

TEST_F(AppTest, OneFrameRunsEverySlotInTheDocumentedOrder) {
    Recorder* r = Make("C", {"Start", "FixedUpdate", "Update", "LateUpdate", "OnDestroy"});
    Stepper* s = GameObject::Create("S")->AddComponent<Stepper>(log);
    // Started outside a frame, so the routine's NextFrame wait ends in the very first Frame call,
    // right after C.Update.
    s->StartRoutine(s->Run());
    // Destroy does not act at once: the object lasts through the rest of the frame, and its
    // OnDestroy comes last, after EndOfFrame.
    r->actions["LateUpdate"] = [](Recorder& self) { Destroy(&self.gameObject()); };
    Frame();
    // C listens for FixedUpdate too, but none is logged: the physics step comes before its Start,
    // and it is gone by the second frame.
    EXPECT_EQ(log.Joined(),
              "Input Physics Contacts C.Start C.Update Routine C.LateUpdate Animate Layout Render EndOfFrame "
              "C.OnDestroy |");
    log.Clear();
    Frame();
    EXPECT_EQ(log.Joined(), "Input Physics Contacts Animate Layout Render |");
}

TEST_F(AppTest, FixedStepsFollowScaledTime) {
    struct Case {
        float scale;
        float frameDelta;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {1.f, 1.f / 60.f, 60, 60},    // one step per frame at the target rate
        {0.25f, 1.f / 60.f, 60, 15},  // slow motion: a step every fourth frame
        {0.f, 1.f / 60.f, 10, 0},     // frozen
        {1.f, 1.f / 30.f, 10, 20},    // a slow machine catches up with two steps per frame
        {1.f, 1.f, 1, 8},             // a stall: limited to 1/3 s, at most 8 steps
    };
    // Each case gets a new app, so no leftover part of a fixed step is carried from one into the
    // next.
    for (const Case& c : cases) {
        app.reset();
        app = std::make_unique<App>();
        app->AddSystem(&slots);
        slots.steps = 0;
        Time::SetTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i) app->Frame(c.frameDelta);
        EXPECT_EQ(slots.steps, c.expectedSteps) << "scale " << c.scale << " delta " << c.frameDelta;
        // With no step taken, lastDt would still hold the value of an earlier case.
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(slots.lastDt, 1.f / 60.f);
        }
    }
}

TEST_F(AppTest, PauseResumeQuitAndLowMemoryReachComponents) {
    // A weak reference, because the test asks about the component after Shutdown has destroyed it.
    WeakRef<Recorder> r = Make("C", {"Update", "Pause", "Resume", "Quit", "LowMemory", "OnDestroy"});
    Frame();
    log.Clear();

    app->SetPaused(true);
    app->SetPaused(true);  // no change, no second message
    const int frameBefore = Time::frameCount();
    Frame();
    EXPECT_EQ(Time::frameCount(), frameBefore) << "time stands still while paused";
    app->SetPaused(false);
    // A paused frame still polls input and still ends, as the bar shows, but C.Update is missing
    // from it.
    EXPECT_EQ(log.Joined(), "SysPause C.Pause Input | SysResume C.Resume");

    log.Clear();
    // The thread has finished before Frame runs, so the message is surely waiting by then, and it
    // is delivered ahead of everything else in that frame.
    std::thread([this] { app->SendLowMemory(); }).join();
    Frame();
    EXPECT_EQ(log.lines.front(), "C.LowMemory");

    log.Clear();
    app->RequestQuit();
    EXPECT_EQ(app->RunFrames(10), 0) << "a requested quit stops the loop";
    // The second call must change nothing: each shutdown message appears once in the log.
    // Components hear Quit first, then the systems shut down, and the objects are destroyed last.
    app->Shutdown();
    app->Shutdown();
    EXPECT_EQ(log.Joined(), "C.Quit SysShutdown C.OnDestroy");
    EXPECT_FALSE(r.IsAlive());
}

TEST_F(AppTest, JobsPostedFromOtherThreadsRunOnTheMainThreadNextFrame) {
    std::thread::id ranOn;
    int ranInFrame = 0;
    // Joining proves that the job was posted, while the 0 checked below proves that posting did
    // not run it.
    std::thread([&] {
        app->PostToMainThread([&] {
            ranOn = std::this_thread::get_id();
            ranInFrame = Time::frameCount();
        });
    }).join();
    EXPECT_EQ(ranInFrame, 0);
    Frame();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(ranInFrame, 1);
}

TEST_F(AppTest, SingleLoadReplacesTheSceneButKeepsSurvivors) {
    // Without the slot recorder the log holds only what the components report.
    app->RemoveSystem(&slots);
    SceneManager::RegisterScene("First", [this] {
        Make("Keeper", {"OnDestroy"});
        Make("Local", {"OnDestroy"});
    });
    SceneManager::RegisterScene("Second", [this] { Make("Fresh", {"Start"}); });
    SceneManager::LoadScene("First");  // outside a frame: at once
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    GameObject* keeper = World::Current()->Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // Moves the object out of First, so that replacing the scene does not take it along.
    DontDestroyOnLoad(keeper);

    Recorder* loader = Make("Loader", {"OnDestroy"});
    loader->actions["Update"] = [](Recorder&) {
        // The frame check limits this to a single request.
        if (Time::frameCount() == 1) SceneManager::LoadScene("Second");
    };
    log.Clear();
    Frame();  // the load happens at the end of this frame
    // Loader goes too, since it was made in the scene being replaced. Fresh exists by now but
    // starts only in the next frame.
    EXPECT_EQ(log.Joined(), "Local.OnDestroy Loader.OnDestroy |");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_EQ(World::Current()->Find("Keeper"), keeper);
    EXPECT_EQ(keeper->sceneHandle(), SURVIVING_SCENE_HANDLE);
    ASSERT_NE(World::Current()->Find("Fresh"), nullptr);
    Frame();
    EXPECT_EQ(log.Joined(), "Local.OnDestroy Loader.OnDestroy | Fresh.Start |");

    // An unknown name must leave the present scene in place.
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
}

TEST_F(AppTest, AdditiveAsyncLoadCompletesOverLaterFrames) {
    app->RemoveSystem(&slots);
    SceneManager::RegisterScene("Extra", [this] { Make("Added", {"Awake", "Start"}); });
    Make("Base", {"Start"});
    Frame();
    log.Clear();
    const int activeBefore = SceneManager::GetActiveScene().handle;

    auto op = SceneManager::LoadSceneAsync("Extra");
    bool called = false;
    op->AddCompletedListener([&](AsyncOperation& o) { called = o.isDone(); });
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.f);
    // The first frame only brings the operation to 0.9; the scene's objects are made in the
    // second.
    Frame();
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(World::Current()->Find("Added"), nullptr);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(called);
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(World::Current()->Find("Base"), nullptr) << "additive: nothing unloaded";
    EXPECT_EQ(SceneManager::GetActiveScene().handle, activeBefore);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    Frame();
    // The bar at the front is the waiting frame, in which nothing was created. Awake belongs to
    // the frame that completes the load and Start to the one after.
    EXPECT_EQ(log.Joined(), "| Added.Awake | Added.Start |");

    auto unload = SceneManager::UnloadSceneAsync("Extra");
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(World::Current()->Find("Added"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    // A failed load counts as done at once, so code waiting for isDone does not wait forever.
    auto bad = SceneManager::LoadSceneAsync("Missing");
    EXPECT_TRUE(bad->isDone());
    EXPECT_TRUE(bad->failed());
}

TEST_F(AppTest, TemplatesArePlacedBeforeTheyComeAlive) {
    // Writes what it finds in Awake to variables of the test, to show the state the object is in
    // at that moment and not later.
    struct Probe : Component {
        Vector3* seen;
        int* children;
        Probe(Vector3* s, int* c) : seen(s), children(c) {}
        void Awake() override {
            *seen = transform().position();
            *children = transform().childCount();
        }
    };
    Vector3 seen;
    // Starts at -1 so that an Awake that never ran differs from one that saw no children.
    int children = -1;
    // The child is added after the probe, yet Awake must already count it: nothing wakes until the
    // whole template is built and placed.
    Resources::Register("Prefabs/Probe", [&](GameObject& root) {
        root.AddComponent<Probe>(&seen, &children);
        GameObject::Create("Part", &root.transform());
    });
    GameObject* parent = GameObject::Create("Holder");
    GameObject* copy = Instantiate(Resources::Load("Prefabs/Probe"), Vector3(1, 2, 3), Quaternion::Identity(),
                                   &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seen, Vector3(1, 2, 3));
    EXPECT_EQ(children, 1);
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    EXPECT_NE(Instantiate("Prefabs/Probe"), copy) << "every call makes a fresh copy";
    EXPECT_EQ(Resources::Load("Prefabs/Unknown"), nullptr);
    EXPECT_EQ(Instantiate("Prefabs/Unknown"), nullptr);
}

TEST_F(AppTest, LoadTextReadsAssetsWithOrWithoutExtensionAndStaysInside) {
    BonkTest::TempFolder assets("bonk-assets");
    std::filesystem::create_directories(assets.Path() / "Configs");
    // The stream is a temporary, so the file is written out and closed by the end of the
    // statement, before anything reads it.
    std::ofstream(assets.Path() / "Configs" / "Localisation.txt") << "en,English";
    std::ofstream(assets.Path() / "secret.txt") << "outside";
    Application::SetAssetsPath((assets.Path() / "Configs").parent_path().string());

    EXPECT_EQ(Resources::LoadText("Configs/Localisation").value_or(""), "en,English");
    EXPECT_EQ(Resources::LoadText("Configs/Localisation.txt").value_or(""), "en,English");
    EXPECT_FALSE(Resources::LoadText("Configs/Missing").has_value());
    EXPECT_FALSE(Resources::LoadText("Configs/../../etc/passwd").has_value());
    EXPECT_FALSE(Resources::LoadText("/etc/passwd").has_value());

    // Binary bytes come back exactly, however long; a folder of the same name is passed over for the file.
    std::string bytes;
    // Because 7 is odd, i * 7 % 256 runs through all 256 byte values, including zero and line
    // ends, which a text-mode or zero-terminated read could spoil.
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 % 256);
    std::ofstream(assets.Path() / "Configs" / "blob.bytes", std::ios::binary) << bytes;
    EXPECT_EQ(Resources::LoadText("Configs/blob").value_or(""), bytes);
    std::filesystem::create_directories(assets.Path() / "Configs" / "Data");
    std::ofstream(assets.Path() / "Configs" / "Data.json") << "{}";
    EXPECT_EQ(Resources::LoadText("Configs/Data").value_or("folder"), "{}");
    std::ofstream(assets.Path() / "Configs" / "empty.txt");
    // An empty file is a found file: the fallback "missing" would appear only if LoadText had
    // returned nothing.
    EXPECT_EQ(Resources::LoadText("Configs/empty").value_or("missing"), "");
    // The path is shared by the process, so it is reset before the folder goes away.
    Application::SetAssetsPath("");
}
