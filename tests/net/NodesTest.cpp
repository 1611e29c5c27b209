// Client and server nodes on real sockets: the pump, the connecting flag and the session states.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "Support.h"
#include "net/sockets/AckRange.h"
#include "net/sockets/GameClientProxy.h"
#include "net/sockets/ServerNode.h"

using namespace Net::Sockets;
using namespace NetTest;
using Net::Bytes;

namespace {
// Holds a client and logs, in the order they are raised, its session states and the bodies of its
// messages. The logs grow while the test calls Update through Pump, Settle or directly, so a test
// decides when events may be seen. The handlers capture this, so a probe must stay where it was
// built.
struct ProxyProbe {
    explicit ProxyProbe(uint16_t port) : client("127.0.0.1", port, 10) {
        client.Init();
        client.OnGameSessionStateChangedEvent.Add([this](GameSessionState s) { states.push_back(s); });
        client.OnReceiveMessageEvent.Add(
            [this](Node&, NetworkEventArgs& e) { bodies.push_back(e.Message->Data); });
    }
    // Tests done before each Update, so a condition that already holds runs none; returns false if
    // it still fails after kPatience.
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil(done, [&] { client.Update(); });
    }
    // Goes on updating for 200 ms after the expected states came, so that a duplicate or late one
    // lands in the log before the test compares it exactly.
    void Settle() {
        auto until = Clock::now() + 200ms;
        while (Clock::now() < until) {
            client.Update();
            std::this_thread::sleep_for(5ms);
        }
    }
    GameClientProxy client;
    std::vector<GameSessionState> states;
    std::vector<Bytes> bodies;
};

using S = GameSessionState;
}  // namespace

TEST(ClientNode, ANonNumericAddressFailsWhenTheNodeIsBuilt) {
    EXPECT_THROW(GameClient("localhost", 1, 10), Net::ArgumentError);
    // 70000 is above 65535, the highest port a uint16_t can hold. Both refusals come from the
    // constructor, before Init or Start.
    EXPECT_THROW(GameClient("127.0.0.1", 70000, 10), Net::ArgumentError);
}

TEST(ClientNode, StartingTwiceBeforeTheConnectCompletesConnectsOnce) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Start();
    probe.client.Start();
    // Read before any Update has run; the flag is expected to be down again once the first state
    // has been raised.
    EXPECT_TRUE(probe.client.IsConnecting());
    Peer first = listener.Accept();
    EXPECT_TRUE(first.IsOpen());
    // Accept returns a closed Peer when its wait runs out, so this means no second connection came
    // within 300 ms.
    EXPECT_FALSE(listener.Accept(300ms).IsOpen());
    ASSERT_TRUE(probe.Pump([&] { return !probe.states.empty(); }));
    EXPECT_FALSE(probe.client.IsConnecting());
    EXPECT_NE(probe.client.CurrentSocket(), nullptr);
}

TEST(GameClientProxy, ARefusedConnectRaisesConnectFailedOnceAndLeavesTheNodeIdle) {
    ProxyProbe probe(RefusingPort());
    probe.client.Start();
    ASSERT_TRUE(probe.Pump([&] { return !probe.states.empty(); }));
    probe.Settle();
    // Comparing the whole log also rules out a DISCONNECT following the failure, since this client
    // was never connected.
    EXPECT_EQ(probe.states, std::vector<S>{S::CONNECT_FAILED});
    EXPECT_FALSE(probe.client.IsConnecting());
}

TEST(GameClientProxy, TheServerGoingAwayRaisesConnectedThenDisconnectOnce) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Start();
    Peer peer = listener.Accept();
    // CONNECTED has to be logged before the peer closes, so that each of the two states has its
    // own cause.
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    peer.Close();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 2; }));
    probe.Settle();
    EXPECT_EQ(probe.states, (std::vector<S>{S::CONNECTED, S::DISCONNECT}));
    EXPECT_EQ(probe.client.CurrentSocket(), nullptr);
}

TEST(GameClientProxy, AConnectionClosedOverARefusedFrameRaisesDisconnect) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Start();
    Peer peer = listener.Accept();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    // Read as a signed big-endian length, 0x80000000 is -2147483648, which no frame can have; the
    // last byte would be the start of a body.
    peer.Write(Bytes{0x80, 0, 0, 0, 1});  // a negative length
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 2; }));
    probe.Settle();
    EXPECT_EQ(probe.states, (std::vector<S>{S::CONNECTED, S::DISCONNECT}));
    EXPECT_EQ(probe.client.CurrentSocket(), nullptr);
    // The peer has not closed its end, so an end of stream or reset here comes from the client.
    EXPECT_TRUE(peer.SeesClose());
}

TEST(GameClient, DisconnectForgetsTheSocketAtOnceAndTheStateFollowsOnALaterUpdate) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Start();
    Peer peer = listener.Accept();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    probe.client.Disconnect();
    EXPECT_EQ(probe.client.CurrentSocket(), nullptr);
    // No Update has run since Disconnect, so the log still holds CONNECTED alone.
    EXPECT_EQ(probe.states.size(), 1u);
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 2; }));
    probe.Settle();
    EXPECT_EQ(probe.states, (std::vector<S>{S::CONNECTED, S::DISCONNECT}));
    EXPECT_TRUE(peer.SeesClose());
}

TEST(ClientNode, OneUpdateDispatchesEveryQueuedReceiveInQueueOrder) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Start();
    Peer peer = listener.Accept();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    for (int i = 0; i < 10; ++i) peer.Write(Frame(Text(std::to_string(i))));
    // The step is empty: without an Update nothing is dispatched, and the ten receives pile up.
    // CONNECTED was dispatched earlier, so the count is exactly 10.
    ASSERT_TRUE(
        PumpUntil([&] { return probe.client.GetMessageProcessor().CatchedEventCounts() == 10; }, [] {}));
    probe.client.Update();
    ASSERT_EQ(probe.bodies.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(probe.bodies[static_cast<size_t>(i)], Text(std::to_string(i)));
}

TEST(ClientNode, OneUpdateDispatchesOnlyWhatWasQueuedWhenItBeganWhileTheServerFloods) {
    // A frame takes 1024 + 4 = 1028 bytes. The 65536-byte hold is passed at the 64th frame (65792
    // bytes), and kMostQueued, 65536 + 8192 + 1028 = 74756, leaves room for 72 whole frames.
    constexpr size_t kBody = 1024, kFrameBytes = kBody + 4;
    constexpr int64_t kHold = 64 * 1024;
    constexpr uint32_t kFrames = 4096;  // 4 MiB, far beyond the hold
    // What may be queued at once: the hold, and the frames cut from the receive that passed it.
    constexpr int64_t kMostQueued = kHold + 8192 + static_cast<int64_t>(kFrameBytes);
    Listener listener;
    ProxyProbe probe(listener.Port());
    // Set before Start, so the bound is in place before there is a connection to read from.
    probe.client.GetNetwork().SetReceiveHoldLimit(kHold);
    probe.client.Start();
    Peer peer = listener.Accept();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    auto& processor = probe.client.GetMessageProcessor();
    SocketPtr socket = probe.client.CurrentSocket();
    // The false leaves the connection open after the last frame; a close would add a DISCONNECT to
    // the states compared at the end.
    Flooder flood(peer, kFrames, kBody, false);

    // Past the hold the client stops reading, so the queue stays as it is until an Update dispatches.
    ASSERT_TRUE(PumpUntil([&] { return socket->ReceiveHeld(); }, [] {}));
    const auto queued = static_cast<size_t>(processor.CatchedEventCounts());
    EXPECT_GT(queued * kFrameBytes, static_cast<size_t>(kHold));
    EXPECT_LE(static_cast<int64_t>(queued * kFrameBytes), kMostQueued);
    size_t dispatched = 0;
    bool arrivedDuringTheUpdate = false;
    auto subscription = probe.client.OnReceiveMessageEvent.Add([&](Node&, NetworkEventArgs&) {
        // At the last of the Update's share, reading has gone on (dispatching freed the hold): wait until
        // frames queued after the Update began are there, so the Update could dispatch them.
        if (++dispatched == queued)
            arrivedDuringTheUpdate =
                PumpUntil([&] { return processor.CatchedEventCounts() > 0; }, [] {}, 5000ms);
    });
    probe.client.Update();
    // The handler counts for this one Update only; left subscribed, it would raise dispatched
    // beyond queued in the loop below.
    probe.client.OnReceiveMessageEvent.Remove(subscription);
    // An Update that ran until the queue was empty would dispatch more, since further frames were
    // already waiting when the handler returned.
    EXPECT_EQ(dispatched, queued);
    EXPECT_TRUE(arrivedDuringTheUpdate);
    EXPECT_GT(processor.CatchedEventCounts(), 0);  // they wait for the next Update

    // The scripts go on calling Update, more slowly than the server writes: the queue stays bounded and
    // every frame arrives once, in order.
    int64_t mostQueued = 0;
    ASSERT_TRUE(PumpUntil([&] { return probe.bodies.size() >= kFrames; },
                          [&] {
                              // Sampled just before each Update, when the backlog is largest.
                              mostQueued = std::max<int64_t>(
                                  mostQueued, int64_t{processor.CatchedEventCounts()} * kFrameBytes);
                              probe.client.Update();
                          }));
    // The client can receive the last frame before the flooding thread stores its count, so
    // Written is final only after the join.
    flood.Join();
    EXPECT_EQ(flood.Written(), kFrames);
    EXPECT_LE(mostQueued, kMostQueued);
    ASSERT_EQ(probe.bodies.size(), kFrames);
    // FloodIndex gives -1 for a wrong size or a changed byte, so this checks content as well as
    // order.
    for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(FloodIndex(probe.bodies[i], kBody), int64_t{i}) << "frame " << i;
    EXPECT_EQ(probe.states, std::vector<S>{S::CONNECTED});
}

TEST(ClientNode, AnUpdateFromInsideAHandlerGoesOnInOrderAndTheOuterOneStopsAtItsShare) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Start();
    Peer peer = listener.Accept();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    auto& processor = probe.client.GetMessageProcessor();
    for (int i = 0; i < 5; ++i) peer.Write(Frame(Text(std::to_string(i))));
    ASSERT_TRUE(PumpUntil([&] { return processor.CatchedEventCounts() == 5; }, [] {}));
    bool nested = false;
    probe.client.OnReceiveMessageEvent.Add([&](Node&, NetworkEventArgs&) {
        // The nested Update runs this handler too, and the flag keeps it from nesting again. The
        // probe's own handler was added first, so a size of 2 means frame "1" is being handled and
        // already logged.
        if (nested || probe.bodies.size() != 2) return;
        nested = true;
        for (int i = 5; i < 10; ++i) peer.Write(Frame(Text(std::to_string(i))));
        // The wait is for 5, not 8: frames "2" to "4", which the outer Update still owes, are not
        // expected in the count.
        ASSERT_TRUE(PumpUntil([&] { return processor.CatchedEventCounts() == 5; }, [] {}));
        probe.client.Update();  // the outer share's last three, then the five that came meanwhile
        EXPECT_EQ(probe.bodies.size(), 10u);
        // Arrives while the outer Update is still running, which must leave it for the next one.
        peer.Write(Frame(Text("later")));
        ASSERT_TRUE(PumpUntil([&] { return processor.CatchedEventCounts() == 1; }, [] {}));
    });
    probe.client.Update();
    ASSERT_EQ(probe.bodies.size(), 10u);  // "later" came after both pumps began
    for (int i = 0; i < 10; ++i) EXPECT_EQ(probe.bodies[static_cast<size_t>(i)], Text(std::to_string(i)));
    probe.client.Update();
    ASSERT_EQ(probe.bodies.size(), 11u);
    EXPECT_EQ(probe.bodies.back(), Text("later"));
}

TEST(GameClient, SendsGoOutAsTheyAreOnlyWhileConnected) {
    Listener listener;
    ProxyProbe probe(listener.Port());
    probe.client.Send(Frame(Text("before")));  // no socket yet: dropped
    probe.client.Start();
    Peer peer = listener.Accept();
    ASSERT_TRUE(probe.Pump([&] { return probe.states.size() == 1; }));
    // No Update runs between these sends and the reads below, so sending must not depend on the
    // pump.
    for (int i = 0; i < 50; ++i) probe.client.Send(Frame(Text("m" + std::to_string(i))));
    for (int i = 0; i < 50; ++i) {
        auto body = peer.ReadFrame();
        ASSERT_TRUE(body);
        // The first body must be "m0"; had "before" been kept until the connection was up, it
        // would come out here.
        EXPECT_EQ(*body, Text("m" + std::to_string(i)));
    }
}

namespace {
// A server on a free port that records the socket of each accept and close, so a test can match a
// close to its connection by index.
struct ServerProbe : ServerNode {
    ServerProbe() : ServerNode(0) {}
    void OnAccept(Network&, NetworkEventArgs& e) override { accepted.push_back(e.Socket); }
    void OnClose(Network&, NetworkEventArgs& e) override { closed.push_back(e.Socket); }
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil(done, [&] { Update(); });
    }
    std::vector<SocketPtr> accepted, closed;
};
}  // namespace

TEST(ServerNode, The101stClientWaitsUntilAnAcceptedConnectionCloses) {
    ServerProbe server;
    server.Init();
    ASSERT_TRUE(server.IsListening());
    std::vector<Peer> clients;
    for (int i = 0; i < 100; ++i) clients.push_back(Peer::Connect(server.ListenPort()));
    ASSERT_TRUE(server.Pump([&] { return server.accepted.size() == 100; }));
    Peer late = Peer::Connect(server.ListenPort());  // completes in the listen backlog
    // Written before the server accepts, so the bytes wait in the kernel and must still be
    // delivered once a slot is free.
    late.Write(Frame(Text("waiting")));
    int lateMessages = 0;
    server.OnReceiveMessageEvent.Add([&](Node&, NetworkEventArgs& e) {
        if (e.Message->Data == Text("waiting")) ++lateMessages;
    });
    ASSERT_TRUE(
        PumpUntil([&] { return server.GetNetwork().IsAcceptWaitingForSlot(); }, [&] { server.Update(); }));
    // Updates go on while all slots are taken, to show that pumping alone neither accepts the late
    // client nor delivers its message.
    auto until = Clock::now() + 300ms;
    while (Clock::now() < until) server.Update();
    EXPECT_EQ(server.accepted.size(), 100u);
    EXPECT_EQ(lateMessages, 0);
    EXPECT_EQ(server.GetNetwork().NumConnectedSockets(), 100);

    clients[0].Close();
    // Waits for both, because the message is dispatched separately from the accept.
    ASSERT_TRUE(server.Pump([&] { return server.accepted.size() == 101 && lateMessages == 1; }));
    ASSERT_EQ(server.closed.size(), 1u);
    EXPECT_EQ(server.closed[0], server.accepted[0]);  // the Close names the connection that ended
    // 100 less the closed one plus the late one is 100 again.
    EXPECT_EQ(server.GetNetwork().NumConnectedSockets(), 100);
}

TEST(ServerNode, RepliesReachTheConnectionThatSent) {
    ServerProbe server;
    server.Init();
    server.OnReceiveMessageEvent.Add([&](Node&, NetworkEventArgs& e) {
        Bytes reply = Text("re:");
        reply.insert(reply.end(), e.Message->Data.begin(), e.Message->Data.end());
        server.Send(e.Socket, Frame(reply));
    });
    Peer a = Peer::Connect(server.ListenPort()), b = Peer::Connect(server.ListenPort());
    a.Write(Frame(Text("a")));
    b.Write(Frame(Text("b")));
    std::optional<Bytes> ra, rb;
    std::atomic<int> done{0};
    // ReadFrame blocks, and the server replies only from within Update, so the reads need their
    // own threads while this one pumps.
    std::thread readA([&] {
        ra = a.ReadFrame();
        done.fetch_add(1);
    });
    std::thread readB([&] {
        rb = b.ReadFrame();
        done.fetch_add(1);
    });
    // The result is not asserted here: leaving the test before the joins would destroy joinable
    // threads, which terminates the program. Each reader counts itself done even if its read
    // fails.
    server.Pump([&] { return done.load() == 2; });
    readA.join();
    readB.join();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(*ra, Text("re:a"));
    EXPECT_EQ(*rb, Text("re:b"));
}

TEST(ServerNode, PortZeroPicksAFreePortAndABusyPortLeavesItNotListening) {
    ServerNode server(0);
    server.Init();
    ASSERT_TRUE(server.IsListening());
    EXPECT_NE(server.ListenPort(), 0);
    // The first server still holds the port, so this bind must fail; Init reports that through
    // IsListening, not by throwing.
    ServerNode clash(server.ListenPort());
    clash.Init();
    EXPECT_FALSE(clash.IsListening());
}

// One row: a range, the number offered to it, whether it is taken, and the count expected
// afterwards.
struct AckCase {
    uint16_t start, count, number;
    bool extended;
    uint16_t countAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AckCase;
// without it a failure would print the row as raw bytes.
void PrintTo(const AckCase& c, std::ostream* os) {
    *os << "start " << c.start << " count " << c.count << " number " << c.number;
}

class AckRangeExtension : public testing::TestWithParam<AckCase> {};

TEST_P(AckRangeExtension, GrowsOnlyByTheNextNumberWithoutWrapping) {
    auto c = GetParam();
    AckRange range(c.start, c.count);
    // IsExtended changes the range as well as answering: when it returns true, Count has grown by
    // one, so it is called once and Count is read after it.
    EXPECT_EQ(range.IsExtended(c.number), c.extended);
    EXPECT_EQ(range.Count, c.countAfter);
}

// Start 10 with count 3 covers 10 to 12, so only 13 extends it: 12 is already inside and 14 would
// leave a gap. After 65535 the next uint16_t is 0, which must be refused, while 65534 may still
// grow to 65535.
INSTANTIATE_TEST_SUITE_P(Numbers, AckRangeExtension,
                         testing::Values(AckCase{10, 1, 11, true, 2}, AckCase{10, 3, 13, true, 4},
                                         AckCase{10, 3, 12, false, 3}, AckCase{10, 3, 14, false, 3},
                                         AckCase{65535, 1, 0, false, 1}, AckCase{65534, 1, 65535, true, 2}));

TEST(AckRange, StartsWithCountOne) {
    EXPECT_EQ(AckRange(5).Count, 1);
}
