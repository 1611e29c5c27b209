// The transfer runner against an HTTP server on 127.0.0.1: its bounds, refusals, cancels and stop.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "curl/Runner.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;

namespace {
constexpr auto kPatience = 30s;  // bounds every wait; a test that needs it has already failed

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Serves on a free loopback port: fixed bodies, bodies of unknown length, trickles and stalls that last
// until the server goes (bounded), and the client port of every request.
class Server {
public:
    Server() {
        _http.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Pattern(std::stoul(req.matches[1])), "text/plain");
        });
        _http.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            auto body = std::make_shared<std::string>(Pattern(std::stoul(req.matches[1])));
            res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
                size_t size = std::min<size_t>(4096, body->size() - offset);
                if (size > 0) sink.write(body->data() + offset, size);
                if (offset + size >= body->size()) sink.done();
                return true;
            });
        });
        // One byte every 100 ms, `n` of them.
        _http.Get(R"(/trickle/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            size_t n = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("text/plain", [this, n](size_t offset, httplib::DataSink& sink) {
                if (offset >= n || Wait(100ms)) {
                    sink.done();
                    return true;
                }
                sink.write("t", 1);
                return true;
            });
        });
        // The headers and one byte, then nothing until the server goes.
        _http.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("s", 1);
                Wait(kPatience);
                sink.done();
                return true;
            });
        });
        _http.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(_mutex);
            _clientPorts.insert(req.remote_port);
        });
        _http.set_keep_alive_timeout(1);  // stop() waits for idle kept-alive connections this long
        _serving.emplace(_http);
    }
    ~Server() {
        {
            std::lock_guard lock(_mutex);
            _going = true;
        }
        _changed.notify_all();
        _serving.reset();
    }
    std::string Url(const std::string& path) const { return _serving->Url(path); }
    size_t Connections() {
        std::lock_guard lock(_mutex);
        return _clientPorts.size();
    }

private:
    // True once the server is going; otherwise after `limit`.
    bool Wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, limit, [&] { return _going; });
    }

    httplib::Server _http;
    std::optional<TestSupport::LoopbackServing> _serving;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _going = false;
    std::set<int> _clientPorts;
};

// A GET that keeps what the runner reports and lets the test wait for its end.
class Probe : public Curl::Transfer {
public:
    explicit Probe(const std::string& url, const Curl::Limits& limits = {}) : _url(url) {
        curl_easy_setopt(Handle(), CURLOPT_URL, _url.c_str());
        SetLimits(limits);
    }
    // How it ended (CURLE_SEND_ERROR standing for "not in time").
    CURLcode Result() {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, kPatience, [&] { return _ends > 0; });
        return _ends > 0 ? _result : CURLE_SEND_ERROR;
    }
    int Ends() {
        std::lock_guard lock(_mutex);
        return _ends;
    }
    bool WaitForResponse() {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, kPatience, [&] { return !responses.empty(); });
    }

    bool refuse = false;
    std::atomic<bool> cancel{false};
    std::vector<long> responses;  // read after Result()
    std::string body;

protected:
    bool OnResponse(long status) override {
        {
            std::lock_guard lock(_mutex);
            responses.push_back(status);
        }
        _changed.notify_all();
        return !refuse;
    }
    bool OnBody(std::string_view data) override {
        body.append(data);
        return true;
    }
    bool Cancelled() const override { return cancel.load(); }
    void OnDone(CURLcode result) override {
        {
            std::lock_guard lock(_mutex);
            _result = result;
            ++_ends;
        }
        _changed.notify_all();
    }

private:
    std::string _url;
    std::mutex _mutex;
    std::condition_variable _changed;
    CURLcode _result = CURLE_OK;
    int _ends = 0;
};

struct BoundCase {
    const char* name;
    std::string path;
    Curl::Limits limits;
    CURLcode result;
    size_t bodySize;  // the body's length when it succeeds
};

void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.path;
}

class RunnerBounds : public testing::TestWithParam<BoundCase> {};
}  // namespace

TEST_P(RunnerBounds, EndTheTransferAsLibcurlCountsThem) {
    const BoundCase& c = GetParam();
    Server server;
    Curl::Runner runner;
    auto probe = std::make_shared<Probe>(server.Url(c.path), c.limits);
    runner.Start(probe);
    EXPECT_EQ(probe->Result(), c.result) << probe->Describe(probe->Result());
    EXPECT_EQ(probe->Ends(), 1);
    if (c.result == CURLE_OK) {
        EXPECT_EQ(probe->body.size(), c.bodySize);
    }
}

// A total time-out ends a body that keeps arriving, a stall time-out lets it run; the size cap holds for
// announced lengths and for bodies of unknown length.
const BoundCase kBounds[] = {
    {"TotalCutsATrickle", "/trickle/100", {.total = 300ms}, CURLE_OPERATION_TIMEDOUT, 0},
    {"StallLetsATrickleRun", "/trickle/4", {.stall = 1000ms}, CURLE_OK, 4},
    {"StallEndsAStoppedBody", "/stall", {.stall = 1000ms}, CURLE_OPERATION_TIMEDOUT, 0},
    {"TotalEndsAStoppedBody", "/stall", {.total = 300ms}, CURLE_OPERATION_TIMEDOUT, 0},
    {"CapTakesAnAnnouncedBody", "/sized/65536", {.maxBodyBytes = 65536}, CURLE_OK, 65536},
    {"CapRefusesAnAnnouncedLonger", "/sized/65537", {.maxBodyBytes = 65536}, CURLE_FILESIZE_EXCEEDED, 0},
    {"CapTakesAnUnknownLength", "/chunked/65536", {.maxBodyBytes = 65536}, CURLE_OK, 65536},
    {"CapCutsALongerUnknownLength", "/chunked/65537", {.maxBodyBytes = 65536}, CURLE_FILESIZE_EXCEEDED, 0},
    {"NoCapTakesALargeBody", "/chunked/3000000", {}, CURLE_OK, 3000000},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunnerBounds, testing::ValuesIn(kBounds),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CurlRunner, ACutBodySaysWhyAndKeepsNoMoreThanTheCap) {
    Server server;
    Curl::Runner runner;
    auto probe = std::make_shared<Probe>(server.Url("/chunked/100000"), Curl::Limits{.maxBodyBytes = 5000});
    runner.Start(probe);
    EXPECT_EQ(probe->Result(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_LE(probe->body.size(), 5000u);
    EXPECT_EQ(probe->Describe(CURLE_FILESIZE_EXCEEDED), "the body is longer than 5000 bytes");
}

TEST(CurlRunner, ARefusedResponseEndsWithAWriteErrorBeforeItsBody) {
    Server server;
    Curl::Runner runner;
    auto probe = std::make_shared<Probe>(server.Url("/sized/300"));
    probe->refuse = true;
    runner.Start(probe);
    EXPECT_EQ(probe->Result(), CURLE_WRITE_ERROR);
    EXPECT_EQ(probe->responses, std::vector<long>{200});
    EXPECT_EQ(probe->body, "");
}

TEST(CurlRunner, ACancelledTransferEndsAbortedWhetherItRunsOrNot) {
    Server server;
    Curl::Runner runner;
    auto running = std::make_shared<Probe>(server.Url("/stall"));
    runner.Start(running);
    ASSERT_TRUE(running->WaitForResponse());
    running->cancel.store(true);
    EXPECT_EQ(running->Result(), CURLE_ABORTED_BY_CALLBACK);

    auto early = std::make_shared<Probe>(server.Url("/sized/10"));
    early->cancel.store(true);
    runner.Start(early);
    EXPECT_EQ(early->Result(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(early->responses.empty());
}

TEST(CurlRunner, StoppingTheRunnerEndsEachUnfinishedTransferOnce) {
    Server server;
    std::vector<std::shared_ptr<Probe>> probes;
    {
        Curl::Runner runner;
        for (int i = 0; i < 3; ++i) {
            probes.push_back(std::make_shared<Probe>(server.Url("/stall")));
            runner.Start(probes.back());
        }
        for (auto& probe : probes) ASSERT_TRUE(probe->WaitForResponse());
    }
    for (auto& probe : probes) {
        EXPECT_EQ(probe->Ends(), 1);
        EXPECT_EQ(probe->Result(), CURLE_ABORTED_BY_CALLBACK);
        EXPECT_NE(probe->Describe(CURLE_ABORTED_BY_CALLBACK).find("shutting down"), std::string::npos);
    }
}

TEST(CurlRunner, ConsecutiveTransfersToOneHostShareOneConnection) {
    Server server;
    Curl::Runner runner;
    for (int i = 0; i < 4; ++i) {
        auto probe = std::make_shared<Probe>(server.Url("/sized/10"));
        runner.Start(probe);
        ASSERT_EQ(probe->Result(), CURLE_OK) << probe->Describe(probe->Result());
    }
    EXPECT_EQ(server.Connections(), 1u);
}

// A transfer started while the runner is still awake after the last one (no wake-up is sent then) and one
// started after it went to sleep (woken) both run, once each.
TEST(CurlRunner, TransfersStartedWhileItIsAwakeOrAsleepEachRunOnce) {
    Server server;
    Curl::Runner runner;
    std::vector<std::shared_ptr<Probe>> probes;
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 2) std::this_thread::sleep_for(20ms);  // well past the runner's idle watch
        probes.push_back(std::make_shared<Probe>(server.Url("/sized/" + std::to_string(100 + i))));
        runner.Start(probes.back());
        ASSERT_EQ(probes.back()->Result(), CURLE_OK) << probes.back()->Describe(probes.back()->Result());
    }
    // Two started together while the runner is awake.
    auto first = std::make_shared<Probe>(server.Url("/sized/7")),
         second = std::make_shared<Probe>(server.Url("/sized/8"));
    runner.Start(first);
    runner.Start(second);
    ASSERT_EQ(first->Result(), CURLE_OK);
    ASSERT_EQ(second->Result(), CURLE_OK);
    probes.push_back(first);
    probes.push_back(second);
    for (size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i]->Ends(), 1) << i;
        EXPECT_EQ(probes[i]->body.size(), i < 12 ? 100 + i : 7 + (i - 12)) << i;
    }
}
