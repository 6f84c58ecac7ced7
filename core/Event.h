#pragma once
// Static multicast events: the kit's and the game's event hubs (CoreEvents, UIEvents, GameplayEvents, ...)
// are static Event<...> members.
//
//   struct CoreEvents { static inline ZDCore::Event<bool> highPriorityOnApplicationPause; };
//   CoreEvents::highPriorityOnApplicationPause.Subscribe(this, [this](bool p) { OnPause(p); });  // comes alive
//   CoreEvents::highPriorityOnApplicationPause.Unsubscribe(this);                                // destroyed
//   CoreEvents::highPriorityOnApplicationPause.Raise(true);
//
// Rules:
//  - The subscriber list is immutable; Subscribe/Unsubscribe build a new list and swap it in with a
//    compare-and-swap, so concurrent subscriptions never lose a handler and no lock is ever held.
//  - A subscription is identified by its owner (any stable address, usually the subscribing component);
//    Unsubscribe(owner) removes every subscription of that owner.
//  - Raise walks a snapshot of the list taken when it starts, in subscription order. A handler subscribed
//    during a dispatch runs from the next Raise on; a handler unsubscribed during a dispatch that has not
//    been reached yet is skipped (never called after Unsubscribe returned), so a subscriber may
//    unsubscribe itself or others from inside a handler, and its owner may then go away.
//  - Raising with no subscribers does nothing. Handlers run synchronously on the raising thread.
//  - An exception thrown by a handler is caught and logged; the remaining handlers still run.
// A static Event is constant-initialised (no start-up order issues between translation units).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Debugger.h"

namespace ZDCore {

/// Identifies one subscription (unique for the life of the process; 0 is never used).
using SubscriptionId = uint64_t;

namespace detail {
/// The next subscription id; shared by every event type.
inline SubscriptionId NextSubscriptionId() {
    static std::atomic<SubscriptionId> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

/// A multicast event carrying `Args...` to its handlers. Usually a static member of an event hub.
/// Thread-safe: subscribe, unsubscribe and raise may run on any thread (the kit uses the main thread).
/// Ownership: owns the current subscriber list; a snapshot in use by a dispatch is kept alive by it.
template <class... Args>
class Event {
public:
    /// The handler type.
    using Handler = std::function<void(Args...)>;

    constexpr Event() noexcept = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds `handler` at the end of the list, owned by `owner` (may be nullptr for a handler that is only
    /// removed by id). Returns the subscription's id. An empty handler is ignored and answers 0.
    SubscriptionId Subscribe(const void* owner, Handler handler) {
        if (!handler) return 0;
        auto entry = std::make_shared<Entry>(owner, detail::NextSubscriptionId(), std::move(handler));
        std::shared_ptr<const List> current = m_list.load();
        for (;;) {
            auto next = std::make_shared<List>();
            if (current) {
                next->reserve(current->size() + 1);
                *next = *current;
            }
            next->push_back(entry);
            if (m_list.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) break;
        }
        return entry->id;
    }

    /// Removes every subscription of `owner` (nullptr matches nothing). Safe inside a handler.
    void Unsubscribe(const void* owner) {
        if (owner == nullptr) return;
        RemoveWhere([owner](const Entry& e) { return e.owner == owner; });
    }

    /// Removes the subscription with this id. Safe inside a handler.
    void UnsubscribeId(SubscriptionId id) {
        if (id == 0) return;
        RemoveWhere([id](const Entry& e) { return e.id == id; });
    }

    /// True when `owner` holds at least one subscription.
    bool IsSubscribed(const void* owner) const {
        auto snapshot = m_list.load();
        if (!snapshot || owner == nullptr) return false;
        for (const auto& e : *snapshot)
            if (e->owner == owner) return true;
        return false;
    }

    /// Number of subscriptions now.
    std::size_t SubscriberCount() const {
        auto snapshot = m_list.load();
        return snapshot ? snapshot->size() : 0;
    }

    /// Calls every handler of the current snapshot in subscription order (see the file comment).
    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = m_list.load();
        if (!snapshot) return;
        for (const auto& entry : *snapshot) {
            if (!entry->active.load(std::memory_order_acquire)) continue;
            try {
                entry->handler(args...);
            } catch (const std::exception& ex) {
                Debugger::Error(std::string("event handler threw: ") + ex.what());
            } catch (...) {
                Debugger::Error("event handler threw a non-standard exception");
            }
        }
    }

    /// Removes every subscription (tests that reset the static hubs between cases).
    void Clear() {
        std::shared_ptr<const List> old = m_list.exchange(std::shared_ptr<const List>());
        if (old)
            for (const auto& e : *old) e->active.store(false, std::memory_order_release);
    }

private:
    struct Entry {
        Entry(const void* o, SubscriptionId i, Handler h) : owner(o), id(i), handler(std::move(h)) {}
        const void* owner;
        SubscriptionId id;
        Handler handler;
        std::atomic<bool> active{true};
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    template <class Pred>
    void RemoveWhere(Pred pred) {
        std::shared_ptr<const List> current = m_list.load();
        std::vector<std::shared_ptr<Entry>> removed;
        for (;;) {
            if (!current) return;
            removed.clear();
            auto next = std::make_shared<List>();
            next->reserve(current->size());
            for (const auto& e : *current) {
                if (pred(*e))
                    removed.push_back(e);
                else
                    next->push_back(e);
            }
            if (removed.empty()) return;
            std::shared_ptr<const List> replacement;
            if (!next->empty()) replacement = std::move(next);
            if (m_list.compare_exchange_weak(current, replacement)) break;
        }
        // A dispatch holding the old snapshot checks this flag before calling, so the handler is never
        // reached once Unsubscribe has returned.
        for (const auto& e : removed) e->active.store(false, std::memory_order_release);
    }

    mutable std::atomic<std::shared_ptr<const List>> m_list;
};

}  // namespace ZDCore
