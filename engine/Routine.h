#pragma once
// Routines: cooperative C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Engine::Routine Blink(Light* light) {
//       while (true) {
//           light->Toggle();
//           co_await Engine::WaitForSeconds(0.5f);                     // scaled game time
//       }
//   }
//   Engine::Routine Decode() {
//       auto task = Engine::RunOnWorker([text = m_text] { return Parse(text); });
//       Doc doc = co_await task;                // name the task first: see RunOnWorker
//       Use(doc);                                                      // back on the main thread
//   }
//   RoutineHandle h = StartRoutine(Blink(light));  ...  StopRoutine(h);
//
// Rules:
//  - A routine starts inside StartRoutine and runs to its first co_await. Every later resumption
//    happens on the main thread, in the frame steps named below (App.h has the whole frame order).
//  - Awaitables and when they resume:
//      WaitForSeconds(s)          scaled time (Time::time) has advanced by s: the routine step after
//                                 Update. At time scale 0.25 this takes four times as many frames.
//      WaitForSecondsRealtime(s)  unscaled time has advanced by s: the routine step.
//      NextFrame()                the routine step of the next frame.
//      EndOfFrame()               the end-of-frame step of this frame (after rendering).
//      WaitUntil(pred)/WaitWhile  does not suspend when the condition already holds; otherwise checked
//                                 once per frame in the routine step, from the next frame on.
//      RunOnWorker(fn)            runs fn on a worker thread; resumes in a routine step once fn has
//                                 returned, with fn's result (an exception thrown by fn is rethrown in
//                                 the routine). fn must not touch engine objects.
//      co_await someRoutine()     runs the child routine (same owner) and resumes when it ends; a
//                                 child that finishes without suspending does not suspend the parent.
//      co_await handle            resumes once the routine behind `handle` has ended.
//    Every wait except EndOfFrame, a satisfied WaitUntil and an instant child lasts at least until the
//    next frame.
//  - A routine ends when its body returns, when StopRoutine/StopAllRoutines is called, when its owner
//    is destroyed, and when the owner's OBJECT is switched off. Stopping destroys the coroutine frame
//    (locals are destroyed); a routine that stops itself is destroyed at its next suspension. Children
//    stop with their parent. Disabling only the component does not stop its routines.
//  - While the owner is pending destroy its routines are not resumed.
//  - An exception escaping a routine body is logged and ends that routine only.
//  - Lambdas as routines: captures live in the lambda object, not the coroutine frame, so pass what the
//    routine needs as parameters (taken by value) of a member function or a capture-less lambda.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class RoutineScheduler;

/// Identifies a started routine; empty (false) when a start was refused. Cheap to copy.
struct RoutineHandle {
    uint64_t id = 0;  ///< 0 = no routine.
    /// True when this names a routine (which may have ended since).
    explicit operator bool() const { return id != 0; }
    /// Same routine.
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {

/// What a suspended routine waits for.
enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, RealTime, EndOfFrame, Predicate, Worker, Routine };

/// Completion flag shared between a worker job and the routine awaiting it.
struct WorkerStateBase {
    std::atomic<bool> done{false};
    std::exception_ptr error;
    virtual ~WorkerStateBase() = default;
};

/// Result slot of a worker job.
template <class R>
struct WorkerState : WorkerStateBase {
    std::optional<R> value;
};
template <>
struct WorkerState<void> : WorkerStateBase {};

/// Queues `job` on the engine's worker threads (started on first use, joined at exit). Any thread.
void PostToWorker(std::function<void()> job);

}  // namespace detail

/// The return type of a routine body. Move-only; owns the coroutine until StartRoutine takes it
/// (a Routine that is never started is destroyed unrun).
class Routine {
public:
    /// Coroutine promise: the routine's wait state, read by the scheduler.
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        detail::WaitKind waitKind = detail::WaitKind::None;
        uint64_t waitSequence = 0;  // order of suspension; a step only resumes waits older than itself
        int waitFrame = 0;          // frame in which the wait began
        double waitUntil = 0.0;     // seconds on the scaled or unscaled clock
        std::function<bool()> predicate;
        std::shared_ptr<detail::WorkerStateBase> worker;
        uint64_t waitRoutine = 0;
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// True when this holds a coroutine not yet handed to StartRoutine.
    bool valid() const { return static_cast<bool>(m_handle); }

    /// `co_await child` inside a routine: starts the child under the same owner and waits for it.
    struct ChildAwaiter {
        std::coroutine_handle<promise_type> child;
        uint64_t childId = 0;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<promise_type> parent);
        void await_resume() const noexcept {}
    };
    /// Awaiting a Routine runs it as a child (see the file comment).
    ChildAwaiter operator co_await() && { return ChildAwaiter{std::exchange(m_handle, {})}; }

private:
    friend class RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {
/// Records a wait in the suspending routine's promise (stamps sequence and frame).
void BeginWait(Routine::promise_type& promise, WaitKind kind);
}  // namespace detail

/// Resumes once scaled game time has advanced by `seconds` (at least one frame later).
struct WaitForSeconds {
    float seconds;  ///< Scaled seconds to wait.
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

/// Resumes once unscaled (real) time has advanced by `seconds` (at least one frame later).
struct WaitForSecondsRealtime {
    float seconds;  ///< Real seconds to wait.
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the routine step of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::BeginWait(h.promise(), detail::WaitKind::NextFrame);
    }
    void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame, after rendering (or of the next frame when awaited in
/// that end-of-frame step itself).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::BeginWait(h.promise(), detail::WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

/// Resumes once `predicate()` answers true; checked once per frame in the routine step. Does not
/// suspend when it already holds. As with RunOnWorker, a predicate lambda written inside the `co_await`
/// expression must capture nothing with a destructor (GCC 12 destroys such captures twice): capture plain
/// pointers or values kept alive by the routine's own locals.
struct WaitUntil {
    std::function<bool()> predicate;  ///< Called on the main thread.
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        h.promise().predicate = std::move(predicate);
        detail::BeginWait(h.promise(), detail::WaitKind::Predicate);
    }
    void await_resume() const noexcept {}
};

/// Resumes once `predicate()` answers false (see WaitUntil).
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> p) : WaitUntil([q = std::move(p)] { return !q(); }) {}
};

/// Awaiting a handle: resumes once that routine has ended (at once if it already has).
struct RoutineAwaiter {
    RoutineHandle handle;  ///< The routine waited for.
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        h.promise().waitRoutine = handle.id;
        detail::BeginWait(h.promise(), detail::WaitKind::Routine);
    }
    void await_resume() const noexcept {}
};
/// `co_await handle` waits for the routine behind it to end.
inline RoutineAwaiter operator co_await(RoutineHandle handle) { return RoutineAwaiter{handle}; }

/// Awaitable of RunOnWorker: runs a function on a worker thread and yields its result on the main thread.
template <class R>
class WorkerTask {
public:
    /// Wraps `fn` (run when awaited).
    explicit WorkerTask(std::function<R()> fn) : m_fn(std::move(fn)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        m_state = std::make_shared<detail::WorkerState<R>>();
        h.promise().worker = m_state;
        detail::BeginWait(h.promise(), detail::WaitKind::Worker);
        detail::PostToWorker([state = m_state, fn = std::move(m_fn)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                } else {
                    state->value.emplace(fn());
                }
            } catch (...) {
                state->error = std::current_exception();
            }
            state->done.store(true, std::memory_order_release);
        });
    }
    R await_resume() {
        if (m_state->error) std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<R>) return std::move(*m_state->value);
    }

private:
    std::function<R()> m_fn;
    std::shared_ptr<detail::WorkerState<R>> m_state;
};

/// `co_await RunOnWorker(fn)`: fn runs on a worker thread; the routine resumes on the main thread with
/// fn's result. fn is copied/moved into the job; it must not touch engine objects.
/// Build the task in a named variable and then await it: GCC 12 destroys the captures of a lambda
/// temporary written inside the `co_await` expression twice (a use-after-free for non-trivial captures).
template <class F>
auto RunOnWorker(F fn) -> WorkerTask<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    return WorkerTask<R>(std::function<R()>(std::move(fn)));
}

/// Runs and resumes the routines of one World. Used by Component (start/stop) and App (the two
/// resume steps of the frame); game code does not call it directly.
/// Ownership: owns every started coroutine frame until the routine ends or is stopped.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes `routine`, owned by `owner`, and runs it to its first suspension. Empty handle if invalid.
    RoutineHandle Start(Component& owner, Routine routine);
    /// Stops one routine (and its children). Unknown ids are ignored.
    void Stop(RoutineHandle handle);
    /// Stops every routine owned by `owner`.
    void StopAllOwnedBy(const Component& owner);
    /// True while the routine behind `handle` has not ended.
    bool IsRunning(RoutineHandle handle) const;
    /// Number of routines not yet ended.
    int count() const;

    /// The routine step: resumes routines whose time, next-frame, predicate, worker or child wait is over.
    void ResumeWaiting();
    /// The end-of-frame step: resumes routines waiting for the end of the frame.
    void ResumeEndOfFrame();
    /// Destroys every routine (world teardown).
    void Clear();

    /// Adopts a child coroutine for `parent` (used by co_await on a Routine). Returns the child's id.
    uint64_t StartChild(uint64_t parentId, std::coroutine_handle<Routine::promise_type> child);
    /// The scheduler of the current world (for awaitables that need one). Null when no world exists.
    static RoutineScheduler* Current();

private:
    struct Entry {
        uint64_t id = 0;
        uint64_t parent = 0;
        std::coroutine_handle<Routine::promise_type> handle;
        Component* owner = nullptr;
        bool running = false;
        bool stop = false;
    };
    template <class Ready>
    void ResumePass(Ready ready);
    void ResumeEntry(size_t index);
    void StopIndex(size_t index);
    void Compact();
    int FindIndex(uint64_t id) const;

    std::vector<Entry> m_entries;
    uint64_t m_nextId = 1;
    int m_passDepth = 0;
    bool m_needsCompact = false;
};

}  // namespace Engine
