// Routines: every awaitable, time scale, stopping with the owner, and main-thread resumption.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/Routine.h"
#include "engine/World.h"
#include "tests/engine/EngineFixture.h"

using namespace Engine;
using BonkTest::EngineTest;
using BonkTest::EventLog;

namespace {

/// A component whose routines write into a log. Routines are member functions taking what they need
/// by value (see Routine.h on lambdas).
class Runner : public Component {
public:
    // The log is held by reference, so it must outlive the component and the routines that write
    // to it.
    explicit Runner(EventLog& log) : m_log(log) {}
    void Update() override { m_log.Add("Update"); }
    void LateUpdate() override { m_log.Add("LateUpdate"); }

    // The pointer is copied into the coroutine's frame, but the int it points to is not: the
    // caller must keep that int alive until the routine has finished or been stopped.
    Routine WaitScaled(float seconds, int* resumedAtFrame) {
        co_await WaitForSeconds(seconds);
        *resumedAtFrame = Time::frameCount();
    }
    Routine WaitReal(float seconds, int* resumedAtFrame) {
        co_await WaitForSecondsRealtime(seconds);
        *resumedAtFrame = Time::frameCount();
    }
    // The first entry is written inside StartRoutine, before any wait. NextFrame resumes between
    // Update and LateUpdate, and EndOfFrame resumes after LateUpdate of the same frame.
    Routine Steps() {
        m_log.Add("r0");
        co_await NextFrame();
        m_log.Add("r1");
        co_await EndOfFrame();
        m_log.Add("eof");
        co_await NextFrame();
        m_log.Add("r2");
    }
    Routine Forever(int* ticks, bool* frameDestroyed) {
        // The loop never ends, so the guard's destructor can run only when the suspended coroutine
        // is destroyed. That makes the flag proof that the frame was freed and not merely left
        // unresumed.
        struct Guard {
            bool* flag;
            ~Guard() { *flag = true; }
        } guard{frameDestroyed};
        for (;;) {
            ++*ticks;
            co_await NextFrame();
        }
    }
    Routine Until(bool* flag, int* resumedAtFrame) {
        co_await WaitUntil([flag] { return *flag; });
        *resumedAtFrame = Time::frameCount();
    }
    // Only the inner lambda runs on the worker; the code after co_await is back on the main
    // thread. The test can therefore poll the result from its frame loop without a lock.
    Routine Worker(std::thread::id* workerThread, std::thread::id* resumeThread, int* result) {
        auto task = RunOnWorker([workerThread] {
            *workerThread = std::this_thread::get_id();
            return 41 + 1;
        });
        *result = co_await task;
        *resumeThread = std::this_thread::get_id();
    }
    Routine WorkerThrows(std::string* caught) {
        try {
            // The explicit int return type gives the task a value type, since a lambda that only
            // throws would be deduced as void. The exception crosses threads and comes out of the
            // co_await, where the catch sees it.
            auto task = RunOnWorker([]() -> int { throw std::runtime_error("decode failed"); });
            co_await task;
        } catch (const std::exception& e) {
            *caught = e.what();
        }
    }
    // The tag is taken by value so that it lives in the coroutine's frame and is still valid after
    // the suspension.
    Routine Child(std::string tag) {
        m_log.Add(tag + ".begin");
        co_await NextFrame();
        m_log.Add(tag + ".end");
    }
    Routine InstantChild() {
        m_log.Add("instant");
        // With no co_await in the body, this statement is what makes the function a coroutine.
        co_return;
    }
    Routine Parent() {
        co_await Child("c1");
        m_log.Add("after c1");
        co_await InstantChild();
        m_log.Add("after instant");
    }
    Routine StopsItself() {
        m_log.Add("before");
        // The routine stops itself while it is still running, so its frame cannot be destroyed
        // yet. It carries on to the next co_await and is never resumed from there.
        StopAllRoutines();
        co_await NextFrame();
        m_log.Add("never");
    }

private:
    EventLog& m_log;
};

class RoutineTest : public EngineTest {
protected:
    Runner* MakeRunner(const char* name = "R") { return GameObject::Create(name)->AddComponent<Runner>(log); }
    /// Log lines other than Update/LateUpdate.
    std::string RoutineLines() const {
        // The frame marks "|" stay in the result, so expected strings still show in which frame a
        // line was written.
        std::string out;
        for (const auto& l : log.lines) {
            if (l == "Update" || l == "LateUpdate") continue;
            if (!out.empty()) out += ' ';
            out += l;
        }
        return out;
    }
};

}  // namespace

TEST_F(RoutineTest, ScaledWaitTakesFourTimesAsManyFramesAtQuarterSpeed) {
    struct Case {
        float scale;
        int expectedFrames;
    };
    // A frame lasts 1/60 s, so a wait of one scaled second takes 60 / scale frames: 60 / 0.25 =
    // 240.
    for (const Case c : {Case{1.f, 60}, Case{0.25f, 240}, Case{2.f, 30}}) {
        // The old App is destroyed first; assigning the new one directly would construct it while
        // the old one was still alive.
        app.reset();
        app = std::make_unique<App>();
        Time::SetTimeScale(c.scale);
        Runner* r = MakeRunner();
        int resumed = -1;
        r->StartRoutine(r->WaitScaled(1.f, &resumed));
        // Stopping one frame short and then running one more pins the exact frame, so resuming
        // early fails as surely as resuming late.
        Frame(c.expectedFrames - 1);
        EXPECT_EQ(resumed, -1) << "scale " << c.scale;
        Frame();
        EXPECT_EQ(resumed, c.expectedFrames) << "scale " << c.scale;
    }
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTimeScale) {
    Time::SetTimeScale(0.25f);
    Runner* r = MakeRunner();
    int resumed = -1;
    r->StartRoutine(r->WaitReal(0.5f, &resumed));
    // Half a second is 30 frames in real time. If the wait obeyed the time scale it would need
    // 120, and the 40 frames run here would end first.
    Frame(40);
    EXPECT_EQ(resumed, 30);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameResumeInTheirSteps) {
    Runner* r = MakeRunner();
    // This frame gets the component's start out of the way, so that the cleared log holds only the
    // order being checked.
    Frame();  // started
    log.Clear();
    r->StartRoutine(r->Steps());
    Frame(2);
    EXPECT_EQ(log.Joined(), "r0 Update r1 LateUpdate eof | Update r2 LateUpdate |");
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameAndSkipsWhenAlreadyTrue) {
    Runner* r = MakeRunner();
    bool flag = false;
    int resumed = -1;
    r->StartRoutine(r->Until(&flag, &resumed));
    Frame(3);
    EXPECT_EQ(resumed, -1);
    flag = true;
    Frame();
    EXPECT_EQ(resumed, 4);

    int instant = -1;
    r->StartRoutine(r->Until(&flag, &instant));
    // No frame has run since the start, so the count is still 4: the routine went straight through
    // its wait inside StartRoutine.
    EXPECT_EQ(instant, 4) << "a condition that already holds does not suspend";
}

TEST_F(RoutineTest, RoutineStopsWhenOwnerIsDestroyedOrObjectSwitchedOffButNotWhenComponentDisabled) {
    enum class Stopper { DestroyObject, DestroyComponent, SwitchObjectOff, SwitchParentOff, StopRoutine, StopAll };
    for (Stopper how : {Stopper::DestroyObject, Stopper::DestroyComponent, Stopper::SwitchObjectOff,
                        Stopper::SwitchParentOff, Stopper::StopRoutine, Stopper::StopAll}) {
        app.reset();
        app = std::make_unique<App>();
        GameObject* parent = GameObject::Create("P");
        Runner* r = GameObject::Create("R", &parent->transform())->AddComponent<Runner>(log);
        int ticks = 0;
        bool destroyed = false;
        RoutineHandle h = r->StartRoutine(r->Forever(&ticks, &destroyed));
        ASSERT_TRUE(h);
        Frame(3);
        // One tick comes from StartRoutine and three from the frames. A routine that survived the
        // stop would reach 7 after the next three.
        ASSERT_EQ(ticks, 4);
        switch (how) {
            case Stopper::DestroyObject: Destroy(&r->gameObject()); break;
            case Stopper::DestroyComponent: Destroy(r); break;
            case Stopper::SwitchObjectOff: r->gameObject().SetActive(false); break;
            case Stopper::SwitchParentOff: parent->SetActive(false); break;
            case Stopper::StopRoutine: r->StopRoutine(h); break;
            case Stopper::StopAll: r->StopAllRoutines(); break;
        }
        Frame(3);
        EXPECT_EQ(ticks, 4) << "case " << static_cast<int>(how);
        EXPECT_TRUE(destroyed) << "the coroutine frame is destroyed, case " << static_cast<int>(how);
        EXPECT_FALSE(World::Current()->routines().IsRunning(h));
    }

    // Disabling only the component keeps its routines going.
    Runner* r = MakeRunner();
    int ticks = 0;
    bool destroyed = false;
    r->StartRoutine(r->Forever(&ticks, &destroyed));
    r->SetEnabled(false);
    Frame(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(destroyed);
    app.reset();  // the routine points at this test's locals: end it while they exist
    EXPECT_TRUE(destroyed);
}

TEST_F(RoutineTest, WorkerTaskRunsOffThreadAndResumesOnMainThreadWithResult) {
    Runner* r = MakeRunner();
    std::thread::id workerThread, resumeThread;
    int result = 0;
    r->StartRoutine(r->Worker(&workerThread, &resumeThread, &result));
    // A result of 0 means not finished, which works because the expected value is 42. The short
    // sleep gives the worker real time, and the cap of 600 frames turns a lost task into a failure
    // instead of a hang.
    for (int i = 0; i < 600 && result == 0; ++i) {
        Frame();
        if (result == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, 42);
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_EQ(resumeThread, std::this_thread::get_id());

    std::string caught;
    r->StartRoutine(r->WorkerThrows(&caught));
    for (int i = 0; i < 600 && caught.empty(); ++i) {
        Frame();
        if (caught.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(caught, "decode failed");
}

TEST_F(RoutineTest, AwaitingChildRoutinesRunsThemInSequence) {
    Runner* r = MakeRunner();
    r->StartRoutine(r->Parent());
    Frame(2);
    // The first entry comes from StartRoutine and the other four from frame one: the parent goes
    // on in the frame its child ends, and awaiting a routine that never suspends costs no extra
    // frame.
    EXPECT_EQ(RoutineLines(), "c1.begin c1.end after c1 instant after instant | |");
}

TEST_F(RoutineTest, ChildStopsWithItsParent) {
    Runner* r = MakeRunner();
    RoutineHandle parent = r->StartRoutine(r->Parent());
    // The parent and the child it awaits count as two routines, and stopping the parent must
    // remove both.
    EXPECT_EQ(World::Current()->routines().count(), 2);
    r->StopRoutine(parent);
    EXPECT_EQ(World::Current()->routines().count(), 0);
    Frame(2);
    EXPECT_EQ(RoutineLines(), "c1.begin | |");
}

TEST_F(RoutineTest, StartRefusedOnInactiveObjectAndSelfStopEndsAtNextSuspension) {
    Runner* r = MakeRunner();
    r->gameObject().SetActive(false);
    int ticks = 0;
    bool destroyed = false;
    // Calling Forever only creates the coroutine; its body waits for StartRoutine to run it. The
    // refusal shows as an empty handle, and the destroyed flag is not checked because the guard
    // was never built.
    EXPECT_FALSE(r->StartRoutine(r->Forever(&ticks, &destroyed)));
    EXPECT_EQ(ticks, 0) << "a refused routine never runs";
    EXPECT_EQ(World::Current()->routines().count(), 0);

    r->gameObject().SetActive(true);
    log.Clear();
    RoutineHandle h = r->StartRoutine(r->StopsItself());
    // The routine stopped itself before StartRoutine returned, so the handle it gives back is
    // already finished.
    EXPECT_FALSE(World::Current()->routines().IsRunning(h));
    Frame(2);
    EXPECT_EQ(RoutineLines(), "before | |");
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
    // Awaiting a handle waits for a routine that is already running under another component,
    // unlike awaiting a Routine, which starts a child.
    struct Waiter : Component {
        Routine WaitFor(RoutineHandle other, int* doneAt) {
            co_await other;
            *doneAt = Time::frameCount();
        }
    };
    Runner* r = MakeRunner();
    int resumed = -1;
    RoutineHandle slow = r->StartRoutine(r->WaitScaled(0.1f, &resumed));  // 6 frames
    Waiter* w = GameObject::Create("W")->AddComponent<Waiter>();
    int doneAt = -1;
    w->StartRoutine(w->WaitFor(slow, &doneAt));
    Frame(10);
    EXPECT_EQ(resumed, 6);
    // The waiter may continue in the frame the other routine ends or in the one after; the test
    // accepts both.
    EXPECT_GE(doneAt, 6);
    EXPECT_LE(doneAt, 7);
}
