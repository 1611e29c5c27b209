// The HTTP transport against local servers on 127.0.0.1: whole replies, failures, time-outs, cookies, TLS.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "Support.h"
#include "net/https/ClientNode.h"
#include "net/sockets/AsyncUserToken.h"
#include "support/LoopbackHttpServer.h"
#include "support/SelfSignedCertificate.h"

using namespace NetTest;
using Net::Bytes;

namespace {
// cpp-httplib on a free loopback port, serving from its own thread.
class LocalHttp {
public:
    // Takes the server by base pointer so that a test can pass an SSLServer and otherwise use this
    // class in the same way.
    explicit LocalHttp(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : _server(std::move(server)) {}
    httplib::Server& operator*() { return *_server; }
    httplib::Server* operator->() { return _server.get(); }
    // After the routes are set.
    void Start() {
        // Until this runs _serving is empty and Url must not be called, as it dereferences the
        // optional. The assertions below leave only Start when they fail, not the test that called
        // it.
        _serving.emplace(*_server);
        ASSERT_GT(_serving->port, 0);
        ASSERT_TRUE(_server->is_running());
    }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return _serving->Url(path, scheme);
    }

private:
    std::unique_ptr<httplib::Server> _server;
    std::optional<TestSupport::LoopbackServing> _serving;  // after the server: it stops first
};

// A game client with its delivered replies collected.
struct Client {
    // The handler captures this, so a Client has to stay where it was built. It copies the data of
    // each message, which lets tests compare replies after the message is gone.
    Client() : node("127.0.0.1", 80) {
        node.Init();
        node.OnReceiveMessageEvent.Add(
            [this](Net::Https::Node&, Net::RawMessage& m) { replies.push_back(m.Data); });
    }
    // Tests look at replies as soon as this returns: Send has to come back with the exchange
    // finished, and Update then raises the event that fills the list.
    void Post(const std::string& url, const Bytes* body, bool keep = false) {
        node.Send(url, body, keep);
        node.Update();
    }
    Net::Https::GameClient node;
    std::vector<Bytes> replies;
};

// Starts 0, 3, 7, 11, 15 and repeats only after 2048 bytes, so a lost or doubled block of 256 or
// 1024 bytes would change the result.
Bytes Pattern(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 31) >> 3);
    return b;
}

struct ReplySizeCase {
    size_t size;
    bool delivered;
};

class HttpReplySize : public testing::TestWithParam<ReplySizeCase> {};
}  // namespace

TEST_P(HttpReplySize, IsDeliveredWholeAsOneMessageUpToTheReceiveLimit) {
    const size_t size = GetParam().size;
    LocalHttp http;
    http->Post("/reply", [&](const httplib::Request&, httplib::Response& res) {
        Bytes body = Pattern(size);
        res.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
    });
    http.Start();
    Client client;
    Bytes request = Text("give");
    client.Post(http.Url("/reply"), &request);
    // Above the limit the reply must vanish altogether. A body cut down to the limit would put an
    // entry in the list and fail here.
    if (!GetParam().delivered) {
        EXPECT_TRUE(client.replies.empty());
        return;
    }
    ASSERT_EQ(client.replies.size(), 1u);
    EXPECT_EQ(client.replies[0].size(), size);
    EXPECT_TRUE(client.replies[0] == Pattern(size));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HttpReplySize,
    testing::Values(ReplySizeCase{300, true}, ReplySizeCase{0, true}, ReplySizeCase{10240, true},
                    ReplySizeCase{20 * 1024, true},
                    ReplySizeCase{Net::Sockets::AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE, true},
                    ReplySizeCase{Net::Sockets::AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE + 1, false}),
    [](const testing::TestParamInfo<ReplySizeCase>& info) {
        // The name is built from the size alone, so two cases of equal size would clash.
        return "Bytes" + std::to_string(info.param.size);
    });

TEST(HttpTransport, PostsTheBytesAsJsonAndANullBodyAsAnEmptyOne) {
    struct Seen {
        std::string method, contentType, body, length;
    };
    std::vector<Seen> seen;
    // The handler runs on the server's side, not on the test's thread, so its writes to the list
    // are guarded.
    std::mutex lock;
    LocalHttp http;
    http->Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard g(lock);
        seen.push_back({req.method, req.get_header_value("Content-Type"), req.body,
                        req.get_header_value("Content-Length")});
        res.set_content(req.body, "text/plain");
    });
    http.Start();
    Client client;
    // The zero at the front would cut the body to nothing if it were handled as a C string, and
    // 255 is not valid UTF-8, so both show that the bytes pass unchanged.
    Bytes binary{0, 1, 2, 255};
    client.Post(http.Url("/echo"), &binary);
    client.Post(http.Url("/echo"), nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].contentType, "application/json");
    // The explicit length is needed because the literal begins with a zero byte; without it the
    // expected string would be empty.
    EXPECT_EQ(seen[0].body, std::string("\0\1\2\xff", 4));
    EXPECT_EQ(seen[0].length, "4");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].contentType, "application/json");
    // httplib gives an empty string for a header that is absent, so "0" shows that the length was
    // really sent with the null body.
    EXPECT_EQ(seen[1].length, "0");
    EXPECT_EQ(seen[1].body, "");
    ASSERT_EQ(client.replies.size(), 2u);
    EXPECT_EQ(client.replies[0], binary);
    EXPECT_TRUE(client.replies[1].empty());  // an empty reply is still delivered
}

TEST(HttpTransport, AnErrorStatusOrARefusedConnectionDeliversNothing) {
    LocalHttp http;
    http->Post("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    http.Start();
    Client client;
    client.Post(http.Url("/missing"), nullptr);
    client.Post("http://127.0.0.1:" + std::to_string(RefusingPort()) + "/", nullptr);
    EXPECT_TRUE(client.replies.empty());
    // Both failed sends must have returned their records to the pool. One kept after a 404 or a
    // refused connection would lower this count.
    EXPECT_EQ(client.node.GetNetwork().PooledRecordCount(), 2);
}

TEST(HttpTransport, OnlyHttpAndHttpsUrlsAreFetched) {
    Client client;
    // On Linux this file exists and the process can read it, so an empty result comes from the
    // scheme and not from a missing file.
    client.Post("file:///proc/self/status", nullptr);
    EXPECT_TRUE(client.replies.empty());
}

TEST(HttpTransport, CookiesSetByOneReplyGoWithLaterRequestsOfTheSameClientOnly) {
    std::vector<std::string> cookies;
    LocalHttp http;
    http->Post("/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc123; Path=/");
        res.set_content("ok", "text/plain");
    });
    http->Post("/who", [&](const httplib::Request& req, httplib::Response& res) {
        cookies.push_back(req.get_header_value("Cookie"));
        res.set_content("ok", "text/plain");
    });
    http.Start();
    Client client;
    client.Post(http.Url("/login"), nullptr, true);
    // The cookie is expected here although keep is false: that argument does not stop a stored
    // cookie from being sent.
    client.Post(http.Url("/who"), nullptr, false);
    client.Post(http.Url("/who"), nullptr, true);
    // A second client in the same process starts without the first one's cookies, which gives the
    // empty third entry in the expected list.
    Client fresh;
    fresh.Post(http.Url("/who"), nullptr, true);
    EXPECT_EQ(cookies, (std::vector<std::string>{"session=abc123", "session=abc123", ""}));
}

TEST(HttpTransport, KeepingTheSessionFollowsTheLastUrl) {
    LocalHttp http;
    http->Post(R"(/.*)",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    http.Start();
    Client client;
    auto& network = client.node.GetNetwork();
    EXPECT_FALSE(network.CookieUrl().has_value());
    client.Post(http.Url("/a"), nullptr, true);
    EXPECT_EQ(network.CookieUrl(), http.Url("/a"));
    client.Post(http.Url("/b"), nullptr, true);
    EXPECT_EQ(network.CookieUrl(), http.Url("/b"));
    client.Post(http.Url("/b"), nullptr, false);
    // Sending without keeping the session leaves a value that is present but empty, unlike the
    // state before the first send, where there is no value at all.
    EXPECT_EQ(network.CookieUrl(), "");
}

TEST(HttpTransport, SendsInARowReuseThePooledRecords) {
    LocalHttp http;
    http->Post("/n", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    http.Start();
    Client client;
    for (int i = 0; i < 5; ++i) {
        Bytes body = Text("n" + std::to_string(i));
        client.Post(http.Url("/n"), &body);
    }
    ASSERT_EQ(client.replies.size(), 5u);
    EXPECT_EQ(client.replies[4], Text("n4"));
    // Five sends, one after another, need no more records than the two that exist, so this count
    // must not grow with the number of messages.
    EXPECT_EQ(client.node.GetNetwork().CreatedRecordCount(), 2);
    EXPECT_EQ(client.node.GetNetwork().PooledRecordCount(), 2);
}

TEST(HttpTransport, AServerThatNeverAnswersEndsTheSendAfterTheTimeoutWithNothing) {
    Listener silent;  // accepts in the kernel, reads nothing, answers nothing
    Client client;    // the game client's 5000 ms
    Bytes body = Text("hello");
    client.Post("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", &body);
    // Post has already returned, so a connection that was made is waiting in the kernel's queue
    // and no waiting time is needed.
    Peer accepted = silent.Accept(0ms);
    EXPECT_TRUE(accepted.IsOpen()) << "the request never reached the server";
    EXPECT_TRUE(client.replies.empty());
    EXPECT_EQ(client.node.GetNetwork().PooledRecordCount(), 2);
}

TEST(HttpTransport, ABodyThatStallsAfterTheHeadersEndsTheSendAfterTheTimeoutWithNothing) {
    Listener stalling;
    // Holds the server thread in its loop, with the connection still open, until the send has
    // ended. A close by the server would end the send by another path than the time-out.
    std::atomic<bool> stop{false};
    std::thread server([&] {
        Peer peer = stalling.Accept();
        if (!peer.IsOpen()) return;
        peer.Read(1, 5000ms);
        // Announces 100 bytes but sends the 7 of "partial", so the client has a good status and
        // headers and still an incomplete body.
        peer.Write(Text("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: text/plain\r\n\r\npartial"));
        while (!stop.load()) std::this_thread::sleep_for(10ms);
    });
    // The network is built without a game client here, so the test chooses the settings and can
    // look straight into the processor's queue.
    Net::ClientSettings settings(2, 10240, "127.0.0.1", 80, 300);
    auto processor = std::make_shared<Net::Https::MessageProcessor>();
    Net::Https::Network network(settings, processor);
    network.InitClient(settings);
    network.Send("http://127.0.0.1:" + std::to_string(stalling.Port()) + "/", nullptr, false);
    // Must come before the join, since the server thread leaves its loop only when it sees this
    // flag.
    stop.store(true);
    server.join();
    EXPECT_EQ(processor->CatchedMessageCounts(), 0);
    EXPECT_EQ(network.PooledRecordCount(), 2);
}

TEST(HttpTransport, AnHttpsServerWithAnUntrustedCertificateDeliversNothing) {
    TestSupport::SelfSignedCertificate credentials;
    std::atomic<int> served{0};
    LocalHttp https(std::make_unique<httplib::SSLServer>(credentials.Certificate(), credentials.Key()));
    ASSERT_TRUE(https->is_valid());
    https->Post("/secret", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("should not arrive", "text/plain");
    });
    https.Start();
    Client client;
    client.Post(https.Url("/secret", "https"), nullptr);
    EXPECT_TRUE(client.replies.empty());
    // An empty reply list would also fit a client that sent its request and then dropped the
    // answer. A count of zero shows that the request never reached the handler.
    EXPECT_EQ(served.load(), 0);
}
