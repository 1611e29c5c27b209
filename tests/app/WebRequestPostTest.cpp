// Web request POSTs against a loopback HTTP server: the body and its type arrive exactly, answers and errors
// read as for a GET, redirects keep the POST, only web URLs are taken, and a background send is polled.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "support/LoopbackHttpServer.h"

using namespace Engine;
using namespace std::chrono_literals;

namespace {

// A copy of what a handler saw, since the request object itself does not outlive the handler.
// contentType is empty when the header was not sent.
struct Received {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
};

// Records every request; "/echo" answers with the body, "/status/N" with status N, "/moved/N" redirects
// to "/echo" with status N, "/slow" answers after a while.
class PostServer {
public:
    PostServer() {
        // Each handler keeps its own copy of this lambda, and all copies append to the same list.
        // Handlers run on server threads, hence the lock.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(_mutex);
            _received.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type")});
        };
        _server.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(req.body, "application/octet-stream");
        });
        // Answers with a text of its own, so a redirected POST that turned into a GET could not be
        // mistaken for an echo.
        _server.Get("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("a GET", "text/plain");
        });
        _server.Post(R"(/status/(\d+))", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = std::stoi(req.matches[1]);
            res.set_content("refused", "text/plain");
        });
        // "/moved/307" answers with status 307 and points to "/echo" on the same server. It
        // records first, so a followed redirect leaves two entries.
        _server.Post(R"(/moved/(\d+))", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = std::stoi(req.matches[1]);
            res.set_header("Location", "/echo");
        });
        _server.Post("/slow", [record](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(300ms);
            record(req);
            res.set_content("late", "text/plain");
        });
        _server.set_keep_alive_max_count(1);  // no idle connection keeps stop() waiting
        // Serving starts only once all routes and settings are in place.
        _serving.emplace(_server);
    }
    std::string Url(const std::string& path) const { return _serving->Url(path); }
    // Returns a copy made under the lock, so the caller can read it while handlers go on
    // recording.
    std::vector<Received> received() {
        std::lock_guard lock(_mutex);
        return _received;
    }

private:
    httplib::Server _server;
    std::mutex _mutex;
    std::vector<Received> _received;
    // Last, so it stops first: a handler still running records into the members above.
    std::optional<TestSupport::LoopbackServing> _serving;
};

// 131 is odd, so each full block of 256 bytes holds every byte value once. The i >> 8 term shifts
// each block by one: byte 0 is 0, byte 256 is 1, so neighbouring blocks differ and a lost or
// swapped one shows up.
std::string AllBytes(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 131 + (i >> 8));
    return s;
}

}  // namespace

TEST(WebRequestPost, TheBodyAndItsTypeArriveExactlyAndTheAnswerIsKept) {
    PostServer server;
    // From an empty body and a single NUL up to 3 MiB, which is far too much for one network
    // packet.
    for (size_t size : {size_t{0}, size_t{1}, size_t{70000}, size_t{3} << 20}) {
        SCOPED_TRACE(size);
        std::string body = AllBytes(size);  // NULs and every other byte value
        WebRequest request = WebRequest::Post(server.Url("/echo"), body, "application/json");
        EXPECT_TRUE(request.isPost());
        request.SendAndWait();
        ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
        EXPECT_EQ(request.responseCode(), 200);
        EXPECT_TRUE(request.text() == body);
        // The handler records before it answers, so once the request has succeeded its entry is in
        // the list, and back() is this round's.
        auto received = server.received();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().method, "POST");
        EXPECT_TRUE(received.back().body == body);
        EXPECT_EQ(received.back().contentType, "application/json");
    }
}

// The server's error body must reach the caller, just as for a GET.
TEST(WebRequestPost, StatusesFrom400AreHttpErrorsWithTheirBody) {
    PostServer server;
    for (int status : {400, 413, 500, 503}) {
        SCOPED_TRACE(status);
        WebRequest request =
            WebRequest::Post(server.Url("/status/" + std::to_string(status)), "{}", "application/json");
        request.SendAndWait();
        EXPECT_TRUE(request.isHttpError());
        EXPECT_EQ(request.responseCode(), status);
        EXPECT_EQ(request.text(), "refused");
    }
}

// Many clients turn a POST into a GET on 301, 302 or 303; here all five statuses must repeat the
// method and the body.
TEST(WebRequestPost, ARedirectIsFollowedWithTheSamePost) {
    PostServer server;
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        WebRequest request =
            WebRequest::Post(server.Url("/moved/" + std::to_string(status)), "payload", "text/plain");
        request.SendAndWait();
        ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
        EXPECT_EQ(request.text(), "payload");  // the POST handler answered, not the GET one
        auto received = server.received();
        // One entry from "/moved" and one from "/echo". The list grows over the rounds, so the
        // checks below look only at the last entry.
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(received.back().method, "POST");
        EXPECT_EQ(received.back().path, "/echo");
        EXPECT_EQ(received.back().body, "payload");
    }
}

TEST(WebRequestPost, OnlyHttpAndHttpsUrlsAreTaken) {
    auto file = std::filesystem::temp_directory_path() / ("vantra-post-" + std::to_string(::getpid()));
    // A file URL, a bare path, an address without a scheme, another protocol and an empty string:
    // each must end as a network error.
    for (const std::string& url :
         {std::string("file://") + file.string(), file.string(), std::string("127.0.0.1:9/x"),
          std::string("ftp://127.0.0.1/x"), std::string()}) {
        SCOPED_TRACE(url);
        WebRequest request = WebRequest::Post(url, "body", "text/plain");
        request.SendAndWait();
        EXPECT_TRUE(request.isNetworkError());
        EXPECT_NE(request.error(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing was written there
    PostServer server;
    std::string upper = server.Url("/echo");
    upper.replace(0, 4, "HTTP");
    WebRequest request = WebRequest::Post(upper, "body", "text/plain");
    request.SendAndWait();
    EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
}

TEST(WebRequestPost, ABackgroundSendReturnsAtOnceAndIsDoneLaterWithoutWakingTheTaskPhase) {
    PostServer server;
    // The count is not tied to this request, so the test compares it with its value from before
    // instead of with 0.
    int pendingBefore = ExternalWake::Pending();
    WebRequest request = WebRequest::Post(server.Url("/slow"), "x", "text/plain");
    request.SendInBackground();
    EXPECT_FALSE(request.isDone());                     // the server answers only after 300 ms
    EXPECT_EQ(ExternalWake::Pending(), pendingBefore);  // no task waits for it
    // Polls for 10 s or slightly more, so a send that never finishes fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 1000 && !request.isDone(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(request.isDone());
    EXPECT_EQ(request.text(), "late");
    EXPECT_EQ(ExternalWake::Pending(), pendingBefore);
}

TEST(WebRequestPost, DroppingAnUnfinishedPostAbandonsIt) {
    PostServer server;
    {
        // The body must outlive the request object: the transfer still sends it.
        WebRequest request = WebRequest::Post(server.Url("/slow"), AllBytes(1 << 20), "text/plain");
        // The request is destroyed right after this, while its 1 MiB body may still be on its way
        // and the server has yet to answer.
        request.SendInBackground();
    }
    // A new request must work straight after the abandoned one and get its own answer, "next", not
    // the "late" of the dropped one.
    WebRequest after = WebRequest::Post(server.Url("/echo"), "next", "text/plain");
    after.SendAndWait();
    EXPECT_EQ(after.text(), "next");
}
