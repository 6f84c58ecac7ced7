/*
 * Drives coroutines from the frame loop: starting one runs it to its first wait, the awaiters
 * record that wait in its promise, and the two resume steps test recorded waits and continue those
 * that are over. Entries sit in a vector and are addressed by index while routines run, so
 * stopping one only empties its slot; slots are erased once no pass or resume is in progress. Work
 * for other threads goes through a small pool guarded by its own mutex. The scheduler itself takes
 * no lock, so its calls must stay on one thread.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace Engine {
namespace {

// Waits stamped after a step began are not resumed by that step (a routine that waits again while
// being resumed waits for the next step).
uint64_t s_waitSequence = 0;

// Tolerance for time waits: float frame deltas summed in double drift by far less than this.
constexpr double TIME_TOLERANCE = 1e-6;

/// A few long-lived threads that run RunOnWorker jobs. Joined at process exit.
class WorkerPool {
public:
    static WorkerPool& Instance() {
        static WorkerPool pool;
        return pool;
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Spawning under the lock keeps two simultaneous first posts from both creating
            // threads. The new threads block on the mutex until this job is queued.
            if (m_threads.empty()) Spawn();
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }
    // Jobs already queued still run before the join returns, because Run leaves only when the stop
    // flag is set and the queue is empty.
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // Joined without the lock, since the workers need it to drain the queue and exit.
        for (auto& t : m_threads) t.join();
    }

private:
    void Spawn() {
        // hardware_concurrency() may answer 0, which the clamp turns into 2 threads; 6 gives 3,
        // and 16 gives 8, cut to 4.
        const unsigned n = std::clamp(std::thread::hardware_concurrency() / 2u, 2u, 4u);
        for (unsigned i = 0; i < n; ++i) m_threads.emplace_back([this] { Run(); });
    }
    void Run() {
        for (;;) {
            // Declared inside the loop so a finished job's captures are released before the thread
            // sleeps again.
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_stop && m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();  // the job catches its own exceptions (WorkerTask)
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

}  // namespace

// ------------------------------------------------------------------ detail

void detail::PostToWorker(std::function<void()> job) { WorkerPool::Instance().Post(std::move(job)); }

// Call this after the wait's own data is set. The stamp orders waits against passes: if a pass
// began at 7, a wait begun during it gets 8 or more and is skipped by that pass.
void detail::BeginWait(Routine::promise_type& promise, WaitKind kind) {
    promise.waitKind = kind;
    promise.waitSequence = ++s_waitSequence;
    promise.waitFrame = Time::frameCount();
}

// ------------------------------------------------------------------ Routine

void Routine::promise_type::unhandled_exception() noexcept {
    // Rethrows the exception in flight to tell its type. Once this returns, the coroutine goes to
    // its final suspend point, so ResumeEntry sees it as done and continues its waiters as after a
    // normal end.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Write(LogSeverity::Error, "Engine", std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Write(LogSeverity::Error, "Engine", "routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// Answering false lets the parent run on without suspending; true leaves it suspended until the
// child has ended.
bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    RoutineScheduler* scheduler = parent.promise().scheduler;
    if (!child) return false;
    if (!scheduler) {  // not started through StartRoutine: nothing can resume it later
        child.destroy();
        child = {};
        return false;
    }
    childId = scheduler->StartChild(parent.promise().id, std::exchange(child, {}));
    if (childId == 0) return false;  // finished without suspending
    parent.promise().waitRoutine = childId;
    detail::BeginWait(parent.promise(), detail::WaitKind::Routine);
    return true;
}

// Stores an absolute deadline: 0.5 s awaited at time 2.0 gives 2.5, so later changes of time scale
// only affect how fast the clock gets there.
void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().waitUntil = Time::timeAsDouble() + static_cast<double>(seconds);
    detail::BeginWait(h.promise(), detail::WaitKind::ScaledTime);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().waitUntil = Time::unscaledTimeAsDouble() + static_cast<double>(seconds);
    detail::BeginWait(h.promise(), detail::WaitKind::RealTime);
}

// Ready at once for an empty handle, an ended routine or no current world, where no scheduler
// could end the wait.
bool RoutineAwaiter::await_ready() const {
    RoutineScheduler* scheduler = RoutineScheduler::Current();
    return !scheduler || !scheduler->IsRunning(handle);
}

// ------------------------------------------------------------------ RoutineScheduler

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineScheduler* RoutineScheduler::Current() {
    World* w = World::Current();
    return w ? &w->routines() : nullptr;
}

// Ids start at 1, so 0 can mean "none". An emptied slot that awaits compaction is not found
// either.
int RoutineScheduler::FindIndex(uint64_t id) const {
    if (id == 0) return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id && m_entries[i].handle) return static_cast<int>(i);
    }
    return -1;
}

// A routine told to stop counts as ended even while its frame is still executing.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const int i = FindIndex(handle.id);
    return i >= 0 && !m_entries[static_cast<size_t>(i)].stop;
}

int RoutineScheduler::count() const {
    int n = 0;
    for (const Entry& e : m_entries) n += (e.handle && !e.stop) ? 1 : 0;
    return n;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    // Takes the frame out of `routine`, whose destructor would otherwise destroy it on return.
    std::coroutine_handle<Routine::promise_type> h = std::exchange(routine.m_handle, {});
    if (!h) return {};
    const uint64_t id = m_nextId++;
    // Set before the first resume, because the body may await a child straight away and that needs
    // both values.
    h.promise().scheduler = this;
    h.promise().id = id;
    m_entries.push_back(Entry{id, 0, h, &owner, false, false});
    ResumeEntry(m_entries.size() - 1);
    // When called from inside a routine the depth is above 0, and outer calls still hold indices
    // that compaction would shift.
    if (m_passDepth == 0 && m_needsCompact) Compact();
    return RoutineHandle{id};
}

uint64_t RoutineScheduler::StartChild(uint64_t parentId, std::coroutine_handle<Routine::promise_type> child) {
    const int parentIndex = FindIndex(parentId);
    if (parentIndex < 0) {
        child.destroy();
        return 0;
    }
    const uint64_t id = m_nextId++;
    child.promise().scheduler = this;
    child.promise().id = id;
    // Copied out before push_back, which may reallocate the entries.
    Component* owner = m_entries[static_cast<size_t>(parentIndex)].owner;
    m_entries.push_back(Entry{id, parentId, child, owner, false, false});
    ResumeEntry(m_entries.size() - 1);
    // 0 tells ChildAwaiter that the child is already over, so the parent must not wait for it.
    return IsRunning(RoutineHandle{id}) ? id : 0;
}

// Runs one routine to its next suspension, then cleans up if it finished or was told to stop
// meanwhile. The raised depth keeps `index` valid through nested starts, stops and resumes.
void RoutineScheduler::ResumeEntry(size_t index) {
    ++m_passDepth;
    std::coroutine_handle<Routine::promise_type> h = m_entries[index].handle;
    m_entries[index].running = true;
    h.promise().waitKind = detail::WaitKind::None;
    h.promise().predicate = nullptr;
    // A WorkerTask being awaited holds its own reference to the state, so its result survives this
    // reset.
    h.promise().worker.reset();
    h.resume();
    // The vector may have grown while the routine ran: index again.
    Entry& e = m_entries[index];
    e.running = false;
    const bool finished = h.done();
    const uint64_t id = e.id;
    if (finished || e.stop) {
        e.stop = false;
        StopIndex(index);
    }
    if (finished) {
        // Parents waiting for this child continue at once, like a call returning.
        for (size_t j = 0; j < m_entries.size(); ++j) {
            Entry& w = m_entries[j];
            // A parent whose child finished within the co_await itself is still running here; it
            // continues through await_suspend answering false instead.
            if (!w.handle || w.running || w.stop) continue;
            auto& p = w.handle.promise();
            if (p.waitKind == detail::WaitKind::Routine && p.waitRoutine == id && !w.owner->IsPendingDestroy()) {
                ResumeEntry(j);
            }
        }
    }
    --m_passDepth;
}

// Destroys the frame now, or flags it if it is executing, and then stops its children recursively:
// stopping 3 also stops its child 4 and 4's child 5.
void RoutineScheduler::StopIndex(size_t index) {
    Entry& e = m_entries[index];
    if (!e.handle) return;
    if (e.running) {  // cannot destroy a frame that is executing: finish at its next suspension
        e.stop = true;
        return;
    }
    std::coroutine_handle<Routine::promise_type> h = e.handle;
    const uint64_t id = e.id;
    // Emptied before destroy(), so destructors of the routine's locals that call back in find this
    // entry already ended.
    e.handle = {};
    e.stop = true;
    m_needsCompact = true;
    h.destroy();
    for (size_t j = 0; j < m_entries.size(); ++j) {
        // Routines started directly have parent 0, which is no routine's id, so they never match.
        if (m_entries[j].parent == id) StopIndex(j);
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    const int i = FindIndex(handle.id);
    if (i >= 0) StopIndex(static_cast<size_t>(i));
    if (m_passDepth == 0 && m_needsCompact) Compact();
}

void RoutineScheduler::StopAllOwnedBy(const Component& owner) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Children share their parent's owner and may already have been stopped along with it; the
        // handle test skips them.
        if (m_entries[i].owner == &owner && m_entries[i].handle) StopIndex(i);
    }
    if (m_passDepth == 0 && m_needsCompact) Compact();
}

// Shifts the indices of later entries, hence the callers' check that the depth is 0.
void RoutineScheduler::Compact() {
    std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
    m_needsCompact = false;
}

void RoutineScheduler::Clear() {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.handle && !e.running) {
            auto h = e.handle;
            e.handle = {};
            h.destroy();
        }
    }
    m_entries.clear();
    m_needsCompact = false;
}

template <class Ready>
void RoutineScheduler::ResumePass(Ready ready) {
    ++m_passDepth;
    const uint64_t passSequence = s_waitSequence;
    // Routines started during the pass land past n; they have already run to their first wait.
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n && i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.handle || e.running || e.stop) continue;
        auto& p = e.handle.promise();
        if (p.waitSequence > passSequence || p.waitKind == detail::WaitKind::None) continue;
        // The wait stays recorded; the routine is merely passed over.
        if (e.owner->IsPendingDestroy()) continue;
        bool go = false;
        try {
            // A predicate is caller code and may start routines, which can move the entries; the
            // steps after it therefore use `i`, not `e`.
            go = ready(p);
        } catch (...) {
            Log::Write(LogSeverity::Error, "Engine", "routine wait condition threw; the routine is stopped");
            StopIndex(i);
            continue;
        }
        if (go) ResumeEntry(i);
    }
    --m_passDepth;
    if (m_passDepth == 0 && m_needsCompact) Compact();
}

void RoutineScheduler::ResumeWaiting() {
    // Read once, so each wait in this pass is measured against the same frame and clocks.
    const int frame = Time::frameCount();
    const double scaled = Time::timeAsDouble();
    const double real = Time::unscaledTimeAsDouble();
    ResumePass([&](Routine::promise_type& p) {
        using detail::WaitKind;
        switch (p.waitKind) {
            case WaitKind::NextFrame: return p.waitFrame < frame;
            // The frame test makes even a wait of 0 seconds last until a later frame. With a
            // deadline of 2.5, a clock at 2.4999995 passes thanks to the tolerance.
            case WaitKind::ScaledTime: return p.waitFrame < frame && scaled + TIME_TOLERANCE >= p.waitUntil;
            case WaitKind::RealTime: return p.waitFrame < frame && real + TIME_TOLERANCE >= p.waitUntil;
            case WaitKind::Predicate: return p.waitFrame < frame && p.predicate && p.predicate();
            // The acquire load pairs with the job's release store, so the result or exception
            // written before it is visible to the routine.
            case WaitKind::Worker: return p.waitFrame < frame && p.worker && p.worker->done.load(std::memory_order_acquire);
            // Catches routines that were stopped rather than finished, as ResumeEntry continues
            // waiters directly only after a finish.
            case WaitKind::Routine: return !IsRunning(RoutineHandle{p.waitRoutine});
            default: return false;
        }
    });
}

// No frame test here: the wait stamp alone keeps a wait begun during this step for the next one.
void RoutineScheduler::ResumeEndOfFrame() {
    ResumePass([](Routine::promise_type& p) { return p.waitKind == detail::WaitKind::EndOfFrame; });
}

}  // namespace Engine
