// Web requests against HTTP servers on loopback: answers, HTTP and network errors, files, reuse, TLS, tasks.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "support/ClosedPort.h"
#include "support/LoopbackHttpServer.h"
#include "support/SelfSignedCertificate.h"

using namespace Engine;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// The same size gives the same bytes, so a handler and a test can each compute the body on their
// own and compare. Byte 0 is 0; byte 1 is 7919 >> 3 = 989, cut down to 221 by the cast.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
    return s;
}

// A server with the answers the tests need; records the client port of every request, so requests
// carried by one connection can be told from requests that each opened their own.
class TestServer {
public:
    // Routes and settings are all in place before serving starts at the end. Handlers run on
    // server threads, so whatever they share with the test is touched under _mutex.
    TestServer() {
        _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        // The first capture group holds the digits, so "/status/404" answers with status 404 and a
        // fixed body.
        _server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        _server.Get("/redirect",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(3 << 20), "application/octet-stream");
        });
        _server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(200ms);  // long enough that the answer cannot beat the first frame
            res.set_content("late", "text/plain");
        });
        // Counts the visitor first, so the test can learn that a request has arrived, then holds
        // the answer back until the gate opens. The wait releases the lock, and after 20 s it
        // answers anyway, so a failing test cannot hang here.
        _server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            ++_gateEntered;
            _changed.notify_all();
            _changed.wait_for(lock, 20s, [&] { return _gateOpen; });
            res.set_content("through the gate", "text/plain");
        });
        // The connection-sharing test sends 6 requests in a row; the server must not close the
        // connection between them because of a low limit.
        _server.set_keep_alive_max_count(1000);
        _server.set_keep_alive_timeout(1);  // stop() waits for idle kept-alive connections this long
        _server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(_mutex);
            // A set keeps a repeated port once: 6 requests over one connection leave 1 port but
            // raise _requests to 6.
            _clientPorts.insert(req.remote_port);
            ++_requests;
        });
        _serving.emplace(_server);
    }
    // The gate opens first, or a handler still waiting there would hold up the shutdown. Serving
    // is then ended by hand: _serving is declared before the mutex, the condition and the
    // counters, so by default it would be destroyed after them while handlers could still use
    // them.
    ~TestServer() {
        OpenGate();
        _serving.reset();
    }
    std::string Url(const std::string& path) const { return _serving->Url(path); }
    // The gate never closes again, so later visitors pass at once and a second call changes
    // nothing.
    void OpenGate() {
        std::lock_guard lock(_mutex);
        _gateOpen = true;
        _changed.notify_all();
    }
    // Returns at once if a request has already reached the gate, since the count never goes down;
    // false means none came within 20 s. It shares _changed with the waiting handlers, which is
    // why both sides use notify_all.
    bool WaitForGateVisitor() {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, 20s, [&] { return _gateEntered > 0; });
    }
    size_t connections() {
        std::lock_guard lock(_mutex);
        return _clientPorts.size();
    }
    int requests() {
        std::lock_guard lock(_mutex);
        return _requests;
    }

private:
    httplib::Server _server;
    std::optional<TestSupport::LoopbackServing> _serving;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _gateOpen = false;
    int _gateEntered = 0;
    std::set<int> _clientPorts;
    int _requests = 0;
};

// Waits (bounded) until no outside operation is pending any more, i.e. the worker published every outcome.
bool WaitForWorkerIdle() {
    // Polls 20000 times with 1 ms sleeps, so it gives up after 20 s or a little more.
    for (int i = 0; i < 20000 && ExternalWake::Pending() != 0; ++i) std::this_thread::sleep_for(1ms);
    // Reads the count again, so running out of time is reported as false.
    return ExternalWake::Pending() == 0;
}

// The smallest component that can own a coroutine; the task tests need nothing else from it.
struct Host : Component {
    std::string TypeName() const override { return "Host"; }
};

// Gives each test its own server and an empty directory. The server is a member, so it is already
// running in SetUp and still running in TearDown.
class WebRequestHttp : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel processes out of each
        // other's directories.
        dir = fs::temp_directory_path() / ("vantra-webhttp-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a directory of this name behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that cannot be read gives "", just like an empty one, so tests that care whether it
    // exists also check Listing().
    static std::string Read(const fs::path& p) { return ReadWholeFile(p.string()).value_or(""); }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets the result be compared with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    TestServer server;
    fs::path dir;
};
}  // namespace

TEST_F(WebRequestHttp, ReadsTheBodyIntoMemory) {
    WebRequest request = WebRequest::Get(server.Url("/hello"));
    request.SendAndWait();
    EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.text(), "hello");
    EXPECT_EQ(request.error(), "");

    WebRequest big = WebRequest::Get(server.Url("/big"));
    big.SendAndWait();
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing two bodies of 3 MiB
    // each.
    EXPECT_TRUE(big.text() == Pattern(3 << 20));

    WebRequest redirected = WebRequest::Get(server.Url("/redirect"));
    redirected.SendAndWait();
    // The code is that of the final answer, not of the redirect that led to it.
    EXPECT_EQ(redirected.responseCode(), 200);
    EXPECT_EQ(redirected.text(), "hello");
}

// An error status is still a complete answer: the code and the body stay readable, and the error
// text names the status.
TEST_F(WebRequestHttp, StatusesFrom400AreHttpErrorsNotNetworkErrors) {
    for (int status : {400, 403, 404, 500, 503}) {
        SCOPED_TRACE(status);
        WebRequest request = WebRequest::Get(server.Url("/status/" + std::to_string(status)));
        request.SendAndWait();
        EXPECT_TRUE(request.isHttpError());
        EXPECT_FALSE(request.isNetworkError());
        EXPECT_EQ(request.responseCode(), status);
        EXPECT_NE(request.error().find(std::to_string(status)), std::string::npos) << request.error();
        EXPECT_EQ(request.text(), "status body");
    }
    // The other side of the limit: a status below 400 other than 200 also counts as success.
    WebRequest below = WebRequest::Get(server.Url("/status/204"));
    below.SendAndWait();
    EXPECT_EQ(below.result(), WebRequestResult::Success);
}

TEST_F(WebRequestHttp, NothingListeningIsANetworkError) {
    WebRequest request =
        WebRequest::Get("http://127.0.0.1:" + std::to_string(TestSupport::ClosedPort()) + "/hello");
    request.SendAndWait();
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_FALSE(request.isHttpError());
    // No answer came, so there is no status to report and the code stays 0.
    EXPECT_EQ(request.responseCode(), 0);
    EXPECT_NE(request.error(), "");
}

TEST_F(WebRequestHttp, ADownloadLandsWholeUnderItsName) {
    fs::path target = dir / "big.bin";
    WebRequest request = WebRequest::GetToFile(server.Url("/big"), target.string());
    request.SendAndWait();
    ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_TRUE(Read(target) == Pattern(3 << 20));
    // The exact listing also proves that no partial or temporary file stays beside the target.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"big.bin"}));
}

// Covers both ways to fail, an answer with an error status and a refused connection, each with and
// without a file already at the target.
TEST_F(WebRequestHttp, AFailedDownloadLeavesNoFileAndKeepsAnExistingOne) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(TestSupport::ClosedPort()) + "/hello";
    for (const std::string& url : {server.Url("/status/404"), refused}) {
        SCOPED_TRACE(url);
        // The first round leaves kept.bin behind, which would spoil the empty listing expected in
        // the second.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WebRequest fresh = WebRequest::GetToFile(url, (dir / "new.bin").string());
        fresh.SendAndWait();
        EXPECT_TRUE(fresh.isHttpError() || fresh.isNetworkError());
        EXPECT_EQ(Listing(), std::vector<std::string>{});

        // The temporary stream is closed at the end of this statement, so the old content is on
        // disk before the download starts.
        std::ofstream(dir / "kept.bin") << "previous";
        WebRequest over = WebRequest::GetToFile(url, (dir / "kept.bin").string());
        over.SendAndWait();
        EXPECT_TRUE(over.isHttpError() || over.isNetworkError());
        EXPECT_EQ(Read(dir / "kept.bin"), "previous");
        EXPECT_EQ(Listing(), (std::vector<std::string>{"kept.bin"}));
    }
}

TEST_F(WebRequestHttp, ConsecutiveRequestsToOneHostShareOneConnection) {
    for (int i = 0; i < 6; ++i) {
        // Even rounds download to a file and odd ones read into memory, so both kinds must use the
        // same connection. Each request object dies with its round, so the connection has to
        // outlive it.
        WebRequest request = i % 2 ? WebRequest::Get(server.Url("/hello"))
                                   : WebRequest::GetToFile(server.Url("/hello"), (dir / "h.txt").string());
        request.SendAndWait();
        ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
    }
    EXPECT_EQ(server.requests(), 6);
    EXPECT_EQ(server.connections(), 1u);
}

TEST_F(WebRequestHttp, AStalledAnswerEndsWithANetworkErrorAfterTheTimeout) {
    WebRequest request = WebRequest::Get(server.Url("/gate"));
    // One second, far below the 20 s the gate would hold the answer, so only the time-out can end
    // this request.
    request.SetTimeout(1);
    request.SendAndWait();  // the gate never opens while the request runs
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_NE(request.error(), "");
}

TEST_F(WebRequestHttp, TlsCertificatesAreVerified) {
    // A self-signed certificate: a client that checks it must refuse the server.
    TestSupport::SelfSignedCertificate credentials;
    httplib::SSLServer tls(credentials.Certificate(), credentials.Key());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/hello",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    // Declared after the server it runs, so it is destroyed first and serving ends while tls still
    // exists.
    TestSupport::LoopbackServing serving(tls);

    httplib::SSLClient unchecked("127.0.0.1", serving.port);  // shows the server itself answers
    unchecked.enable_server_certificate_verification(false);
    auto answer = unchecked.Get("/hello");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "hello");

    WebRequest request = WebRequest::Get(serving.Url("/hello", "https"));
    request.SendAndWait();
    EXPECT_TRUE(request.isNetworkError());
    // The error has to mention the certificate; otherwise some other connection failure could pass
    // for a refusal.
    EXPECT_NE(request.error().find("certificate"), std::string::npos) << request.error();
    EXPECT_EQ(request.text(), "");
}

TEST_F(WebRequestHttp, AwaitedRequestsResumeTheirTasksInTheFrameTheyFinish) {
    World world;
    world.SetTaskBudget(30);  // a phase may wait this long for outside completions
    auto& host = GameObject::Create("H").AddComponent<Host>();
    // The URL is taken by value, so the coroutine frame keeps its own copy across the suspension.
    // The out pointer is not owned: the string behind it must live until the task ends.
    auto fetch = [](std::string url, std::string* out) -> Task {
        WebRequest request = WebRequest::Get(url);
        co_await request.Send();
        *out = request.text();
    };
    std::string first, second;
    TaskHandle a = host.StartCoroutine(fetch(server.Url("/slow"), &first));
    TaskHandle b = host.StartCoroutine(fetch(server.Url("/slow"), &second));
    // The server holds each answer for 200 ms, so the task must still be suspended here.
    EXPECT_FALSE(a.IsDone());
    world.Step(0.016);  // one frame: its task phase waits for both answers
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
    EXPECT_EQ(first, "late");
    EXPECT_EQ(second, "late");
    EXPECT_TRUE(WaitForWorkerIdle());  // every announced transfer also reported its end
}

TEST_F(WebRequestHttp, ATaskDestroyedDuringItsDownloadLeavesNoFile) {
    World world;
    auto& go = GameObject::Create("H");
    auto& host = go.AddComponent<Host>();
    fs::path target = dir / "gated.txt";
    bool resumed = false;
    // The lambda object is gone after this statement. That is fine because it captures nothing:
    // all the coroutine uses are parameters, which live in its frame.
    TaskHandle h = host.StartCoroutine([](std::string url, std::string path, bool* r) -> Task {
        WebRequest request = WebRequest::GetToFile(url, path);
        co_await request.Send();
        *r = true;
    }(server.Url("/gate"), target.string(), &resumed));
    // No frame has been stepped yet, so the request must go out from StartCoroutine itself.
    // Waiting here makes sure the transfer is under way when its owner is destroyed.
    ASSERT_TRUE(server.WaitForGateVisitor());
    Object::Destroy(&go);
    world.Step(0.016);
    EXPECT_TRUE(h.WasCancelled());
    server.OpenGate();  // the answer now arrives for a request nobody holds
    EXPECT_TRUE(WaitForWorkerIdle());
    // One more frame after the transfer has ended, so that a wrong resumption would get its chance
    // to show.
    world.Step(0.016);
    EXPECT_FALSE(resumed);
    // Neither the target nor a partial file may remain, even though the server did answer in the
    // end.
    EXPECT_EQ(Listing(), std::vector<std::string>{});
}
