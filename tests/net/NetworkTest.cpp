// The TCP engine against real sockets on 127.0.0.1: connects, the receive loop, closes and the sending
// thread.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <filesystem>
#include <mutex>

#include "Support.h"
#include "net/Errors.h"
#include "net/sockets/AsyncUserToken.h"
#include "net/sockets/GameClient.h"
#include "net/sockets/MessageProcessor.h"
#include "net/sockets/Network.h"

using namespace Net::Sockets;
using namespace NetTest;
using Net::Bytes;
using Type = NetworkEventType;

namespace {
constexpr int32_t kMax = AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE;

// Counts the bytes the network hands to framing, so a test knows a receive has been processed.
class RecordingProcessor : public MessageProcessor {
public:
    // The lock covers only the addition and is released before the base method frames the bytes,
    // so a test asking for the count never waits for framing.
    bool ReceiveMessage(SocketOperation& operation) override {
        {
            std::lock_guard lock(_lock);
            _bytes += operation.BytesTransferred;
        }
        return MessageProcessor::ReceiveMessage(operation);
    }
    // Called from the test's thread while receives are counted on the network's, hence the lock,
    // which is mutable so that this can stay const.
    int64_t BytesSeen() const {
        std::lock_guard lock(_lock);
        return _bytes;
    }

private:
    mutable std::mutex _lock;
    int64_t _bytes = 0;
};

// A client network with its events collected straight from the processor's queue.
Net::ClientSettings SettingsFor(uint16_t port) {
    // Sets neither the connect nor the send time-out, so both keep their default of ten seconds
    // unless a test changes the fields before it builds its harness.
    return Net::ClientSettings(2, 8192, "127.0.0.1", port, 0);
}

struct Harness {
    explicit Harness(uint16_t port, bool sending = false, int32_t interval = 10)
        : Harness(SettingsFor(port), sending, interval) {}
    // Builds and initialises the network but does not connect. The settings are copied into the
    // harness, so later changes to the caller's object have no effect. The interval is set before
    // the sending thread starts.
    explicit Harness(const Net::ClientSettings& s, bool sending = false, int32_t interval = 10)
        : settings(s), network(settings, processor) {
        network.InitClient(settings);
        if (sending) {
            network.SetSendingMessageInterval(interval);
            network.InitSyncSendingThread();
        }
    }
    void Drain() {
        std::shared_ptr<NetworkEventArgs> e;
        while (processor->TryDequeueEvent(e)) events.push_back(e);
    }
    // Drains the queue while it waits, because conditions on events can become true only once the
    // events have been moved into the list.
    bool WaitFor(const std::function<bool()>& done) {
        return PumpUntil(done, [&] { Drain(); });
    }
    // Sees only what has been drained so far, so a count of zero means little without a Drain,
    // WaitFor or Settle just before it.
    size_t CountOf(Type type) const {
        return std::count_if(events.begin(), events.end(), [&](auto& e) { return e->Type == type; });
    }
    std::vector<Type> Types() const {
        std::vector<Type> types;
        for (auto& e : events) types.push_back(e->Type);
        return types;
    }
    std::vector<Bytes> Bodies() const {
        std::vector<Bytes> bodies;
        for (auto& e : events)
            if (e->Type == Type::Receive) bodies.push_back(e->Message->Data);
        return bodies;
    }
    // Connects and returns the peer accepted by listener.
    Peer Connect(Listener& listener) {
        network.Connect(settings);
        Peer peer = listener.Accept();
        // An EXPECT, because GoogleTest's fatal assertions cannot be used in a function that
        // returns a value. Asking for exactly one Connect means that this helper serves one
        // connection for each harness.
        EXPECT_TRUE(WaitFor([&] { return CountOf(Type::Connect) == 1; }));
        return peer;
    }
    // Gives the socket of the first Connect event, also after that connection has closed, which
    // lets a test send on a dead connection. Without a Connect event it gives null.
    SocketPtr ConnectedSocket() const {
        for (auto& e : events)
            if (e->Type == Type::Connect) return e->Socket;
        return nullptr;
    }
    // Lets anything still on its way arrive (used only to show that nothing more comes).
    void Settle() {
        // Runs for the full 200 ms even when nothing arrives, so it shows the absence of events
        // within that time only.
        auto until = Clock::now() + 200ms;
        while (Clock::now() < until) {
            Drain();
            std::this_thread::sleep_for(5ms);
        }
    }

    // The order of these members matters: the network's constructor takes both the processor and
    // the settings, so they must be built before it, and they are destroyed after it.
    std::shared_ptr<RecordingProcessor> processor = std::make_shared<RecordingProcessor>();
    Net::ClientSettings settings;
    Network network;
    std::vector<std::shared_ptr<NetworkEventArgs>> events;
};

// Lowers the descriptor limit to the lowest free descriptor, so that no new one can be opened.
class NoMoreDescriptors {
public:
    // Linux hands out the lowest free descriptor and refuses any number at or above the soft
    // limit. With 0 to 11 open, the limit becomes 12 and the next open fails, while descriptors
    // already open keep working.
    NoMoreDescriptors() {
        getrlimit(RLIMIT_NOFILE, &_saved);
        int lowestFree = 0;
        while (std::filesystem::exists("/proc/self/fd/" + std::to_string(lowestFree))) ++lowestFree;
        rlimit lowered = _saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~NoMoreDescriptors() { setrlimit(RLIMIT_NOFILE, &_saved); }

private:
    rlimit _saved{};
};

}  // namespace

TEST(Network, ARefusedConnectGivesExactlyOneConnectFailed) {
    Harness h(RefusingPort());
    h.network.Connect(h.settings);
    ASSERT_TRUE(h.WaitFor([&] { return !h.events.empty(); }));
    // The first event alone would not prove "exactly one", so the test gives a second one time to
    // arrive before it compares the list.
    h.Settle();
    EXPECT_EQ(h.Types(), std::vector<Type>{Type::ConnectFailed});
    EXPECT_EQ(h.events[0]->Socket, nullptr);
    EXPECT_EQ(h.events[0]->UserToken, nullptr);
}

TEST(Network, AConnectThatCannotEvenBeIssuedGivesExactlyOneConnectFailed) {
    // The sanitizers' own memory checks open descriptors and misreport when none is left.
    if (UnderSanitizer()) GTEST_SKIP() << "needs a build without sanitizers";
    Listener listener;
    Harness h(listener.Port());
    {
        // The limit holds for the Connect call alone. The harness has opened its own descriptors
        // before it, and the waiting below runs with the old limit restored.
        NoMoreDescriptors limit;
        h.network.Connect(h.settings);
    }
    ASSERT_TRUE(h.WaitFor([&] { return !h.events.empty(); }));
    h.Settle();
    EXPECT_EQ(h.Types(), std::vector<Type>{Type::ConnectFailed});
}

TEST(Network, AConnectNobodyAnswersEndsInOneConnectFailedAfterTheConnectTimeout) {
    SilentListener listener;
    auto settings = SettingsFor(listener.Port());
    // Has to be set before the harness is built, because the harness takes a copy of the settings.
    settings.ConnectTimeout = 300;
    Harness h(settings);
    // Taken before the connect is issued, so the measured time cannot come out shorter than the
    // time-out that runs inside it.
    auto start = Clock::now();
    h.network.Connect(h.settings);
    ASSERT_TRUE(h.WaitFor([&] { return !h.events.empty(); })) << "the connect waited without a deadline";
    EXPECT_GE(Clock::now() - start, 300ms) << "gave up before its time-out";
    h.Settle();
    EXPECT_EQ(h.Types(), std::vector<Type>{Type::ConnectFailed});
    EXPECT_EQ(h.events[0]->Socket, nullptr);
}

TEST(Network, DroppingANetworkWhoseConnectWaitsForAnAnswerEndsItAtOnce) {
    SilentListener listener;
    auto start = Clock::now();
    {
        Harness h(listener.Port());  // the default time-out: ten seconds
        h.network.Connect(h.settings);
        std::this_thread::sleep_for(50ms);  // the wait and its deadline are armed on the I/O thread
    }
    // The inner block has ended, so the harness's destructor is part of the measured time. Five
    // seconds lies well below the ten of the default time-out, so waiting for that deadline would
    // fail.
    EXPECT_LT(Clock::now() - start, 5s) << "teardown waited for the connect";
}

TEST(Network, AConnectAnsweredWithinItsTimeOutConnectsAndStaysConnected) {
    Listener listener;
    auto settings = SettingsFor(listener.Port());
    settings.ConnectTimeout = 300;
    Harness h(settings, true);
    Peer peer = h.Connect(listener);
    std::this_thread::sleep_for(400ms);  // past the connect time-out: its deadline must be gone
    // A frame that reaches the peer proves more than the absence of a Disconnect event: the
    // connection can still be written to after the deadline has passed.
    h.network.Send(h.ConnectedSocket(), std::make_unique<Bytes>(Frame(Text("still here"))));
    auto body = peer.ReadFrame();
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, Text("still here"));
    h.Settle();
    EXPECT_EQ(h.Types(), std::vector<Type>{Type::Connect});
}

TEST(Network, TheServerClosingGivesDisconnectThenCloseAndPoolsTheReceiveEmpty) {
    Listener listener;
    Harness h(listener.Port());
    Peer peer = h.Connect(listener);
    EXPECT_EQ(h.network.PooledOperationCount(), 1);  // one receive serves the connection
    peer.Write(Bytes{0, 0, 0});                      // part of a header, held by the accumulator
    ASSERT_TRUE(h.WaitFor([&] { return h.processor->BytesSeen() == 3; }));
    peer.Close();
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Close) == 1; }));
    EXPECT_EQ(h.Types(), (std::vector<Type>{Type::Connect, Type::Disconnect, Type::Close}));
    // The count rises from 1 to 2 because the operation that served the connection has gone back
    // to the pool.
    EXPECT_EQ(h.network.PooledOperationCount(), 2);
    int tokens = 0;
    h.network.ForEachPooledToken([&](const AsyncUserToken& token) {
        ++tokens;
        EXPECT_EQ(token.Socket, nullptr);
        // The three header bytes must be gone. Left in a pooled token, they would be read as the
        // start of the first header on the next connection.
        EXPECT_EQ(token.ReceiveBuffer.DataBytes(), 0);
    });
    EXPECT_EQ(tokens, 2);
}

TEST(Network, ClosingLocallyMakesThePendingReceiveReportDisconnectThenClose) {
    Listener listener;
    Harness h(listener.Port());
    Peer peer = h.Connect(listener);
    h.network.CloseClientSocket(h.ConnectedSocket());
    // Waits for Close, the last event of the sequence, so that the whole list is there for the
    // comparison.
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Close) == 1; }));
    EXPECT_EQ(h.Types(), (std::vector<Type>{Type::Connect, Type::Disconnect, Type::Close}));
    EXPECT_TRUE(peer.SeesClose());
}

TEST(Network, AFrameSplitOverThreeReceivesIsDeliveredWhenItsLastPartArrives) {
    Listener listener;
    Harness h(listener.Port());
    Peer peer = h.Connect(listener);
    Bytes body = Text("0123456789");
    Bytes frame = Frame(body);
    // The frame is 14 bytes long and is cut at 4 and 9: the header, the first five body bytes,
    // then the last five.
    peer.Write(Bytes(frame.begin(), frame.begin() + 4));
    // TCP keeps no write boundaries, so without this wait two writes could arrive as one receive
    // and the split would not be tested.
    ASSERT_TRUE(h.WaitFor([&] { return h.processor->BytesSeen() == 4; }));
    peer.Write(Bytes(frame.begin() + 4, frame.begin() + 9));
    ASSERT_TRUE(h.WaitFor([&] { return h.processor->BytesSeen() == 9; }));
    h.Drain();
    EXPECT_EQ(h.CountOf(Type::Receive), 0u);
    peer.Write(Bytes(frame.begin() + 9, frame.end()));
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Receive) == 1; }));
    EXPECT_EQ(h.Bodies(), std::vector<Bytes>{body});
}

TEST(Network, TwoFramesInOneWriteGiveTwoReceiveEventsInOrder) {
    Listener listener;
    Harness h(listener.Port());
    Peer peer = h.Connect(listener);
    Bytes both = Frame(Text("first"));
    Bytes second = Frame(Text("second"));
    both.insert(both.end(), second.begin(), second.end());
    peer.Write(both);
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Receive) == 2; }));
    EXPECT_EQ(h.Bodies(), (std::vector<Bytes>{Text("first"), Text("second")}));
    // Index 1 is the first Receive, since the Connect event comes before it.
    EXPECT_EQ(h.events[1]->Socket, h.ConnectedSocket());  // a Receive names its connection
}

TEST(Network, TheLargestBodyArrivingWithTheNextFrameIsDeliveredAndALongerOneClosesTheConnection) {
    Listener listener;
    Harness h(listener.Port());
    Peer peer = h.Connect(listener);
    // A body of exactly the limit, and the next frame in the same write: the receive that ends the first
    // frame carries the start of the second, so more than the limit is held at once.
    Bytes body(static_cast<size_t>(kMax));
    // Mixing in the higher bits makes neighbouring blocks of 256 bytes differ: byte 0 is 0 but
    // byte 256 is 1. A block delivered twice or out of place therefore shows.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i ^ (i >> 8));
    Bytes stream = Frame(body), next = Frame(Bytes(3000, 5));
    stream.insert(stream.end(), next.begin(), next.end());
    peer.Write(stream);
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Receive) == 2; }));
    EXPECT_TRUE(h.Bodies()[0] == body);
    EXPECT_EQ(h.Bodies()[1], Bytes(3000, 5));
    Bytes header(4);
    Net::FrameCutter::WriteLength(header.data(), kMax + 1);
    peer.Write(header);  // refused on its header alone
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Close) == 1; }));
    // There is no Disconnect in this list. A connection that this side ends over a refused length
    // reports Close alone, unlike one that the peer closes.
    EXPECT_EQ(h.Types(), (std::vector<Type>{Type::Connect, Type::Receive, Type::Receive, Type::Close}));
    EXPECT_TRUE(peer.SeesClose());
    EXPECT_EQ(h.network.PooledOperationCount(), 2);
}

TEST(Network, AnEmptyFrameThatEndsWhatWasSentIsDeliveredWithoutWaitingForMore) {
    Listener listener;
    Harness h(listener.Port());
    Peer peer = h.Connect(listener);
    peer.Write(Frame(Text("before")));
    peer.Write(Frame(Bytes{}));  // and then nothing more
    ASSERT_TRUE(PumpUntil([&] { return h.CountOf(Type::Receive) == 2; }, [&] { h.Drain(); }, 5000ms));
    EXPECT_EQ(h.Bodies(), (std::vector<Bytes>{Text("before"), Bytes{}}));
    // An empty body must not be taken for the end of the connection, which a socket read reports
    // as zero bytes.
    EXPECT_EQ(h.CountOf(Type::Close), 0u);
}

TEST(Network, MessagesQueuedBeforeTheFirstConnectAreDiscardedAndLaterOnesGoOutInOrder) {
    Listener listener;
    Harness first(listener.Port());
    Peer firstPeer = first.Connect(listener);
    SocketPtr target = first.ConnectedSocket();  // a connected socket the sender below can write to

    // This network is not connected yet, but the target socket is. A missing "early" is therefore
    // the work of the sender's queue and not of a socket that could not be written.
    Harness sender(listener.Port(), true);
    sender.network.Send(target, std::make_unique<Bytes>(Frame(Text("early"))));
    // The queue has to be seen empty before the connect. Otherwise "early" might still be waiting
    // when the connection is made and go out after all.
    ASSERT_TRUE(PumpUntil([&] { return sender.network.QueuedMessageCount() == 0; }, [] {}));
    Peer senderPeer = sender.Connect(listener);
    for (int i = 0; i < 20; ++i)
        sender.network.Send(target, std::make_unique<Bytes>(Frame(Text("m" + std::to_string(i)))));
    for (int i = 0; i < 20; ++i) {
        auto body = firstPeer.ReadFrame();
        ASSERT_TRUE(body);
        // The first frame read must be m0, so an "early" that had slipped through would fail at
        // once.
        EXPECT_EQ(*body, Text("m" + std::to_string(i)));
    }
}

TEST(Network, ABurstOfMessagesGoesOutEachOnceAndInOrder) {
    // The sending thread takes what is queued in batches of whatever size the race gives it; messages
    // queued while it sends must follow the batch it holds, none lost or repeated.
    Listener listener;
    Harness h(listener.Port(), true);
    Peer peer = h.Connect(listener);
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        h.network.Send(h.ConnectedSocket(), std::make_unique<Bytes>(Frame(Text("b" + std::to_string(i)))));
        if (i % 97 == 0) std::this_thread::sleep_for(1ms);  // let the queue run empty now and then
    }
    for (int i = 0; i < kCount; ++i) {
        auto body = peer.ReadFrame();
        ASSERT_TRUE(body) << "message " << i << " never came";
        // Ends the test at the first wrong body, because one lost or repeated message would make
        // all the later comparisons fail too.
        ASSERT_EQ(*body, Text("b" + std::to_string(i)));
    }
    // Reading past the last message has to run into its 100 ms limit. A frame that still arrives
    // is a duplicate, which the loop above could not notice after its final read.
    EXPECT_FALSE(peer.ReadFrame(100ms)) << "a message came twice";
}

TEST(Network, AMessageWithoutASocketIsDroppedAndTheNextStillGoesOut) {
    Listener listener;
    Harness h(listener.Port(), true);
    Peer peer = h.Connect(listener);
    // A null socket is accepted at this point and the message is dropped later by the sending
    // side. A null message is different: Send throws for it at once.
    h.network.Send(nullptr, std::make_unique<Bytes>(Frame(Text("nowhere"))));
    h.network.Send(h.ConnectedSocket(), std::make_unique<Bytes>(Frame(Text("here"))));
    auto body = peer.ReadFrame();
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, Text("here"));
}

TEST(Network, AQueuedMessageWakesTheSendingThreadAtOnce) {
    Listener listener;
    Harness h(listener.Port(), true, 600000);  // ten minutes of idle sleep
    Peer peer = h.Connect(listener);
    h.network.Send(h.ConnectedSocket(), std::make_unique<Bytes>(Frame(Text("now"))));
    // Five seconds is far less than the ten minutes of idle sleep, so the frame can arrive in time
    // only if queueing it wakes the thread.
    auto body = peer.ReadFrame(5000ms);
    ASSERT_TRUE(body) << "the message waited for the idle period";
    EXPECT_EQ(*body, Text("now"));
}

TEST(Network, ASendThatFailsOnADeadConnectionReportsDisconnect) {
    Listener listener;
    Harness h(listener.Port(), true);
    Peer peer = h.Connect(listener);
    SocketPtr socket = h.ConnectedSocket();
    h.network.CloseClientSocket(socket);
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Close) == 1; }));
    h.network.Send(socket, std::make_unique<Bytes>(Frame(Text("late"))));
    // The local close has already given one Disconnect, so the failed send must add the second.
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Disconnect) == 2; }));
    EXPECT_EQ(h.events.back()->Socket, socket);
}

TEST(Network, ASendThePeerNeverTakesClosesTheConnectionAfterTheSendTimeoutWithOneDisconnect) {
    Listener listener(16, 4096);  // the peer's window stays small, and the peer never reads
    auto settings = SettingsFor(listener.Port());
    settings.SendTimeout = 300;
    Harness h(settings, true);
    Peer peer = h.Connect(listener);
    SocketPtr socket = h.ConnectedSocket();
    // Each larger than the kernel buffers on both sides together, so the first send stalls; the ones queued
    // behind it meet a connection already ended and must not report it again.
    auto start = Clock::now();
    // Each body is 8 MiB. With the short message below, three sends meet the same stalled
    // connection, yet the final list allows a single Disconnect.
    for (int i = 0; i < 2; ++i) h.network.Send(socket, std::make_unique<Bytes>(Frame(Bytes(8 << 20, 1))));
    h.network.Send(socket, std::make_unique<Bytes>(Frame(Text("after"))));
    ASSERT_TRUE(h.WaitFor([&] { return h.CountOf(Type::Close) == 1; }))
        << "the send waited without a deadline";
    EXPECT_GE(Clock::now() - start, 300ms) << "gave up before its time-out";
    h.Settle();
    // The Disconnect comes from the send that timed out. The receive that ends with the connection
    // must add no other, only the Close.
    EXPECT_EQ(h.Types(), (std::vector<Type>{Type::Connect, Type::Disconnect, Type::Close}));
    EXPECT_EQ(h.events[1]->Socket, socket);
    EXPECT_FALSE(socket->Connected());
    EXPECT_TRUE(peer.SeesClose());
}

TEST(Network, ASlowPeerThatKeepsTakingBytesOutlastsTheSendTimeout) {
    // The time-out bounds a send without progress, not the whole send: this one takes over a second.
    Listener listener(16, 4096);
    auto settings = SettingsFor(listener.Port());
    settings.SendTimeout = 400;
    Harness h(settings, true);
    Peer peer = h.Connect(listener);
    Bytes body(16u << 20);
    // The product alone repeats every 256 bytes. The added i >> 16 changes every 64 KiB, so byte 0
    // is 0 and byte 65536 is 1, and a large block out of place is found.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 13 + (i >> 16));
    h.network.Send(h.ConnectedSocket(), std::make_unique<Bytes>(Frame(body)));
    // Taken off first so that got holds body bytes only and can be compared with the body
    // directly.
    auto header = peer.Read(4);
    ASSERT_TRUE(header);
    Bytes got;
    while (got.size() < body.size()) {
        std::this_thread::sleep_for(20ms);  // about 13 MB/s: the send stalls often, never near its limit
        // 16 MiB in parts of 256 KiB makes 64 rounds of at least 20 ms, about 1.3 seconds in all
        // and more than three times the 400 ms time-out.
        auto part = peer.Read(std::min<size_t>(256u << 10, body.size() - got.size()));
        ASSERT_TRUE(part) << "the connection ended after " << got.size() << " bytes";
        got.insert(got.end(), part->begin(), part->end());
    }
    EXPECT_TRUE(got == body);
    h.Settle();
    EXPECT_EQ(h.Types(), std::vector<Type>{Type::Connect});
}

TEST(Network, RefusesANullMessageAndANullSocket) {
    Harness h(RefusingPort(), true);
    try {
        h.network.Send(nullptr, nullptr);
        // Reached only when Send returned without throwing, so a missing exception fails the test
        // and does not pass unnoticed.
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Message cannot be null.");
    }
    try {
        h.network.CloseClientSocket(SocketPtr{});
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Socket cannot be null.");
    }
}

TEST(Settings, ConnectsAndStalledSendsWaitTenSecondsUnlessToldOtherwise) {
    auto client = SettingsFor(80);
    EXPECT_EQ(client.ConnectTimeout, 10000);
    EXPECT_EQ(client.SendTimeout, 10000);
    Net::ServerSettings server(1, 1, 8192, 0, 1);
    EXPECT_EQ(server.SendTimeout, 10000);
    EXPECT_EQ(Net::EffectiveTimeout(300, Net::DEFAULT_SEND_TIMEOUT), 300ms);
    // Zero and -1 both give the default, so neither can be used to ask for a wait without end.
    EXPECT_EQ(Net::EffectiveTimeout(0, Net::DEFAULT_SEND_TIMEOUT), 10000ms);
    EXPECT_EQ(Net::EffectiveTimeout(-1, Net::DEFAULT_CONNECT_TIMEOUT), 10000ms);
}

TEST(Network, ReceiveAccumulatorsTakeNoStorageBeforeBytesArrive) {
    Harness h(RefusingPort());
    int tokens = 0;
    h.network.ForEachPooledToken([&](const AsyncUserToken& token) {
        ++tokens;
        EXPECT_EQ(token.ReceiveBuffer.Capacity(), AsyncUserToken::RECEIVE_BUFFER_SIZE);
        // The capacity is reported although no memory has been taken yet, so an idle pooled token
        // costs no buffer.
        EXPECT_EQ(token.ReceiveBuffer.Buffer(), nullptr);
    });
    EXPECT_EQ(tokens, 2);
}

TEST(Network, DroppingItStopsItsThreadsClosesItsConnectionAndFreesItsMemory) {
    Listener listener;
    const bool countHeap = !UnderSanitizer();  // sanitizers replace the allocator and its statistics
    const size_t threadsBefore = ThreadCount();
    // glibc counts small blocks in uordblks and blocks it maps separately in hblkhd. Large buffers
    // usually land in the second, so the sum is needed to see them.
    const size_t heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
    // Declared outside the block so that it outlives the client and can observe the close which
    // the client's destruction causes.
    Peer peer;
    {
        GameClient client("127.0.0.1", listener.Port(), 10);
        client.Init();
        client.Start();
        peer = listener.Accept();
        int received = 0;
        // Added before the peer writes, so the event cannot be missed. It runs inside Update on
        // this thread, which is why a plain int is enough.
        client.OnReceiveMessageEvent.Add([&](Node&, NetworkEventArgs&) { ++received; });
        peer.Write(Frame(Bytes(1 << 20, 7)));  // makes the accumulator take storage
        ASSERT_TRUE(PumpUntil([&] { return received == 1; }, [&] { client.Update(); }));
        EXPECT_EQ(ThreadCount(), threadsBefore + 2);  // the I/O thread and the sending thread
        if (countHeap) {
            // Shows that storage was really taken. Without this, the check after the block could
            // pass although there had been nothing to free.
            EXPECT_GT(mallinfo2().uordblks + mallinfo2().hblkhd,
                      heapBefore + AsyncUserToken::RECEIVE_BUFFER_SIZE);
        }
    }
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_TRUE(peer.SeesClose());
    if (countHeap) {
        // Leaves 256 KiB of slack for small allocations that outlive the client, while a kept copy
        // of the 1 MiB body would still go over it.
        EXPECT_LT(mallinfo2().uordblks + mallinfo2().hblkhd, heapBefore + (256u << 10));
    }
}
