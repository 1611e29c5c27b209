// Block lending, the receive accumulator and message bodies.
#include <gtest/gtest.h>

#include <limits>

#include "net/BufferManager.h"
#include "net/DynamicBufferManager.h"
#include "net/Errors.h"
#include "net/RawMessage.h"
#include "net/https/HttpAsyncEventArgs.h"
#include "net/sockets/SocketOperation.h"

using Net::BufferManager;
using Net::Bytes;
using Net::DynamicBufferManager;
using Net::Sockets::SocketOperation;

// 16384 bytes in blocks of 8192 make exactly two loans, at offsets 0 and 8192, so the third
// request must fail and leave the operation without a buffer.
TEST(BufferManager, LendsEachBlockOnceThenRefusesLeavingNoBuffer) {
    BufferManager manager(16384, 8192);
    manager.InitBuffer();
    SocketOperation a, b, c;
    ASSERT_TRUE(manager.SetBuffer(a));
    ASSERT_TRUE(manager.SetBuffer(b));
    EXPECT_EQ(a.Offset(), 0);
    EXPECT_EQ(b.Offset(), 8192);
    EXPECT_EQ(a.Count(), 8192);
    // Operations share one base pointer and are kept apart only by Offset and Count. Code that
    // uses the buffer must therefore add the offset.
    EXPECT_EQ(a.Buffer(), b.Buffer());  // one region
    EXPECT_FALSE(manager.SetBuffer(c));
    EXPECT_EQ(c.Buffer(), nullptr);
    EXPECT_EQ(c.Count(), 0);
}

// Of three blocks only the first is lent and returned. The next loan must be offset 0 again, not
// the untouched block at 100.
TEST(BufferManager, AReturnedBlockIsLentBeforeAnyUntouchedOne) {
    BufferManager manager(3 * 100, 100);
    manager.InitBuffer();
    SocketOperation a, b;
    manager.SetBuffer(a);
    manager.FreeBuffer(a);
    // Returning a block also clears the operation's own fields, so it no longer points into memory
    // that may be lent to someone else.
    EXPECT_EQ(a.Buffer(), nullptr);
    EXPECT_EQ(a.Offset(), 0);
    ASSERT_TRUE(manager.SetBuffer(b));
    EXPECT_EQ(b.Offset(), 0);
}

// With both blocks out, the third record is refused until b gives its block back; c then receives
// exactly that block, at offset 10240.
TEST(BufferManager, LendsToHttpRecordsTheSameWay) {
    BufferManager manager(20480, 10240);
    manager.InitBuffer();
    Net::HttpAsyncEventArgs a, b, c;
    ASSERT_TRUE(manager.SetBuffer(a));
    ASSERT_TRUE(manager.SetBuffer(b));
    EXPECT_EQ(b.Offset, 10240);
    EXPECT_EQ(b.Count, 10240);
    EXPECT_FALSE(manager.SetBuffer(c));
    manager.FreeBuffer(b);
    EXPECT_EQ(b.Buffer, nullptr);
    EXPECT_EQ(b.Count, 0);
    ASSERT_TRUE(manager.SetBuffer(c));
    EXPECT_EQ(c.Offset, 10240);
}

// The two-argument SetBuffer only moves the window within the block already held, so it throws
// when there is none. It also starts the record afresh for its next operation.
TEST(HttpAsyncEventArgs, ResettingKeepsTheBlockButNeedsOne) {
    Net::HttpAsyncEventArgs args;
    try {
        args.SetBuffer(0, 10);
        FAIL() << "a record without a buffer was reset";
    } catch (const Net::NullReferenceError& e) {
        EXPECT_STREQ(e.what(), "HttpAsyncEventArgs's buffer cannot be null.");
    }
    uint8_t block[64];
    args.SetBuffer(block, 0, 64);
    // These fields are given values other than their defaults so that the reset below can be seen
    // to clear each of them.
    args.BytesTransferred = 12;
    args.LastOperation = Net::HttpAsyncOperation::Receive;
    args.IsRefreshCookie = true;
    // Selects the second half of the 64-byte block. Buffer must still be the same pointer, as the
    // record refers to the caller's memory and does not copy it.
    args.SetBuffer(32, 32);
    EXPECT_EQ(args.Buffer, block);
    EXPECT_EQ(args.Offset, 32);
    EXPECT_EQ(args.BytesTransferred, 0);
    EXPECT_EQ(args.LastOperation, Net::HttpAsyncOperation::None);
    EXPECT_FALSE(args.IsRefreshCookie);
}

// When held + added exceeds the capacity, the new capacity is the larger of twice the old one and
// the sum. For capacity 10 with 8 held, adding 5 needs 13 and gives 20, while adding 30 needs 38
// and gives 38.
struct GrowthCase {
    int32_t capacity;
    int32_t held;   // bytes appended first (fitting, so no growth yet)
    int32_t added;  // bytes appended next
    int32_t grownTo;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to describe the
// parameter in its output. It has to stay in the namespace of GrowthCase.
void PrintTo(const GrowthCase& c, std::ostream* os) {
    *os << "capacity " << c.capacity << ", " << c.held << " held, " << c.added << " added";
}

class DynamicBufferGrowth : public testing::TestWithParam<GrowthCase> {};

TEST_P(DynamicBufferGrowth, GrowsToTwiceItsCapacityOrWhatIsNeededAndKeepsEveryByte) {
    const auto& c = GetParam();
    DynamicBufferManager acc(c.capacity);
    Bytes first(static_cast<size_t>(c.held)), second(static_cast<size_t>(c.added));
    // One pattern counts up from 1 and the other down from 200. At these sizes they share no
    // value, so a lost, swapped or overwritten byte shows up in the final comparison.
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(200 - i);
    acc.Copy(&first);
    // The first part always fits, so any growth seen later comes from the second. With nothing
    // held this is also a copy from an empty source, which must be accepted.
    EXPECT_EQ(acc.Capacity(), c.capacity);
    acc.Copy(&second);
    EXPECT_EQ(acc.Capacity(), c.grownTo);
    ASSERT_EQ(acc.DataBytes(), c.held + c.added);
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(Bytes(acc.Buffer(), acc.Buffer() + acc.DataBytes()), all);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DynamicBufferGrowth,
                         testing::Values(GrowthCase{10, 8, 5, 20},    // doubling covers the need
                                         GrowthCase{10, 8, 30, 38},   // the need passes doubling
                                         GrowthCase{10, 10, 1, 20},   // full, one byte more
                                         GrowthCase{10, 0, 11, 20},   // nothing held yet
                                         GrowthCase{0, 0, 3, 3},      // no capacity to double
                                         GrowthCase{10, 8, 2, 10}));  // fits exactly: no growth

TEST(DynamicBufferManager, ALargeFrameInSmallReceivesIsMovedAFewTimesNotOncePerReceive) {
    // The receive path at its limits: a 5 MiB accumulator taking 10 MiB in 8 KiB receives. Growing to
    // exactly what is needed moved the held bytes on each of the last 640 receives (about 5 GB).
    constexpr int32_t kInitial = 5242880, kTotal = 10485760, kPiece = 8192;
    DynamicBufferManager acc(kInitial);
    Bytes piece(kPiece);
    const uint8_t* storage = nullptr;
    int moves = 0;
    int64_t bytesMoved = 0;
    // The loop makes 1280 receives. The first 640 fill the initial 5 MiB exactly; the next one
    // passes it and doubles the capacity to 10 MiB, which holds the rest.
    for (int32_t offset = 0; offset < kTotal; offset += kPiece) {
        // 8192 is not a multiple of 251, so neighbouring pieces start at different points of the
        // pattern and a piece written at the wrong place is noticed.
        for (int32_t i = 0; i < kPiece; ++i)
            piece[static_cast<size_t>(i)] = static_cast<uint8_t>((offset + i) % 251);
        // Read before Append, because this is the number of bytes that a growth inside the call
        // has to carry over.
        const int32_t heldBefore = acc.DataBytes();
        acc.Append(piece.data(), kPiece);
        // A changed pointer is taken as a move. The first allocation also changes it, from null,
        // but carries no bytes and is not counted.
        if (acc.Buffer() != storage) {  // new storage: the held bytes were copied into it
            if (storage) ++moves;
            if (storage) bytesMoved += heldBefore;
            storage = acc.Buffer();
        }
        ASSERT_GE(acc.Capacity(), acc.DataBytes());
    }
    EXPECT_EQ(moves, 1);
    EXPECT_LE(bytesMoved, kTotal);
    EXPECT_EQ(acc.Capacity(), 2 * kInitial);
    ASSERT_EQ(acc.DataBytes(), kTotal);
    // Samples every 4093rd byte instead of all ten million. The stride does not land on the last
    // byte, so that one is checked separately.
    for (int32_t i = 0; i < kTotal; i += 4093)
        ASSERT_EQ(acc.Buffer()[i], static_cast<uint8_t>(i % 251)) << "byte " << i;
    EXPECT_EQ(acc.Buffer()[kTotal - 1], static_cast<uint8_t>((kTotal - 1) % 251));
}

// Takes 3 bytes from index 1, giving 8, 7, 6. Starting at index 3 with the same count would need 6
// source bytes where there are 5, so it throws.
TEST(DynamicBufferManager, CopiesOnlyTheAskedSlice) {
    DynamicBufferManager acc(4);
    Bytes src{9, 8, 7, 6, 5};
    acc.Copy(&src, 1, 3);
    ASSERT_EQ(acc.DataBytes(), 3);
    EXPECT_EQ(Bytes(acc.Buffer(), acc.Buffer() + 3), (Bytes{8, 7, 6}));
    EXPECT_THROW(acc.Copy(&src, 3, 3), Net::ArgumentError);
}

struct ClearCase {
    int32_t count;
    Bytes left;
};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << "clear " << c.count;
}

class DynamicBufferClear : public testing::TestWithParam<ClearCase> {};

// The bytes left over must start at Buffer() again, so clearing 3 of 1 to 5 leaves 4, 5 at the
// front. A count at or above what is held empties the accumulator without an error.
TEST_P(DynamicBufferClear, DiscardsFromTheFrontAndKeepsCapacity) {
    DynamicBufferManager acc(8);
    Bytes data{1, 2, 3, 4, 5};
    acc.Copy(&data);
    acc.Clear(GetParam().count);
    EXPECT_EQ(acc.DataBytes(), static_cast<int32_t>(GetParam().left.size()));
    EXPECT_EQ(Bytes(acc.Buffer(), acc.Buffer() + acc.DataBytes()), GetParam().left);
    EXPECT_EQ(acc.Capacity(), 8);
}

// The largest int32 value checks that the comparison with the held bytes does not overflow; it
// behaves like any other count that is too large.
INSTANTIATE_TEST_SUITE_P(Counts, DynamicBufferClear,
                         testing::Values(ClearCase{3, {4, 5}}, ClearCase{0, {1, 2, 3, 4, 5}},
                                         ClearCase{5, {}}, ClearCase{7, {}},
                                         ClearCase{std::numeric_limits<int32_t>::max(), {}}));

TEST(DynamicBufferManager, RefusesANullSource) {
    DynamicBufferManager acc(4);
    try {
        acc.Copy(nullptr);
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "src cannot be null.");
    }
    // The refused call leaves the accumulator empty and unchanged.
    EXPECT_EQ(acc.DataBytes(), 0);
}

// Capacity reports the reserved size even while Buffer() is still null, so a caller must not take
// a non-zero capacity as proof of storage.
TEST(DynamicBufferManager, ReservesItsCapacityWithoutAllocatingUntilBytesArrive) {
    DynamicBufferManager acc(5242880);
    EXPECT_EQ(acc.Buffer(), nullptr);
    EXPECT_EQ(acc.Capacity(), 5242880);
    Bytes one{42};
    acc.Copy(&one);
    ASSERT_NE(acc.Buffer(), nullptr);
    EXPECT_EQ(acc.Capacity(), 5242880);  // allocated at the asked capacity, not grown
    acc.Clear(1);
    EXPECT_NE(acc.Buffer(), nullptr);  // emptying keeps the storage
}

TEST(RawMessage, ASliceOwnsItsCopy) {
    Bytes source{1, 2, 3, 4, 5};
    // Start 1 and count 3 select 2, 3, 4. The source is changed afterwards: a message that merely
    // pointed at it would show 99 in first place.
    Net::RawMessage message(source.data(), 1, 3);
    source[1] = 99;
    EXPECT_EQ(message.Data, (Bytes{2, 3, 4}));
}
