#pragma once
// A synchronised first-in-first-out queue: the hand-over point from the network thread (which pushes
// completed work) to the main thread (which drains it once per frame).
//
// Ownership: owns the queued values. Push from any thread; Drain from one thread (the main thread).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {

/// Thread-safe FIFO of T.
template <class T>
class CompletionQueue {
public:
    /// Appends a value. Any thread.
    void Push(T value) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_items.push_back(std::move(value));
        }
        m_arrived.notify_one();
    }
    /// Sleeps until a value is queued or `timeout` has passed; answers whether one is queued. For a loop that
    /// has nothing else to do until an answer arrives (a benchmark's or tool's pump); the game's frame never
    /// waits here. One waiting thread at a time.
    template <class Rep, class Period>
    bool WaitForItems(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_arrived.wait_for(guard, timeout, [this] { return !m_items.empty(); });
    }
    /// Calls `fn` with every queued value in arrival order, outside the lock (so `fn` may Push again;
    /// those values wait for the next drain). Answers how many were handled.
    template <class F>
    int Drain(F&& fn) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_items.empty()) return 0;
            m_draining.swap(m_items);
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
};

}  // namespace Engine
