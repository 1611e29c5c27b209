// Cutting frames out of received bytes, and framing outgoing bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Support.h"
#include "net/FrameCutter.h"
#include "net/Protocol.h"
#include "net/sockets/AsyncUserToken.h"

using Net::Bytes;
using Net::DynamicBufferManager;
using Net::FrameCutter;
using NetTest::Frame;

namespace {
// The length limit handed to each Receive call below. Sizes such as kMax + 1 and kMax - 10 are
// derived from it, so the boundary cases follow the constant if it changes.
constexpr int32_t kMax = Net::Sockets::AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE;

// Gives a length prefix with no body behind it, so a case can announce a length its bytes don't
// match, such as -1 or kMax + 1.
Bytes Header(int32_t length) {
    Bytes h(4);
    FrameCutter::WriteLength(h.data(), length);
    return h;
}

// The bytes run 3, 10, 17 and so on, wrapping at 256. As 7 is odd, the pattern repeats only after
// 256 bytes, so a body shifted by a few bytes no longer compares equal.
Bytes Body(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Step {
    Bytes received;
    bool keep;                     // what the cutter returns for this receive
    std::vector<Bytes> delivered;  // bodies delivered by this receive, in order
};

struct CutCase {
    std::string name;
    std::vector<Step> steps;
    // Bytes left in the accumulator after the last step, headers included. A refused header is not
    // consumed, so a refused length with nothing behind it leaves 4.
    int32_t heldAtEnd;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<CutCase> Cases() {
    Bytes body = Body(10);
    Bytes frameA = Frame(NetTest::Text("first")), frameB = Frame(NetTest::Text("second"));
    Bytes largest = Body(static_cast<size_t>(kMax));  // a body of exactly the limit is accepted
    // With its header this takes kMax - 6 bytes. The 8 bytes that follow it in the last case bring
    // that receive to kMax + 2, above the limit although the frame itself is below it.
    Bytes nearly = Body(static_cast<size_t>(kMax - 10));
    return {
        {"TwoFramesInOneReceive",
         {{Cat({frameA, frameB}), true, {NetTest::Text("first"), NetTest::Text("second")}}},
         0},
        {"FrameSplitOverThreeReceives",
         {{Header(10), true, {}},
          {Bytes(body.begin(), body.begin() + 5), true, {}},
          {Bytes(body.begin() + 5, body.end()), true, {body}}},
         0},
        {"HeaderSplitInsideItsFourBytes",
         {{Bytes{0, 0}, true, {}}, {Cat({Bytes{0, 2}, Bytes{7, 8}}), true, {{7, 8}}}},
         0},
        {"FrameAndTheStartOfTheNext", {{Cat({frameA, Bytes{0, 0, 0}}), true, {NetTest::Text("first")}}}, 3},
        // An empty frame that ends a receive is complete: no byte more is needed (none may ever come).
        {"EmptyBodyEndingAReceiveDeliveredAtOnce", {{Header(0), true, {Bytes{}}}}, 0},
        {"EmptyBodiesAfterAFrameDeliveredAtOnce",
         {{Cat({frameA, Header(0), Header(0)}), true, {NetTest::Text("first"), Bytes{}, Bytes{}}}},
         0},
        {"EmptyBodyWithItsHeaderSplitDeliveredWithTheLastHeaderByte",
         {{Bytes{0, 0, 0}, true, {}}, {Bytes{0}, true, {Bytes{}}}},
         0},
        {"NegativeLengthRefusedOnItsHeader", {{Header(-1), false, {}}}, 4},
        {"FramesBeforeARefusedLengthDelivered",
         {{Cat({frameA, Header(INT32_MIN)}), false, {NetTest::Text("first")}}},
         4},
        {"LengthAboveTheLimitRefusedOnItsHeader", {{Header(kMax + 1), false, {}}}, 4},
        {"LengthAboveTheLimitRefusedWithBytesAfterIt", {{Cat({Header(kMax + 1), Bytes{1}}), false, {}}}, 5},
        {"BodyOfExactlyTheLimitDelivered", {{Cat({Header(kMax), largest}), true, {largest}}}, 0},
        {"BodyOfExactlyTheLimitInTwoReceivesDelivered",
         {{Cat({Header(kMax), Bytes(largest.begin(), largest.begin() + kMax / 2)}), true, {}},
          {Bytes(largest.begin() + kMax / 2, largest.end()), true, {largest}}},
         0},
        // Bytes of the next frame arriving in the same receive never count against a frame's limit.
        {"LargestBodyAndTheWholeNextFrameInOneReceive",
         {{Cat({Header(kMax), largest, frameB}), true, {largest, NetTest::Text("second")}}},
         0},
        {"FitsAloneAndTheNextFramesStartWaits",
         {{Cat({Header(kMax - 10), nearly, Header(10), Bytes{1, 2, 3, 4}}), true, {nearly}}},
         8},
    };
}

class FrameCutting : public testing::TestWithParam<CutCase> {};
}  // namespace

TEST_P(FrameCutting, DeliversCompleteFramesOnly) {
    // One accumulator serves all steps of a case, because it is what carries half a header or body
    // over to the next receive.
    DynamicBufferManager acc(16);
    for (const auto& step : GetParam().steps) {
        // A new list for each step ties a body to the receive that completed it, so one delivered
        // a step early or late fails.
        std::vector<Bytes> delivered;
        bool keep =
            FrameCutter::Receive(acc, step.received.data(), static_cast<int32_t>(step.received.size()), kMax,
                                 [&](const uint8_t* b, int32_t n) { delivered.emplace_back(b, b + n); });
        EXPECT_EQ(keep, step.keep);
        // The loop below indexes both lists with the same i, so unequal counts must end the test
        // here.
        ASSERT_EQ(delivered.size(), step.delivered.size());
        for (size_t i = 0; i < delivered.size(); ++i)
            EXPECT_TRUE(delivered[i] == step.delivered[i]) << "body " << i;
    }
    EXPECT_EQ(acc.DataBytes(), GetParam().heldAtEnd);
}

// GoogleTest builds the test names from these strings, so a case name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, FrameCutting, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(FrameCutter, DeliversManySmallFramesOfOneReceiveInOrder) {
    Bytes stream;
    for (int i = 0; i < 1001; ++i) {  // empty bodies among them, each delivered where it stands
        // Size and content both follow from i: frame 9 is empty, frame 10 holds one byte of 10,
        // and frame 300 holds three bytes of 44, since 300 wraps at 256.
        auto f = Frame(Bytes(static_cast<size_t>(i % 9), static_cast<uint8_t>(i)));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    DynamicBufferManager acc(64);
    int next = 0;
    bool keep = FrameCutter::Receive(acc, stream.data(), static_cast<int32_t>(stream.size()), kMax,
                                     [&](const uint8_t* b, int32_t n) {
                                         // The expected size comes from the running count alone,
                                         // so a lost, repeated or swapped frame puts the following
                                         // checks out of step.
                                         EXPECT_EQ(n, next % 9);
                                         if (n > 0) {
                                             EXPECT_EQ(b[0], static_cast<uint8_t>(next));
                                         }
                                         ++next;
                                     });
    EXPECT_TRUE(keep);
    EXPECT_EQ(next, 1001);
    EXPECT_EQ(acc.DataBytes(), 0);
}

TEST(FrameCutter, HoldsAtMostOneIncompleteFrameBetweenReceivesOfLargestFrames) {
    // Largest frames back to back, fed in the game client's 8 KiB receives, so a frame ends inside a
    // receive that also carries the start of the next.
    constexpr int32_t kPiece = 8192;
    Bytes largest = Body(static_cast<size_t>(kMax));
    // The three-byte frame makes the second largest frame start kMax + 11 bytes into the stream,
    // so the two largest frames are cut at different places by the fixed pieces.
    Bytes stream = Cat({Header(kMax), largest, Header(3), Bytes{9, 9, 9}, Header(kMax), largest});
    DynamicBufferManager acc(Net::Sockets::AsyncUserToken::RECEIVE_BUFFER_SIZE);
    std::vector<int32_t> lengths;
    int32_t mostHeld = 0;
    for (size_t offset = 0; offset < stream.size(); offset += kPiece) {
        int32_t count = static_cast<int32_t>(std::min<size_t>(kPiece, stream.size() - offset));
        bool keep =
            FrameCutter::Receive(acc, stream.data() + offset, count, kMax, [&](const uint8_t* b, int32_t n) {
                lengths.push_back(n);
                if (n == kMax) {
                    EXPECT_TRUE(std::equal(b, b + n, largest.begin()));
                }
            });
        ASSERT_TRUE(keep) << "refused at offset " << offset;
        mostHeld = std::max(mostHeld, acc.DataBytes());
    }
    EXPECT_EQ(lengths, (std::vector<int32_t>{kMax, 3, kMax}));
    EXPECT_EQ(acc.DataBytes(), 0);
    // A largest frame with its header is exactly this long, so staying strictly below it means
    // that what was left over never amounted to a whole one.
    EXPECT_LT(mostHeld, kMax + FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE);
}

class SerializeWithLength : public testing::TestWithParam<int32_t> {};

TEST_P(SerializeWithLength, WritesTheBigEndianLengthThenTheBodyWhateverTheId) {
    EXPECT_EQ(PB::Protocol::SerializeWithLength(GetParam(), Bytes{1, 2, 3}), (Bytes{0, 0, 0, 3, 1, 2, 3}));
    EXPECT_EQ(PB::Protocol::SerializeWithLength(GetParam(), Bytes{}), (Bytes{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Ids, SerializeWithLength, testing::Values(7, 0, 5, -1, 123456));

TEST(SerializeWithLength, WritesLongLengthsMostSignificantByteFirst) {
    // 0x010203 is 66051 bytes. The bytes of this length all differ, so any wrong order of them in
    // the header would show.
    Bytes frame = PB::Protocol::SerializeWithLength(1, Bytes(0x010203, 0));
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(frame.size(), 4u + 0x010203);
}
