// The demo game server against bad peers on loopback: clients that do not read, silent and dead
// connections, oversized and drip-fed HTTP requests, and the bounds on HTTP sessions.
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <atomic>
#include <mutex>

#include "app/gameserver/GameServer.h"
#include "game.pb.h"
#include "net/Support.h"
#include "support/RawHttp.h"

using namespace NetTest;
using Net::Bytes;
namespace demo = vantra::demo;

namespace {

App::GameServerOptions Options() {
    App::GameServerOptions options;
    options.port = 0;
    options.pushSeconds = 0;
    return options;
}

// The server with its loop on a thread of its own, its log kept.
class LimitedServer {
public:
    explicit LimitedServer(const App::GameServerOptions& options)
        : _server(options, [this](const std::string& line) {
              std::lock_guard lock(_lock);
              _lines.push_back(line);
          }) {
        std::string error;
        EXPECT_TRUE(_server.Listen(error)) << error;
        _loop = std::thread([this] { _server.Run(_stop); });
    }
    ~LimitedServer() {
        _stop.store(true);
        _loop.join();
    }
    uint16_t Port() const { return _server.Port(); }
    uint16_t HttpPort() const { return static_cast<uint16_t>(_server.HttpPort()); }
    size_t CountLines(const std::string& part) {
        std::lock_guard lock(_lock);
        size_t n = 0;
        for (const auto& line : _lines) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    bool WaitForLines(const std::string& part, size_t count = 1) {
        return PumpUntil([&] { return CountLines(part) >= count; }, [] {});
    }

private:
    std::mutex _lock;
    std::vector<std::string> _lines;
    App::GameServer _server;
    std::atomic<bool> _stop{false};
    std::thread _loop;
};

Bytes EchoFrame(const std::string& payload, uint32_t sequence) {
    demo::Echo echo;
    echo.set_payload(payload);
    demo::Envelope e;
    e.set_id(demo::ECHO);
    e.set_sequence(sequence);
    e.set_body(echo.SerializeAsString());
    return Frame(Text(e.SerializeAsString()));
}

// An echo that comes back whole, with its sequence, in time.
bool EchoesBack(const Peer& peer, uint32_t sequence, std::chrono::milliseconds limit = 5000ms) {
    peer.Write(EchoFrame("ping", sequence));
    auto body = peer.ReadFrame(limit);
    demo::Envelope e;
    return body && e.ParseFromArray(body->data(), static_cast<int>(body->size())) && e.sequence() == sequence;
}

// A client whose receive window is tiny, so what it does not read backs up at the server at once.
Peer ConnectWithSmallWindow(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("connect");
    return Peer(fd);
}

// Writes `count` echo requests with `payload` bytes each and reads nothing; stops early if the server
// ends the connection. Returns how many went out.
int SendWithoutReading(const Peer& peer, int count, size_t payload) {
    std::string text(payload, 'x');
    for (int i = 0; i < count; ++i) {
        try {
            peer.Write(EchoFrame(text, static_cast<uint32_t>(i)));
        } catch (const std::runtime_error&) {
            return i;
        }
    }
    return count;
}

}  // namespace

TEST(GameServerLimits, AClientThatDoesNotReadHoldsUpNobodyAndIsDroppedPastItsQueueBound) {
    auto options = Options();
    options.maxQueuedBytes = 24 * 1024 * 1024;
    LimitedServer server(options);
    Peer slow = ConnectWithSmallWindow(server.Port());
    // 16 MiB of replies it never reads: far more than the sockets hold (its socket is full), under the bound.
    ASSERT_EQ(SendWithoutReading(slow, 1024, 16 * 1024), 1024);
    ASSERT_TRUE(server.WaitForLines("recv #1 ECHO", 1024));
    Peer fair = Peer::Connect(server.Port());
    for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(EchoesBack(fair, i)) << i;  // not behind the stalled one
    EXPECT_EQ(server.CountLines("drop #1"), 0u);
    // More replies pass the bound: the client is dropped, and the log says so.
    SendWithoutReading(slow, 4096, 16 * 1024);
    ASSERT_TRUE(server.WaitForLines("drop #1: more than 25165824 bytes queued and not read, disconnected"));
    ASSERT_TRUE(server.WaitForLines("close #1"));
    EXPECT_TRUE(slow.SeesClose());
    EXPECT_TRUE(EchoesBack(fair, 99));
}

TEST(GameServerLimits, SilentConnectionsEndAfterTheIdleTimeAndFreeTheirSlots) {
    auto options = Options();
    options.idleSeconds = 1;
    LimitedServer server(options);
    Peer chatty = Peer::Connect(server.Port());
    ASSERT_TRUE(EchoesBack(chatty, 100));
    std::vector<Peer> silent;
    for (int i = 0; i < 99; ++i) silent.push_back(Peer::Connect(server.Port()));
    ASSERT_TRUE(server.WaitForLines("connect #", 100));  // every slot is taken
    Peer late = Peer::Connect(server.Port());            // waits in the listen backlog
    late.Write(EchoFrame("late", 7));
    // The chatty one keeps its connection by sending; the silent ones end and make room for the late one.
    for (uint32_t i = 0; i < 15; ++i) {
        ASSERT_TRUE(EchoesBack(chatty, i)) << i;
        std::this_thread::sleep_for(100ms);
    }
    auto reply = late.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(server.WaitForLines("no frame for 1 s, disconnected", 99));
    for (auto& peer : silent) EXPECT_TRUE(peer.SeesClose(1000ms));
    EXPECT_EQ(server.CountLines("drop #1:"), 0u);  // the chatty one
}

namespace {
// The server's end of `peer`'s connection among this process's descriptors (the server runs in-process).
int ServerSideOf(const Peer& peer) {
    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    ::getsockname(peer.Fd(), reinterpret_cast<sockaddr*>(&mine), &length);
    DIR* dir = ::opendir("/proc/self/fd");
    int found = -1;
    while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
        int fd = std::atoi(entry->d_name);
        sockaddr_in remote{};
        socklen_t size = sizeof remote;
        if (fd == peer.Fd() || ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &size) != 0) continue;
        if (remote.sin_family == AF_INET && remote.sin_port == mine.sin_port) found = fd;
    }
    if (dir) ::closedir(dir);
    return found;
}

int IntOption(int fd, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(fd, level, name, &value, &size);
    return value;
}
}  // namespace

TEST(GameServerLimits, AcceptedConnectionsProbeTheirPeersWithKeepAlive) {
    LimitedServer server(Options());
    Peer peer = Peer::Connect(server.Port());
    ASSERT_TRUE(EchoesBack(peer, 1));
    int fd = ServerSideOf(peer);
    ASSERT_GE(fd, 0);
    // Set on the connection's I/O thread soon after the accept.
    ASSERT_TRUE(PumpUntil([&] { return IntOption(fd, SOL_SOCKET, SO_KEEPALIVE) == 1; }, [] {}));
    App::KeepAlive expected;
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), expected.idleSeconds);
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), expected.intervalSeconds);
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT), expected.count);
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), expected.userTimeoutMilliseconds);
}

TEST(GameServerHttp, ABodyOver10MiBGets413UnreadAndOneOf10MiBIsEchoed) {
    LimitedServer server(Options());
    Peer over = Peer::Connect(server.HttpPort());
    over.Write(Text("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10485761\r\n\r\n"));
    auto refused = TestSupport::ReadRawResponse(over);  // the body was never sent
    EXPECT_EQ(refused.status, 413);
    EXPECT_TRUE(server.WaitForLines("http POST \"/echo\" 10485761 bytes 413"));
    Peer exact = Peer::Connect(server.HttpPort());
    std::string body(10 * 1024 * 1024, 'b');
    exact.Write(Text(TestSupport::RawPost("/echo", body)));
    auto echoed = TestSupport::ReadRawResponse(exact, 20000ms);
    EXPECT_EQ(echoed.status, 200);
    EXPECT_EQ(echoed.body.size(), body.size());
    EXPECT_TRUE(echoed.body == body);
}

TEST(GameServerHttp, DripFedHeadsAreCutAtTheDeadlineWhileOthersAreAnswered) {
    auto options = Options();
    options.http.headTimeout = 1000ms;
    LimitedServer server(options);
    std::vector<Peer> drips;
    for (int i = 0; i < 20; ++i) {  // more than the endpoint has workers
        drips.push_back(Peer::Connect(server.HttpPort()));
        drips.back().Write(Text("POST /login HTTP/1.1\r\n"));
    }
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(100ms);
        for (auto& drip : drips) drip.Write(Text("X"));
    }
    Peer fair = Peer::Connect(server.HttpPort());
    fair.Write(Text(TestSupport::RawPost("/login", "{}")));
    EXPECT_EQ(TestSupport::ReadRawResponse(fair).status, 200);
    for (auto& drip : drips) EXPECT_TRUE(drip.SeesClose(3000ms));
}

namespace {
std::string CookieOf(const App::Game::HttpReply& reply) {
    return reply.setCookie.substr(0, reply.setCookie.find(';'));
}
}  // namespace

TEST(GameServerSessions, AtTheCapANewSessionEndsTheLeastRecentlyUsedOne) {
    App::Game::HttpSessions sessions({3, std::chrono::hours(1)});
    auto t = App::Game::HttpSessions::Clock::now();
    std::string a = CookieOf(sessions.Handle("/login", "", "", t));
    std::string b = CookieOf(sessions.Handle("/login", "", "", t + 1s));
    std::string c = CookieOf(sessions.Handle("/login", "", "", t + 2s));
    EXPECT_EQ(sessions.Handle("/session", a, "", t + 3s).status, 200);  // a is used again: b is the oldest
    std::string d = CookieOf(sessions.Handle("/login", "", "", t + 4s));
    EXPECT_EQ(sessions.Count(), 3u);
    EXPECT_EQ(sessions.Handle("/session", b, "", t + 5s).status, 401);
    for (const auto& cookie : {a, c, d})
        EXPECT_EQ(sessions.Handle("/session", cookie, "", t + 5s).status, 200);
}

TEST(GameServerSessions, ASessionUnusedForLongerThanTheIdleTimeEnds) {
    App::Game::HttpSessions sessions({100, std::chrono::seconds(60)});
    auto t = App::Game::HttpSessions::Clock::now();
    std::string used = CookieOf(sessions.Handle("/login", "", "", t));
    std::string idle = CookieOf(sessions.Handle("/login", "", "", t));
    EXPECT_EQ(sessions.Handle("/echo", used, "x", t + 50s).status, 200);
    EXPECT_EQ(sessions.Handle("/session", used, "", t + 100s).status, 200);  // 50 s since its last use
    EXPECT_EQ(sessions.Handle("/session", idle, "", t + 100s).status, 401);
    EXPECT_EQ(sessions.Count(), 1u);
    // /echo starts a new session for an ended one, with a new cookie.
    auto again = sessions.Handle("/echo", idle, "x", t + 101s);
    EXPECT_FALSE(again.setCookie.empty());
    EXPECT_NE(CookieOf(again), idle);
}
