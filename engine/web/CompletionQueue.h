#pragma once
// A synchronised first-in-first-out queue: the hand-over point from the network thread (which pushes
// completed work) to the main thread (which drains it once per frame).
//
// A thread with nothing else to do until a value comes (a benchmark's or tool's pump; the game's frame never
// does this) may sleep in WaitForItems. It wakes early when an answer is known to be on its way and then
// waits a short while without sleeping, so its own wake-up overlaps the network thread's remaining work
// (reading and decoding the answer) instead of following it, and the Push finds nobody to wake. It learns
// of an answer on its way from Announce (a producer's word), or from the kernel itself when the queue
// watches a transport's arrival descriptor (WatchArrivals): the answer's bytes reaching the socket wake the
// sleeper and the network thread together, so the network thread pays for no wake-up at all.
//
// Ownership: owns the queued values, its wake-up eventfd, and a weak reference to the transport it watches.
// Push and Announce from any thread; Drain, WaitForItems and WatchArrivals from one thread (the main thread).
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/web/WebRequest.h"

namespace Engine {

/// Thread-safe FIFO of T.
template <class T>
class CompletionQueue {
public:
    CompletionQueue() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~CompletionQueue() {
        if (m_wakeFd >= 0) ::close(m_wakeFd);
    }
    CompletionQueue(const CompletionQueue&) = delete;
    CompletionQueue& operator=(const CompletionQueue&) = delete;

    /// Appends a value. Any thread.
    void Push(T value) {
        bool sleeping;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_items.push_back(std::move(value));
            m_pushed.fetch_add(1, std::memory_order_release);
            sleeping = TakeSleeper();
        }
        if (sleeping) WakeSleeper();
    }
    /// Says a value will be pushed soon: a thread sleeping in WaitForItems wakes now (unless it watches a
    /// transport's arrivals, which woke it already) and waits for it up to ANNOUNCED_WAIT without sleeping
    /// again. A hint only: a value announced but never pushed costs the waiter
    /// that short wait, nothing more. Any thread.
    void Announce() {
        bool sleeping;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_announced = true;
            // A sleeper that watches arrivals has been woken by the kernel already, with the answer's bytes.
            sleeping = m_watched.expired() && TakeSleeper();
        }
        if (sleeping) WakeSleeper();
    }
    /// How long a waiter woken early waits for the value without sleeping (about ten times what the network
    /// thread needs to read and decode a small answer).
    static constexpr std::chrono::microseconds ANNOUNCED_WAIT{300};

    /// Lets WaitForItems also wake when `transport`'s arrival descriptor (WebTransport::ArrivalFd) turns
    /// readable, as if announced. Replaces the transport watched before; one without such a descriptor
    /// (or null) watches none. The transport is held weakly.
    void WatchArrivals(const std::shared_ptr<WebTransport>& transport) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_watched.lock() != transport) m_watched = transport;
    }

    /// Sleeps until a value is queued or `timeout` has passed; answers whether one is queued. For a loop that
    /// has nothing else to do until an answer arrives (a benchmark's or tool's pump); the game's frame never
    /// waits here. One waiting thread at a time. Woken early (see above) it waits up to ANNOUNCED_WAIT without
    /// sleeping, yielding the core between looks; it never does so while no answer is on its way, so waiting
    /// for a slow server costs no core.
    template <class Rep, class Period>
    bool WaitForItems(std::chrono::duration<Rep, Period> timeout) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
        std::unique_lock<std::mutex> guard(m_lock);
        while (true) {
            if (!m_items.empty()) return true;
            if (m_announced) {
                m_announced = false;
                const uint64_t seen = m_pushed.load(std::memory_order_relaxed);
                guard.unlock();
                const Clock::time_point until = std::min(end, Clock::now() + ANNOUNCED_WAIT);
                while (m_pushed.load(std::memory_order_acquire) == seen && Clock::now() < until)
                    std::this_thread::yield();
                guard.lock();
                continue;
            }
            const Clock::time_point now = Clock::now();
            if (now >= end) return false;
            m_sleeping = true;
            m_wakeSent = false;
            std::shared_ptr<WebTransport> watched = m_watched.lock();
            guard.unlock();
            const bool arriving = Sleep(watched ? watched->ArrivalFd() : -1, end - now);
            watched.reset();
            guard.lock();
            m_sleeping = false;
            if (arriving) m_announced = true;
        }
    }
    /// Calls `fn` with every queued value in arrival order, outside the lock (so `fn` may Push again;
    /// those values wait for the next drain). Answers how many were handled.
    template <class F>
    int Drain(F&& fn) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_items.empty()) return 0;
            m_draining.swap(m_items);
            m_announced = false;  // what was announced is in hand
        }
        int n = 0;
        for (auto& item : m_draining) {
            fn(item);
            ++n;
        }
        m_draining.clear();  // keeps its capacity: an idle frame allocates nothing
        return n;
    }
    /// Number of queued values. Any thread.
    std::size_t size() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_items.size();
    }

private:
    // Under m_lock: whether the caller is to wake the sleeper; one wake-up per sleep is enough.
    bool TakeSleeper() {
        if (!m_sleeping || m_wakeSent) return false;
        m_wakeSent = true;
        return true;
    }
    void WakeSleeper() const {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    // Takes what an arrival descriptor has to report (edge-triggered sockets: each report is used once).
    static bool TakeArrivals(int arrivalFd) {
        epoll_event events[16];
        bool any = false;
        while (true) {
            const int n = ::epoll_wait(arrivalFd, events, 16, 0);
            if (n > 0) any = true;
            if (n < 16) return any;
        }
    }
    // Sleeps on the wake-up eventfd and, when there is one, the arrival descriptor, at most `left`; answers
    // whether an answer started to arrive meanwhile. Reports older than this sleep are dropped first: they
    // belong to answers already handed over or being handed over (whose Push then wakes the sleeper).
    bool Sleep(int arrivalFd, std::chrono::steady_clock::duration left) const {
        if (arrivalFd >= 0) TakeArrivals(arrivalFd);
        // Without a wake-up eventfd (none could be made) nothing ends the sleep early: sleep in short slices.
        if (m_wakeFd < 0) left = std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(1));
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {arrivalFd, POLLIN, 0}};
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        const int ready = ::ppoll(fds, arrivalFd >= 0 ? 2 : 1, &wait, nullptr);
        if (ready <= 0) return false;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        return arrivalFd >= 0 && (fds[1].revents & POLLIN) && TakeArrivals(arrivalFd);
    }

    mutable std::mutex m_lock;
    const int m_wakeFd;  // written by Push or Announce, once per sleep of a waiter
    std::vector<T> m_items;
    std::vector<T> m_draining;
    std::atomic<uint64_t> m_pushed{0};  // values pushed so far: what an early-woken waiter watches
    bool m_announced = false;           // an answer on its way that no waiter has seen yet
    bool m_sleeping = false;            // a waiter sleeps in Sleep
    bool m_wakeSent = false;            // that sleep has been woken already
    std::weak_ptr<WebTransport> m_watched;
};

}  // namespace Engine
