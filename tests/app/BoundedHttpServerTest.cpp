// The bounded HTTP server over loopback: heads under a deadline that hold no worker, the body cap, the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/http/BoundedHttpServer.h"
#include "net/Support.h"
#include "support/RawHttp.h"

using namespace NetTest;

namespace {

// A BoundedHttpServer on a free port with one POST route that echoes its body.
class EchoServer {
public:
    // Binding happens before the thread starts, so `port` is known as soon as the constructor
    // returns. The loop then polls up to 5000 times, 1 ms apart, for the server to be running.
    explicit EchoServer(App::HttpLimits limits) : server(limits) {
        server.set_keep_alive_timeout(1);
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Counts requests that reached the route, which lets a test show that a refused one
            // never did.
            handled.fetch_add(1);
            res.set_content(req.body, "application/octet-stream");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~EchoServer() {
        // Stop has to come before the join: the thread sits in listen_after_bind until the server
        // ends, so joining first would wait forever.
        server.Stop();
        thread.join();
    }

    App::BoundedHttpServer server;
    std::atomic<int> handled{0};
    int port = 0;
    std::thread thread;
};

// The size caps are fixed, and the tests pick their sizes around them: 1000 bytes for a body, 2000
// for a head. Only the head deadline and the number of workers vary.
App::HttpLimits Limits(std::chrono::milliseconds head, size_t workers = 2) {
    App::HttpLimits limits;
    limits.headTimeout = head;
    limits.workers = workers;
    limits.maxBodyBytes = 1000;
    limits.maxHeadBytes = 2000;
    return limits;
}

std::string Post(const std::string& body, const std::string& extra = "") {
    return TestSupport::RawPost("/echo", body, extra);
}

TestSupport::RawResponse ReadResponse(const Peer& peer, std::chrono::milliseconds limit = 5000ms) {
    return TestSupport::ReadRawResponse(peer, limit);
}

}  // namespace

TEST(BoundedHttpServer, AnswersKeptAliveAndPipelinedRequestsOnOneConnection) {
    EchoServer echo(Limits(2000ms));
    Peer peer = Peer::Connect(static_cast<uint16_t>(echo.port));
    peer.Write(Text(Post("one")));
    auto first = ReadResponse(peer);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "one");
    peer.Write(Text(Post("two") + Post("three")));  // two requests in one write
    // The declarators are initialized from left to right, so `second` is read off the connection
    // before `third`. Answers must come back in request order.
    auto second = ReadResponse(peer), third = ReadResponse(peer);
    EXPECT_EQ(second.body, "two");
    EXPECT_EQ(third.body, "three");
    EXPECT_EQ(echo.handled.load(), 3);
}

TEST(BoundedHttpServer, DripFedHeadsAreCutAtTheDeadlineAndHoldNoWorker) {
    EchoServer echo(Limits(1000ms, 1));  // one worker: a drip-feeder holding it would lock everyone out
    std::vector<Peer> drips;
    for (int i = 0; i < 5; ++i) {
        drips.push_back(Peer::Connect(static_cast<uint16_t>(echo.port)));
        // Only the request line is sent, with no blank line after it, so the head stays
        // unfinished.
        drips.back().Write(Text("POST /echo HTTP/1.1\r\n"));
    }
    // Three rounds take about 300 ms of the 1000 ms deadline, which leaves some 700 ms for the
    // fair request to be answered before any drip-feeder is cut.
    for (int i = 0; i < 3; ++i) {  // a byte every 100 ms each: no single read waits long
        std::this_thread::sleep_for(100ms);
        for (auto& drip : drips) drip.Write(Text("X"));
    }
    Peer fair = Peer::Connect(static_cast<uint16_t>(echo.port));
    fair.Write(Text(Post("fair")));
    EXPECT_EQ(ReadResponse(fair).status, 200);
    EXPECT_EQ(echo.server.ConnectionsCutForTime(), 0u);  // answered while every drip-feeder still waits
    // The deadline, not cpp-httplib's 5-second wait for each read, ends them.
    for (auto& drip : drips) EXPECT_TRUE(drip.SeesClose(3000ms));
    EXPECT_EQ(echo.server.ConnectionsCutForTime(), 5u);
    // The one handled request is the fair one; no unfinished head reached the route.
    EXPECT_EQ(echo.handled.load(), 1);
}

// The first request is answered in full, then the second head stalls. The cut must come from a 400
// ms deadline that applies to this second head as well.
TEST(BoundedHttpServer, TheNextHeadOnAKeptAliveConnectionHasItsOwnDeadline) {
    EchoServer echo(Limits(400ms));
    Peer peer = Peer::Connect(static_cast<uint16_t>(echo.port));
    peer.Write(Text(Post("first")));
    EXPECT_EQ(ReadResponse(peer).status, 200);
    auto start = Clock::now();
    peer.Write(Text("POST /echo HTTP/1.1\r\nHost:"));  // and nothing more
    EXPECT_TRUE(peer.SeesClose(3000ms));
    // Leaves over a second of slack above the 400 ms deadline for a slow machine.
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_EQ(echo.server.ConnectionsCutForTime(), 1u);
}

// The head runs past 3000 bytes against a cap of 2000 and never ends. With a 5000 ms deadline and
// a close expected within 2000 ms, size and not time must be what ends it.
TEST(BoundedHttpServer, AHeadOverItsSizeCapClosesTheConnection) {
    EchoServer echo(Limits(5000ms));
    Peer peer = Peer::Connect(static_cast<uint16_t>(echo.port));
    peer.Write(Text("POST /echo HTTP/1.1\r\nX-Long: " + std::string(3000, 'a')));
    EXPECT_TRUE(peer.SeesClose(2000ms));
    EXPECT_EQ(echo.handled.load(), 0);
}

struct BodyCase {
    std::string name;
    std::string head;  // sent with no body after it
};

class BoundedHttpServerBody : public testing::TestWithParam<BodyCase> {};

TEST_P(BoundedHttpServerBody, ADeclaredLengthOverTheCapGets413BeforeTheBodyIsSent) {
    EchoServer echo(Limits(5000ms));
    Peer peer = Peer::Connect(static_cast<uint16_t>(echo.port));
    peer.Write(Text(GetParam().head));
    // No body is ever sent, so an answer within 2000 ms can only rest on the declared length.
    auto answer = ReadResponse(peer, 2000ms);
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.head.find("Connection: close"), std::string::npos) << answer.head;
    EXPECT_TRUE(peer.SeesClose(2000ms));
    EXPECT_EQ(echo.handled.load(), 0);
}

// Plain is one byte over the cap of 1000. Huge does not fit in 32 bits, so a length cut down to
// that width would be misread. ExpectingContinue must get 413 as its first answer, not an
// invitation to send the body.
INSTANTIATE_TEST_SUITE_P(
    Heads, BoundedHttpServerBody,
    testing::Values(
        BodyCase{"Plain", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n"},
        BodyCase{"Huge", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n"},
        BodyCase{"ExpectingContinue",
                 "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\nExpect: 100-continue\r\n\r\n"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

TEST(BoundedHttpServer, AChunkedBodyIsCutAtTheCap) {
    EchoServer echo(Limits(5000ms));
    Peer peer = Peer::Connect(static_cast<uint16_t>(echo.port));
    std::string chunk(500, 'c');
    std::string request = "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // 1f4 is hexadecimal for 500, the chunk's length. No total is declared, so the excess shows
    // only while reading: two chunks just reach the cap of 1000 and the third passes it.
    for (int i = 0; i < 4; ++i) request += "1f4\r\n" + chunk + "\r\n";  // 2000 bytes in all
    // The closing chunk makes the request complete, so its size is the only ground for refusing
    // it.
    request += "0\r\n\r\n";
    peer.Write(Text(request));
    auto answer = ReadResponse(peer, 2000ms);
    EXPECT_GE(answer.status, 400);
    EXPECT_TRUE(peer.SeesClose(2000ms));
    EXPECT_EQ(echo.handled.load(), 0);
}

TEST(BoundedHttpServer, StopEndsWaitingAndServedConnectionsAtOnce) {
    // A 30-second head deadline cannot run out during the test, so it cannot be what closes the
    // connections.
    auto echo = std::make_unique<EchoServer>(Limits(30000ms));
    Peer waiting = Peer::Connect(static_cast<uint16_t>(echo->port));
    waiting.Write(Text("POST /echo HTTP/1.1\r\n"));
    Peer served = Peer::Connect(static_cast<uint16_t>(echo->port));
    // Nine of the 100 declared bytes arrive, which leaves the request waiting for 91 more.
    served.Write(Text("POST /echo HTTP/1.1\r\nContent-Length: 100\r\n\r\nonly part"));  // the worker reads on
    // Gives the server time to take up both connections before the stop.
    std::this_thread::sleep_for(200ms);
    auto start = Clock::now();
    // Destroying the EchoServer calls Stop and joins the listening thread, so the time measured
    // covers the whole shutdown.
    echo.reset();
    EXPECT_LT(Clock::now() - start, 1000ms);
    EXPECT_TRUE(waiting.SeesClose(1000ms));
    EXPECT_TRUE(served.SeesClose(1000ms));
}
