// The engine's event: order of listeners, and adding and removing them while the event is being invoked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Event.h"

using Engine::Events::Event;
using Engine::Events::ListenerId;

TEST(Event, CallsListenersInTheOrderTheyWereAddedWithTheArgument) {
    Event<int> event;
    std::vector<std::string> calls;
    event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

// The first Invoke holds two listeners and logs 1, 2, while the one added by the first listener
// waits. The second Invoke logs 1, 2, 3 and adds another.
TEST(Event, AListenerAddedDuringAnInvokeWaitsForTheNextInvoke) {
    Event<> event;
    std::vector<int> calls;
    event.AddListener([&] {
        calls.push_back(1);
        event.AddListener([&] { calls.push_back(3); });
    });
    event.AddListener([&] { calls.push_back(2); });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    event.Invoke();  // the first listener adds another each time
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    // Two listeners from the setup plus one for each of the two Invokes make 4; the newest has not
    // run yet.
    EXPECT_EQ(event.listenerCount(), 4u);
}

TEST(Event, RemovingDuringAnInvokeIsSafeAndSkipsTheRemovedListener) {
    Event<> event;
    std::vector<int> calls;
    // Declared before the first listener because that closure captures it by reference. The real
    // id is assigned below, before Invoke, so the closure reads that and not this 0.
    ListenerId second = 0;
    const ListenerId first = event.AddListener([&] {
        calls.push_back(1);
        event.RemoveListener(first);  // itself: its closure must outlive its own call
        event.RemoveListener(second);
    });
    second = event.AddListener([&] { calls.push_back(2); });
    event.AddListener([&] { calls.push_back(3); });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{3}));
    EXPECT_EQ(event.listenerCount(), 1u);
}

TEST(Event, RemoveAllListenersDuringAnInvokeStopsTheRest) {
    Event<> event;
    int later = 0;
    // Clears the whole list from inside the pass, so the second listener loses its turn and later
    // stays 0. The event stays usable: a listener added afterwards runs in the next Invoke.
    event.AddListener([&] { event.RemoveAllListeners(); });
    event.AddListener([&] { ++later; });
    event.Invoke();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(event.listenerCount(), 0u);
    event.AddListener([&] { ++later; });
    event.Invoke();
    EXPECT_EQ(later, 1);
}

TEST(Event, RemovingByKeyTakesEveryRegistrationOfThatKey) {
    Event<bool> event;
    int a = 0, b = 0;
    // Both values are 0 on purpose: the key is the variable's address, so the two stay distinct
    // groups although they compare equal by value.
    const int keyA = 0, keyB = 0;
    event.AddListener([&](bool) { ++a; }, &keyA);
    event.AddListener([&](bool) { ++b; }, &keyB);
    event.AddListener([&](bool) { ++a; }, &keyA);
    event.Invoke(true);
    EXPECT_EQ(a, 2);
    // Returns whether anything was removed: true for the two listeners under this key, then false
    // because none is left.
    EXPECT_TRUE(event.RemoveListenersWithKey(&keyA));
    EXPECT_FALSE(event.RemoveListenersWithKey(&keyA));
    EXPECT_FALSE(event.RemoveListenersWithKey(nullptr));  // a null key groups nothing
    event.Invoke(false);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST(Event, ReentrantInvokeRunsAPassOfItsOwnAndRemovalsHoldAfterBoth) {
    Event<int> event;
    std::vector<int> calls;
    ListenerId last = 0;
    event.AddListener([&](int depth) {
        calls.push_back(depth);
        // Only the outer pass nests another; without this test each Invoke(1) would start one more
        // without end.
        if (depth == 0) {
            event.Invoke(1);
            event.RemoveListener(last);
        }
    });
    last = event.AddListener([&](int depth) { calls.push_back(10 + depth); });
    event.Invoke(0);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 11}));  // removed by the outer pass before its turn
    EXPECT_EQ(event.listenerCount(), 1u);
}

TEST(Event, ACopyHasItsOwnListeners) {
    Event<> event;
    int calls = 0;
    event.AddListener([&] { ++calls; });
    // The copy takes the listener added so far. Both closures refer to the same counter, so Invoke
    // on the original gives 1, and on the copy adds 1 and 10 to reach 12.
    Event<> copy = event;
    copy.AddListener([&] { calls += 10; });
    event.Invoke();
    EXPECT_EQ(calls, 1);
    copy.Invoke();
    EXPECT_EQ(calls, 12);
}
