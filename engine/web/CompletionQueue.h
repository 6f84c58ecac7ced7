#pragma once
// A synchronised first-in-first-out queue: the hand-over point from the network thread (which pushes
// completed work) to the main thread (which drains it once per frame).
//
// A producer that knows a value is on its way (the network thread, when an answer starts to arrive) may say so
// with Announce: a thread sleeping in WaitForItems then wakes at once and waits a short while without
// sleeping, so its own wake-up overlaps the producer's remaining work (reading and decoding the answer)
// instead of following it, and the Push finds nobody to wake.
//
// Ownership: owns the queued values. Push and Announce from any thread; Drain from one thread (the main thread).
#include <atomic>
#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

/// Thread-safe FIFO of T.
template <class T>
class CompletionQueue {
public:
    /// Appends a value. Any thread.
    void Push(T value) {
        bool sleeping;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_items.push_back(std::move(value));
            m_pushed.fetch_add(1, std::memory_order_release);
            sleeping = m_sleeping;
        }
        if (sleeping) m_arrived.notify_one();
    }
    /// Says a value will be pushed soon: a thread sleeping in WaitForItems wakes now and waits for it up to
    /// ANNOUNCED_WAIT without sleeping again. A hint only: a value announced but never pushed costs the waiter
    /// that short wait, nothing more. Any thread.
    void Announce() {
        bool sleeping;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_announced = true;
            sleeping = m_sleeping;
        }
        if (sleeping) m_arrived.notify_one();
    }
    /// How long a waiter woken by Announce waits for the value without sleeping (about ten times what the
    /// network thread needs to read and decode a small answer).
    static constexpr std::chrono::microseconds ANNOUNCED_WAIT{300};
    /// Sleeps until a value is queued or `timeout` has passed; answers whether one is queued. For a loop that
    /// has nothing else to do until an answer arrives (a benchmark's or tool's pump); the game's frame never
    /// waits here. One waiting thread at a time.
    /// After an Announce it waits up to ANNOUNCED_WAIT without sleeping (yielding the core between looks);
    /// it never does so while nothing is announced, so waiting for a slow server costs no core.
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
            if (Clock::now() >= end) return false;
            m_sleeping = true;
            m_arrived.wait_until(guard, end);
            m_sleeping = false;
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
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<T> m_items;
    std::vector<T> m_draining;
    std::atomic<uint64_t> m_pushed{0};  // values pushed so far: what an announced wait watches
    bool m_announced = false;           // an Announce not yet seen by a waiter
    bool m_sleeping = false;            // a waiter sleeps on m_arrived
};

}  // namespace Engine
