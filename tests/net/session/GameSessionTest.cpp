// The game session from C++: logins, the received-body lists, framing of sends, HTTP, dropped clients.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "net/Support.h"
#include "net/session/GameSession.h"

using namespace NetTest;
using Net::Bytes;
using S = GameSessionState;

namespace {
// Connection events reach the session only inside Update, so a test that waits for a state has to
// keep calling it, as this does between checks.
bool PumpSession(GameSession& session, const std::function<bool()>& done) {
    return PumpUntil(done, [&] { session.Update(); });
}

// The process's resident memory.
int64_t ResidentBytes() {
    // The second field of statm is the resident size in pages, so it is multiplied by the page
    // size: 1000 pages of 4096 bytes give 4096000. If the file cannot be opened or parsed, the
    // result is 0.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t{resident} * ::sysconf(_SC_PAGESIZE);
}

// Copies ids and bodies out, so the result stays valid after a later GetProtocols empties the list
// it came from.
std::vector<std::pair<int, Bytes>> Contents(const GameSession::ProtocolList& list) {
    std::vector<std::pair<int, Bytes>> out;
    for (const auto& p : list) out.emplace_back(p->Id, p->Data);
    return out;
}

// A session connected to a raw peer.
struct Connected {
    // Accepts the raw side first, then pumps until the session has noticed the connect. Tests
    // therefore start with IsConnected true, unless the expectation here has already failed.
    Connected() {
        session.Login("127.0.0.1", listener.Port(), "alice", "secret");
        peer = listener.Accept();
        EXPECT_TRUE(PumpSession(session, [&] { return session.IsConnected(); }));
    }
    // The listener is declared first because the login needs its port. Destruction runs the other
    // way: peer, session, listener.
    Listener listener;
    GameSession session;
    Peer peer;
};
}  // namespace

TEST(GameSession, WithoutClientsNothingIsConnectedAndNothingHappens) {
    GameSession session;
    EXPECT_FALSE(session.IsConnecting());
    EXPECT_FALSE(session.IsConnected());
    session.Send(Bytes{0, 0, 0, 0});
    session.SendProtocol(1, Bytes{1});
    // No login has created an HTTP client, so these calls have to return without contacting the
    // address.
    session.Send("http://127.0.0.1:9/", Bytes{1}, false);
    session.SendHttp("http://127.0.0.1:9/", std::nullopt);
    session.Update();
    session.Close();
    // The list pointer is valid even though no client ever existed.
    EXPECT_TRUE(session.GetProtocols()->empty());
    EXPECT_EQ(session.CurrentState(), S::DEFAULT);
}

TEST(GameSession, ALoginWhileConnectingOnlyUpdatesTheStoredValues) {
    Listener listener;
    GameSession session;
    session.Login("127.0.0.1", listener.Port(), "alice", "one");
    // No Update runs between the two logins, so the session still counts as connecting at the
    // second one, even if the connect itself has already succeeded.
    ASSERT_TRUE(session.IsConnecting());
    session.Login("127.0.0.2", 1234, "bob", "two");
    EXPECT_EQ(session.Ip, "127.0.0.2");
    EXPECT_EQ(session.Port, 1234);
    EXPECT_EQ(session.Username, "bob");
    EXPECT_EQ(session.Password, "two");
    Peer first = listener.Accept();
    EXPECT_TRUE(first.IsOpen());
    // Waits 300 ms to show that the second login opened no further connection here.
    EXPECT_FALSE(listener.Accept(300ms).IsOpen());
    ASSERT_TRUE(PumpSession(session, [&] { return session.IsConnected(); }));  // the first connect, still
}

TEST(GameSession, ANonNumericAddressFailsTheLogin) {
    GameSession session;
    // The address must be a numeric IP, as host names are not resolved. The values are stored
    // before the address is parsed, so Ip holds the rejected name afterwards.
    EXPECT_THROW(session.Login("game.example", 1, "a", "b"), std::invalid_argument);
    EXPECT_EQ(session.Ip, "game.example");
    // A failed login must not leave the session connecting, or the next Login would only update
    // the stored values.
    EXPECT_FALSE(session.IsConnecting());
}

TEST(GameSession, SendProtocolQueuesTheFrameOfTheBody) {
    Connected c;
    // Only the body travels: a four-byte big-endian length of 3 and then the three bytes, seven in
    // all. The id 5 does not appear on the wire.
    c.session.SendProtocol(5, Bytes{1, 2, 3});
    auto bytes = c.peer.Read(7);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (Bytes{0, 0, 0, 3, 1, 2, 3}));
}

TEST(GameSession, BodiesReceivedOverTcpWaitInOrderForTheNextGetProtocols) {
    Connected c;
    for (int i = 0; i < 3; ++i) c.peer.Write(Frame(Text("m" + std::to_string(i))));
    c.peer.Close();  // the disconnect comes after the frames, so it shows they have all been pumped
    ASSERT_TRUE(PumpSession(c.session, [&] { return c.session.CurrentState() == S::DISCONNECT; }));
    // Bodies received over TCP are listed with id 1, whatever they contain.
    auto first = c.session.GetProtocols();
    EXPECT_EQ(Contents(*first),
              (std::vector<std::pair<int, Bytes>>{{1, Text("m0")}, {1, Text("m1")}, {1, Text("m2")}}));
    // The session empties the earlier list on each call, so a caller has to finish with a list, or
    // copy it, before asking again.
    auto second = c.session.GetProtocols();
    EXPECT_TRUE(second->empty());
    EXPECT_TRUE(first->empty());  // the first list was emptied by the second call
}

TEST(GameSession, ClearReceivedProtocolsDropsWhatArrivedSinceTheLastCall) {
    Connected c;
    c.peer.Write(Frame(Text("gone")));
    // The disconnect follows the frame, so waiting for it proves that the body had arrived before
    // the clear. Without it the body could come in later and the test would prove nothing.
    c.peer.Close();
    ASSERT_TRUE(PumpSession(c.session, [&] { return c.session.CurrentState() == S::DISCONNECT; }));
    c.session.ClearReceivedProtocols();
    EXPECT_TRUE(c.session.GetProtocols()->empty());
}

// The ways a connection can end, each run through the same test below.
enum class Ending { ServerCloses, FrameRefused, SessionCloses };

class GameSessionEnding : public testing::TestWithParam<Ending> {};

TEST_P(GameSessionEnding, RaisesDisconnectAndSendsAreDroppedAfterwards) {
    Connected c;
    switch (GetParam()) {
        case Ending::ServerCloses:
            c.peer.Close();
            break;
        case Ending::FrameRefused:
            c.peer.Write(Bytes{0xff, 0xff, 0xff, 0xff, 0});  // length -1
            break;
        case Ending::SessionCloses:
            c.session.Close();
            EXPECT_TRUE(c.session.IsConnected());  // until the next Update dispatches the events
            break;
    }
    ASSERT_TRUE(PumpSession(c.session, [&] { return c.session.CurrentState() == S::DISCONNECT; }));
    c.session.SendProtocol(1, Bytes{9});  // not connected: dropped without a report
    // In the ServerCloses case the peer has closed its own socket, so there is nothing left on
    // which to see the session close.
    if (GetParam() != Ending::ServerCloses) {
        EXPECT_TRUE(c.peer.SeesClose());
    }
}

// Gives each case a readable suffix in place of an index. Names must be unique and hold only
// characters that gtest accepts.
std::string EndingName(const testing::TestParamInfo<Ending>& info) {
    switch (info.param) {
        case Ending::ServerCloses:
            return "ServerCloses";
        case Ending::FrameRefused:
            return "FrameRefused";
        default:
            return "SessionCloses";
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, GameSessionEnding,
                         testing::Values(Ending::ServerCloses, Ending::FrameRefused, Ending::SessionCloses),
                         EndingName);

TEST(GameSession, AFloodingServerNeitherHoldsAnUpdateNorGrowsMemoryAndEveryFrameArrivesInOrder) {
    // Each frame has a four-byte length before its body, so 2048 becomes 2052 bytes on the wire.
    constexpr size_t kBody = 2048, kFrameBytes = kBody + 4;
    constexpr uint32_t kFrames = 32768;  // 64 MiB, sixteen times the hold
    // One Update dispatches what was queued when it began: at most the hold and the frames cut from the
    // receive that passed it.
    constexpr int64_t kMostPerUpdate =
        Net::Sockets::ClientNode::RECEIVE_HOLD_LIMIT + 8192 + static_cast<int64_t>(kFrameBytes);
    Connected c;
    // Measured after connecting, so the cost of the client itself is not counted as growth.
    const int64_t residentBefore = ResidentBytes();
    int64_t mostResident = residentBefore;
    uint32_t next = 0;
    size_t mostPerUpdate = 0, updates = 0;
    bool inOrder = true;
    {
        Flooder flood(c.peer, kFrames, kBody, true);
        // A script's frame: Update, then take what arrived. It ends with the disconnect that follows the
        // last frame.
        ASSERT_TRUE(PumpSession(c.session, [&] {
            // The list is taken before the state is checked, so bodies pumped in the same Update
            // as the disconnect are still counted.
            auto list = c.session.GetProtocols();
            ++updates;
            mostPerUpdate = std::max(mostPerUpdate, list->size());
            // `next` advances only while all earlier frames matched, because the conditions
            // short-circuit. After a first mismatch it stays put, so the final count would fall
            // short as well.
            for (const auto& p : *list)
                inOrder = inOrder && p->Id == 1 && FloodIndex(p->Data, kBody) == next++;
            // Sampled while the list still holds this Update's bodies, when memory use is near its
            // highest.
            mostResident = std::max(mostResident, ResidentBytes());
            return c.session.CurrentState() == S::DISCONNECT;
        }));
        EXPECT_EQ(flood.Written(), kFrames);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, kFrames);
    // With the hold at 4 MiB the bound is 4194304 + 8192 + 2052 = 4204548 bytes, which is 2049
    // frames of 2052 bytes.
    EXPECT_LE(static_cast<int64_t>(mostPerUpdate * kFrameBytes), kMostPerUpdate)
        << "in " << updates << " updates";
    // Sanitizers add memory of their own, so the limit is checked only without them. It is 32 MiB,
    // half of what is sent, so a client that buffered the whole flood would exceed it.
    if (!UnderSanitizer()) {
        // What the client holds at once: the hold in the queue and one Update's bodies in the list.
        EXPECT_LT(mostResident - residentBefore, int64_t{32} << 20);
    }
}

TEST(GameSession, ARefusedConnectRaisesConnectFailed) {
    GameSession session;
    session.Login("127.0.0.1", RefusingPort(), "a", "b");
    ASSERT_TRUE(PumpSession(session, [&] { return session.CurrentState() == S::CONNECT_FAILED; }));
    // The flag is cleared with the failure, so a later Login can start a new connect.
    EXPECT_FALSE(session.IsConnecting());
}

TEST(GameSession, EachLoginDropsTheOldClientWithItsThreads) {
    Listener listener;
    GameSession session;
    // Counted before the first login, as the base for the threads that one client adds.
    const size_t before = ThreadCount();
    size_t afterFirst = 0;
    // Keeps the server side of every connection open, so a close seen at the end must have come
    // from the session.
    std::vector<Peer> peers;
    for (int i = 0; i < 5; ++i) {
        session.Login("127.0.0.1", listener.Port(), "alice", "secret");
        peers.push_back(listener.Accept());
        // Waits until the new client has settled, so the thread count is not taken in the middle
        // of a connect.
        ASSERT_TRUE(PumpSession(session, [&] { return session.IsConnected() && !session.IsConnecting(); }));
        if (i == 0) afterFirst = ThreadCount();
        EXPECT_EQ(ThreadCount(), afterFirst) << "login " << i;  // the dropped clients' threads are gone
    }
    // A sanitizer may run threads of its own, so the exact number is checked only without one.
    if (!UnderSanitizer()) {
        EXPECT_EQ(afterFirst, before + 2);  // one I/O and one sending thread per client
    }
    // Leaves out the last peer, whose connection is still in use.
    for (size_t i = 0; i + 1 < peers.size(); ++i) EXPECT_TRUE(peers[i].SeesClose()) << "connection " << i;
}

TEST(GameSession, HttpRepliesAreListedWithId2AndANullParamPostsNoBody) {
    httplib::Server http;
    std::vector<std::string> bodies;
    // Runs on the server's side while the test sends, so `bodies` is read only after the serving
    // thread has been joined.
    http.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        bodies.push_back(req.body);
        // An empty request gets the reply "empty", so the post without a body can be recognised in
        // the list.
        res.set_content(req.body.empty() ? "empty" : req.body, "text/plain");
    });
    // Binds before the thread starts, so the port is already known when the URL is built.
    int port = http.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { http.listen_after_bind(); });
    ASSERT_TRUE(PumpUntil([&] { return http.is_running(); }, [] {}));  // a stop before the loop is missed
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/echo";

    // Declared outside the block so that the results outlive the session.
    std::vector<std::pair<int, Bytes>> listed;
    GameSessionState stateAfter;
    {
        GameSession session;
        session.Send(url, Text("before login"), false);  // no HTTP client yet: nothing is posted
        session.LoginByHttp("127.0.0.1", port, "alice", "secret");
        session.Send(url, Text("raw"), false);
        // The server receives the framed body: for "pb" a length of 2 in four bytes, then the two
        // letters. The id 9 is not sent, and the echoed reply is listed with id 2 like the others.
        session.SendProtocolByHttp(url, 9, Text("pb"), true);
        session.SendHttp(url, std::string("text"));
        session.SendHttp(url, std::nullopt);
        // A single Update is enough for all four replies to be listed, in the order of the sends.
        session.Update();
        listed = Contents(*session.GetProtocols());
        stateAfter = session.CurrentState();
    }  // the client's kept-alive connection closes here, so the server stops at once
    http.stop();
    serving.join();

    Bytes framed = Frame(Text("pb"));
    EXPECT_EQ(bodies,
              (std::vector<std::string>{"raw", std::string(framed.begin(), framed.end()), "text", ""}));
    EXPECT_EQ(listed, (std::vector<std::pair<int, Bytes>>{
                          {2, Text("raw")}, {2, framed}, {2, Text("text")}, {2, Text("empty")}}));
    EXPECT_EQ(stateAfter, S::DEFAULT);  // HTTP never changes the state
}
