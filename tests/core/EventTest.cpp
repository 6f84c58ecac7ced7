/*
 * Exercises Event, a list of handlers that Raise calls in the order they subscribed. A handler is
 * removed either through its owner's address or through the id that Subscribe returned; the tests
 * use local ints as owners, and only their addresses matter. During a Raise, a removal takes
 * effect at once while an addition waits for the next Raise. The last two tests cover a throwing
 * handler and subscriptions from several threads.
 */
#include "core/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ZDCore::Event;

namespace {

TEST(EventTest, RaiseWithoutSubscribersDoesNothingAndHandlersRunInSubscriptionOrder) {
    Event<int> ev;
    ev.Raise(1);  // no list yet
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    ev.Subscribe(&a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    ev.Subscribe(&b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    ev.Subscribe(&c, [&](int v) { calls.push_back("c" + std::to_string(v)); });
    ev.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7", "c7"}));
    EXPECT_EQ(ev.SubscriberCount(), 3u);

    ev.Unsubscribe(&b);
    ev.Unsubscribe(&b);  // twice is harmless
    calls.clear();
    ev.Raise(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"a8", "c8"}));
    EXPECT_FALSE(ev.IsSubscribed(&b));
    EXPECT_TRUE(ev.IsSubscribed(&c));
}

TEST(EventTest, UnsubscribeDuringDispatchSkipsHandlersNotYetReached) {
    Event<> ev;
    std::vector<int> calls;
    int first = 0, second = 0, third = 0;
    // The first Raise runs 1, which removes itself and the third handler, and then 2. The second
    // Raise finds only 2 left.
    ev.Subscribe(&first, [&] {
        calls.push_back(1);
        ev.Unsubscribe(&first);  // itself
        ev.Unsubscribe(&third);  // one not reached yet
    });
    ev.Subscribe(&second, [&] { calls.push_back(2); });
    ev.Subscribe(&third, [&] { calls.push_back(3); });
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST(EventTest, SubscribeDuringDispatchRunsFromTheNextRaise) {
    Event<> ev;
    int late = 0, owner = 0;
    int lateCalls = 0;
    ev.Subscribe(&owner, [&] {
        // Without the check, every Raise would add one more late handler and the count would grow
        // faster than once per Raise.
        if (!ev.IsSubscribed(&late)) ev.Subscribe(&late, [&] { ++lateCalls; });
    });
    ev.Raise();
    EXPECT_EQ(lateCalls, 0);
    ev.Raise();
    EXPECT_EQ(lateCalls, 1);
}

TEST(EventTest, OneOwnerManySubscriptionsAndRemovalById) {
    Event<bool> ev;
    int owner = 0;
    int hits = 0;
    ev.Subscribe(&owner, [&](bool) { ++hits; });
    // The weights 1, 10 and 100 let the sum tell which handlers ran: 111 for all three, 101 more
    // once this one is removed by id, and 100 more when only the anonymous one is left.
    ZDCore::SubscriptionId second = ev.Subscribe(&owner, [&](bool) { hits += 10; });
    ZDCore::SubscriptionId anonymous = ev.Subscribe(nullptr, [&](bool) { hits += 100; });
    EXPECT_EQ(ev.Subscribe(&owner, nullptr), 0u);  // empty handler ignored
    ev.Raise(true);
    EXPECT_EQ(hits, 111);
    ev.UnsubscribeId(second);
    ev.Raise(true);
    EXPECT_EQ(hits, 212);
    ev.Unsubscribe(&owner);
    ev.Unsubscribe(nullptr);  // matches nothing; the anonymous one stays
    ev.Raise(true);
    EXPECT_EQ(hits, 312);
    ev.UnsubscribeId(anonymous);
    EXPECT_EQ(ev.SubscriberCount(), 0u);
}

TEST(EventTest, ThrowingHandlerIsContainedAndTheRestStillRun) {
    Event<> ev;
    int a = 0, b = 0;
    bool reached = false;
    // The throwing handler subscribes first, so the second can only be reached if Raise goes on
    // after the exception.
    ev.Subscribe(&a, [] { throw std::runtime_error("boom"); });
    ev.Subscribe(&b, [&] { reached = true; });
    EXPECT_NO_THROW(ev.Raise());
    EXPECT_TRUE(reached);
}

TEST(EventTest, ConcurrentSubscribersAreNeverLost) {
    Event<> ev;
    constexpr int THREADS = 8, PER_THREAD = 200;
    // Sized once before the threads start, so each subscription has an address of its own that
    // never moves.
    std::vector<int> owners(THREADS * PER_THREAD);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is copied because the loop goes on changing it while the threads run; with it, thread
        // 3 uses owners 600 to 799.
        threads.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) ev.Subscribe(&owners[t * PER_THREAD + i], [] {});
            // half of them leave again, interleaved with the others' subscriptions
            for (int i = 0; i < PER_THREAD; i += 2) ev.Unsubscribe(&owners[t * PER_THREAD + i]);
        });
    }
    for (auto& th : threads) th.join();
    // 8 threads add 200 each, 1600 in all, and remove every second one, so 800 must remain. A lost
    // update on either side would change the count.
    EXPECT_EQ(ev.SubscriberCount(), static_cast<std::size_t>(THREADS * PER_THREAD / 2));
}

}  // namespace
