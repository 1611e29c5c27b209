// The receive hold of a server network: frames its node has not dispatched stop the reading of their
// connection past a bound, and nothing is lost when the node catches up.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "net/Support.h"
#include "net/sockets/ServerNode.h"

using namespace NetTest;
using namespace Net::Sockets;
using Net::Bytes;

namespace {
struct HeldServer : ServerNode {
    explicit HeldServer(int64_t limit) : ServerNode(0) {
        GetNetwork().SetReceiveHoldLimit(limit);
        OnReceiveMessageEvent.Add([this](Node&, NetworkEventArgs& e) { bodies.push_back(e.Message->Data); });
    }
    std::vector<Bytes> bodies;
};

// Writes frames "0", "1", ... without blocking until the socket takes no more for a while (the peer
// stopped reading) or the time is up; returns how many went out whole.
int WriteUntilStalled(const Peer& peer, std::chrono::milliseconds limit) {
    int sent = 0;
    Bytes pending;
    auto deadline = Clock::now() + limit;
    auto stalledSince = Clock::now();
    while (Clock::now() < deadline && Clock::now() - stalledSince < 300ms) {
        if (pending.empty()) pending = Frame(Text(std::to_string(sent) + std::string(100, '.')));
        ssize_t n = ::send(peer.Fd(), pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        stalledSince = Clock::now();
        pending.erase(pending.begin(), pending.begin() + n);
        if (pending.empty()) ++sent;
    }
    return sent;  // a frame cut short stays undelivered
}
}  // namespace

TEST(ReceiveHold, FramesTheNodeHasNotDispatchedStopTheReadingAndAllArriveInOrderLater) {
    constexpr int64_t kLimit = 16 * 1024;
    HeldServer server(kLimit);
    server.Init();
    Peer peer = Peer::Connect(server.ListenPort());
    int sent = WriteUntilStalled(peer, 5000ms);  // the node dispatches nothing meanwhile
    // Without the hold the network would have read all of it: the writer would never have stalled.
    int held = server.GetMessageProcessor().CatchedEventCounts();
    EXPECT_GT(sent, held);
    // At most the bound plus one receive buffer's worth of frames (about 110 bytes each), and the Accept.
    EXPECT_LE(held, (kLimit + 8192) / 100 + 2);
    ASSERT_TRUE(
        PumpUntil([&] { return static_cast<int>(server.bodies.size()) >= sent; }, [&] { server.Update(); }));
    ASSERT_EQ(static_cast<int>(server.bodies.size()), sent);
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(server.bodies[i], Text(std::to_string(i) + std::string(100, '.')));
}

TEST(ReceiveHold, ClosingAHeldConnectionEndsItAtOnce) {
    HeldServer server(4 * 1024);
    std::vector<SocketPtr> accepted, closed;
    server.GetNetwork().OnAcceptEvent.Add(
        [&](Network&, NetworkEventArgs& e) { accepted.push_back(e.Socket); });
    server.GetNetwork().OnCloseEvent.Add([&](Network&, NetworkEventArgs& e) { closed.push_back(e.Socket); });
    server.Init();
    Peer peer = Peer::Connect(server.ListenPort());
    WriteUntilStalled(peer, 5000ms);
    // Dispatch only the Accept: every Receive stays undispatched, so the receive stays held.
    std::shared_ptr<NetworkEventArgs> event;
    ASSERT_TRUE(server.GetMessageProcessor().TryDequeueEvent(event));
    ASSERT_EQ(event->Type, NetworkEventType::Accept);
    server.GetNetwork().OnAccept(*event);
    ASSERT_EQ(accepted.size(), 1u);
    server.Disconnect(accepted[0]);
    EXPECT_TRUE(peer.SeesClose(5000ms));
    EXPECT_TRUE(PumpUntil([&] { return closed.size() == 1; }, [&] { server.Update(); }));
    EXPECT_EQ(closed[0], accepted[0]);
}
