// The locked queue and stack, and the multicast callback list.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/CallbackList.h"
#include "net/Errors.h"
#include "net/ThreadSafedQueue.h"
#include "net/ThreadSafedStack.h"

using Net::ThreadSafedQueue;
using Net::ThreadSafedStack;

// Peeking returns the head without removing it, so the count stays 3 and the same item is dequeued
// first.
TEST(ThreadSafedQueue, IsFirstInFirstOutAndEmptyGivesNull) {
    ThreadSafedQueue<int> queue;
    for (int i : {1, 2, 3}) queue.Enqueue(std::make_shared<int>(i));
    std::shared_ptr<int> head;
    ASSERT_TRUE(queue.TryPeek(head));
    EXPECT_EQ(*head, 1);
    EXPECT_EQ(queue.Count(), 3);
    for (int expected : {1, 2, 3}) {
        std::shared_ptr<int> item;
        ASSERT_TRUE(queue.TryDequeue(item));
        EXPECT_EQ(*item, expected);
    }
    // The output starts as a real object, which shows that a failed call resets it to null instead
    // of leaving the old item for the caller to use by mistake.
    auto item = std::make_shared<int>(7);
    EXPECT_FALSE(queue.TryDequeue(item));
    EXPECT_EQ(item, nullptr);
    item = std::make_shared<int>(7);
    EXPECT_FALSE(queue.TryPeek(item));
    EXPECT_EQ(item, nullptr);
}

// Contains compares pointers, while the pops check the values: 2 was pushed last and comes out
// first.
TEST(ThreadSafedStack, IsLastInFirstOutAndEmptyGivesNull) {
    ThreadSafedStack<int> stack;
    auto one = std::make_shared<int>(1);
    stack.Push(one);
    stack.Push(std::make_shared<int>(2));
    EXPECT_TRUE(stack.Contains(one));
    EXPECT_FALSE(stack.Contains(std::make_shared<int>(1)));  // the very object, not an equal value
    std::shared_ptr<int> item;
    ASSERT_TRUE(stack.TryPop(item));
    EXPECT_EQ(*item, 2);
    ASSERT_TRUE(stack.TryPop(item));
    EXPECT_EQ(*item, 1);
    item = std::make_shared<int>(7);
    EXPECT_FALSE(stack.TryPop(item));
    EXPECT_EQ(item, nullptr);
}

// Removing 2, 4 and 6 returns the number removed, 3. The rest keep their places, so they pop as 5,
// 3, 1.
TEST(ThreadSafedStack, RemoveWhereDropsMatchingItemsAndKeepsTheOrderOfTheRest) {
    ThreadSafedStack<int> stack;
    for (int i = 1; i <= 6; ++i) stack.Push(std::make_shared<int>(i));
    EXPECT_EQ(stack.RemoveWhere([](const std::shared_ptr<int>& v) { return *v % 2 == 0; }), 3);
    EXPECT_EQ(stack.Count(), 3);
    std::string order;
    std::shared_ptr<int> item;
    while (stack.TryPop(item)) order += std::to_string(*item);
    EXPECT_EQ(order, "531");
    // The loop above emptied the stack, so even a condition that matches everything removes 0
    // items.
    EXPECT_EQ(stack.RemoveWhere([](const std::shared_ptr<int>&) { return true; }), 0);
}

// Null is what an empty container hands back, so a stored null could not be told from no item.
// Both containers refuse it before changing anything, which leaves their counts at 1.
TEST(ThreadSafedContainers, RefuseNullWithTheirMessageAndStayUnchanged) {
    ThreadSafedQueue<int> queue;
    ThreadSafedStack<int> stack;
    queue.Enqueue(std::make_shared<int>(1));
    stack.Push(std::make_shared<int>(1));
    try {
        queue.Enqueue(nullptr);
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Items added to a ThreadSafedQueue cannot be null.");
    }
    try {
        stack.Push(nullptr);
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Items added to a ThreadSafedStack cannot be null.");
    }
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(stack.Count(), 1);
    queue.Clear();
    stack.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(stack.Count(), 0);
}

// Four producers and three consumers share one queue. The check covers both possible errors, an
// item lost and an item handed out twice, but not the order of arrival.
TEST(ThreadSafedQueue, HandsEveryItemToExactlyOneConsumerUnderContention) {
    ThreadSafedQueue<int> queue;
    constexpr int kProducers = 4, kPerProducer = 20000;
    // Counts finished producers, not items; consumers use it to tell a queue that is empty for the
    // moment from one that will get nothing more.
    std::atomic<int> produced{0};
    std::vector<std::thread> threads;
    // Each consumer writes to a vector of its own, so the results need no lock. All three exist
    // before the threads start, so the references stay valid.
    std::vector<std::vector<int>> taken(3);
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            // Each producer has its own range of 20000 numbers, which makes all 80000 values
            // distinct and any repeat detectable.
            for (int i = 0; i < kPerProducer; ++i) queue.Enqueue(std::make_shared<int>(p * kPerProducer + i));
            produced.fetch_add(1);
        });
    for (auto& mine : taken)
        threads.emplace_back([&] {
            std::shared_ptr<int> item;
            // The producer count is read before the queue's count. Once all four are done, an
            // empty queue stays empty; in the reverse order the last items could arrive between
            // the two reads. Another consumer may take the item after Count was read, so
            // TryDequeue's result still decides.
            while (produced.load() < kProducers || queue.Count() > 0)
                if (queue.TryDequeue(item)) mine.push_back(*item);
        });
    // Joining comes first because the vectors are read below without a lock.
    for (auto& t : threads) t.join();
    std::set<int> all;
    size_t total = 0;
    for (auto& mine : taken) {
        total += mine.size();
        all.insert(mine.begin(), mine.end());
    }
    // The total shows that nothing was lost; the set drops repeats, so an equal size shows that
    // nothing was delivered twice.
    EXPECT_EQ(total, static_cast<size_t>(kProducers * kPerProducer));
    EXPECT_EQ(all.size(), total);
}

// Add returns the handle that Remove needs. After a is removed, only b hears the second call, and
// removing a again has no effect.
TEST(CallbackList, CallsSubscribersInOrderAndForgetsRemovedOnes) {
    Net::CallbackList<int> list;
    std::vector<std::string> calls;
    auto a = list.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    list.Invoke(1);
    list.Remove(a);
    list.Remove(a);  // unknown now: nothing happens
    list.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
}

// Each thread mixes lasting subscriptions with ones it removes at once, so additions and removals
// from different threads overlap. An update overwritten by another thread would lower the final
// count.
TEST(CallbackList, KeepsEverySubscriptionMadeFromManyThreadsAtOnce) {
    Net::CallbackList<> list;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto transient = list.Add([] {});
                list.Add([&] { calls.fetch_add(1); });
                list.Remove(transient);
            }
        });
    for (auto& t : threads) t.join();
    // Called after all threads have joined, so every lasting subscriber runs exactly once: 4
    // threads times 500 gives 2000.
    list.Invoke();
    EXPECT_EQ(calls.load(), 2000);
}
