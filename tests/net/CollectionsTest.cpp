// The binary heaps.
#include <gtest/gtest.h>

#include <memory>

#include "net/Errors.h"
#include "net/collections/IndexedPriorityQueue.h"
#include "net/collections/PriorityQueue.h"

using Collections::IndexedPriorityQueue;
using Collections::PriorityQueue;

namespace {
// Empties the queue it is given, so a test has to check Count before calling this.
std::vector<int> Drain(PriorityQueue<int>& queue) {
    std::vector<int> out;
    int item;
    while (queue.TryDequeue(item)) out.push_back(item);
    return out;
}
}  // namespace

TEST(PriorityQueue, DequeuesSmallestFirstThenReportsEmpty) {
    PriorityQueue<int> queue;
    for (int v : {5, 1, 4, 2, 3}) queue.Enqueue(v);
    EXPECT_EQ(Drain(queue), (std::vector<int>{1, 2, 3, 4, 5}));
    // Set to something other than 0 to show that a failed TryDequeue overwrites the output with
    // the default value.
    int item = 9;
    EXPECT_FALSE(queue.TryDequeue(item));
    EXPECT_EQ(item, 0);
}

// Removing an item leaves a gap inside the heap that must be repaired without breaking the order.
// Removing a value that is not there returns false and changes nothing, so 7 of 9 remain.
TEST(PriorityQueue, RemovingFromTheMiddleKeepsTheOrder) {
    PriorityQueue<int> queue;
    for (int v : {8, 3, 9, 1, 7, 4, 6, 2, 5}) queue.Enqueue(v);
    EXPECT_TRUE(queue.Remove(4));
    EXPECT_TRUE(queue.Remove(8));
    EXPECT_FALSE(queue.Remove(42));
    EXPECT_EQ(queue.Count(), 7);
    EXPECT_EQ(Drain(queue), (std::vector<int>{1, 2, 3, 5, 6, 7, 9}));
}

TEST(PriorityQueue, HoldsEqualItemsAndManyOfThem) {
    PriorityQueue<int> queue;
    std::vector<int> expected;
    for (int i = 0; i < 500; ++i) {
        // 37 and 101 have no common factor, so the values run through all of 0 to 100 in scattered
        // order before repeating. With 500 items each value occurs four or five times.
        int v = (i * 37) % 101;
        queue.Enqueue(v);
        expected.push_back(v);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Drain(queue), expected);
}

// Shared pointers are ordered by the values they point to: 3 goes in first, yet 2 comes out first.
// Null has no value to compare and is refused before it is stored, so the count stays 2.
TEST(PriorityQueue, OrdersSharedItemsByValueAndRefusesNull) {
    PriorityQueue<std::shared_ptr<int>> queue;
    auto two = std::make_shared<int>(2);
    queue.Enqueue(std::make_shared<int>(3));
    queue.Enqueue(two);
    try {
        queue.Enqueue(nullptr);
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Items added to a PriorityQueue cannot be null.");
    }
    EXPECT_EQ(queue.Count(), 2);
    std::shared_ptr<int> item;
    ASSERT_TRUE(queue.TryDequeue(item));
    EXPECT_EQ(item, two);
}

// The queue holds positions and looks up their priorities in the caller's list, which it does not
// copy. Whoever changes a key must call Reorder for its position.
TEST(IndexedPriorityQueue, FollowsAKeyLoweredInPlaceOnlyWhenReordered) {
    for (bool reorder : {true, false}) {
        std::vector<int> keys{7, 3, 9};
        IndexedPriorityQueue<int> queue(&keys);
        for (int position : {0, 1, 2}) queue.Enqueue(position);
        EXPECT_EQ(queue.Dequeue(), 1);
        // Keys 7 and 9 remain queued at positions 0 and 2. Lowering 9 to 1 moves position 2 to the
        // front only through Reorder; without it, position 0 is still at the top of the heap.
        keys[2] = 1;
        if (reorder) queue.Reorder(2);
        EXPECT_EQ(queue.Dequeue(), reorder ? 2 : 0) << "reorder " << reorder;
        EXPECT_EQ(queue.Count(), 1);
    }
}

TEST(IndexedPriorityQueue, RefusesANullKeyList) {
    try {
        IndexedPriorityQueue<int> queue(nullptr);
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Keys cannot be null.");
    }
}
