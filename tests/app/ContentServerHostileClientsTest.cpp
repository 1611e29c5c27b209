// The content server against clients that drip, stall or never read: its workers stay free for the
// well-behaved, every head has a deadline, and Stop ends everything at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "app/RawHttpClient.h"
#include "app/serve/ContentServer.h"
#include "support/TempDir.h"

using namespace App;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {
class ContentServerHostileTest : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(root / "a.txt") << "file a"; }

    void Start(ContentServer& server) {
        server.SetRequestLogger([this](const ContentRequestRecord& r) {
            std::lock_guard lock(mutex);
            records.push_back(r);
        });
        ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.error();
    }
    std::vector<int> Statuses() {
        std::lock_guard lock(mutex);
        std::vector<int> statuses;
        for (auto& r : records) statuses.push_back(r.status);
        return statuses;
    }

    TestSupport::TempDir tmp;
    const fs::path root = tmp.path;
    std::mutex mutex;
    std::vector<ContentRequestRecord> records;
};

// Stop, bounded: a Stop that hangs fails the test instead of holding it.
void StopWithin(ContentServer& server, std::chrono::seconds limit) {
    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    ASSERT_EQ(stopped.wait_for(limit), std::future_status::ready) << "Stop did not return";
}
}  // namespace

TEST_F(ContentServerHostileTest, DripFeedingClientsDoNotHoldTheWorkers) {
    HttpLimits limits;
    limits.workers = 2;
    limits.headTimeout = 60s;  // the drippers stay for the whole test: only the design keeps them harmless
    ContentServer server(root.string(), limits);
    Start(server);
    std::vector<RawHttp::Connection> drippers;
    for (int i = 0; i < 20; ++i) {
        drippers.emplace_back(server.port());
        ASSERT_TRUE(drippers.back().Send("GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& d : drippers) ASSERT_TRUE(d.Send("x"));
        RawHttp::Answer answer = RawHttp::Request(server.port(), "GET", "/a.txt");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "file a");
    }
    for (auto& d : drippers) EXPECT_FALSE(d.ClosedByServer());
    StopWithin(server, 10s);
    for (auto& d : drippers) EXPECT_TRUE(d.ClosedByServer());
}

TEST_F(ContentServerHostileTest, AHeadMustArriveWholeWithinTheTimeOutNotEachReadWithinIt) {
    HttpLimits limits;
    limits.headTimeout = 300ms;
    ContentServer server(root.string(), limits);
    Start(server);
    RawHttp::Connection silent(server.port());
    RawHttp::Connection dripper(server.port());
    ASSERT_TRUE(dripper.Send("GET /a.txt HTTP/1.1\r\nX-Slow: "));
    // One byte every 20 ms: each read comes well within any per-read time-out; the head never ends.
    int drips = 0;
    while (drips < 250 && !dripper.ClosedByServer()) {
        dripper.Send("x");
        ++drips;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(drips, 250) << "the dripping head was never cut";
    EXPECT_GE(drips, 10) << "cut before its time-out";
    EXPECT_TRUE(silent.ClosedByServer());
    // The well-behaved still get their answers.
    EXPECT_EQ(RawHttp::Request(server.port(), "GET", "/a.txt").body, "file a");
    server.Stop();
    EXPECT_EQ(Statuses(), std::vector<int>{200});
}

TEST_F(ContentServerHostileTest, StopCutsAnswersUnderWayAndHeadsInProgress) {
    std::ofstream(root / "big.bin").close();
    fs::resize_file(root / "big.bin", 256ull << 20);  // sparse: no disk taken
    HttpLimits limits;
    limits.headTimeout = 60s;
    ContentServer server(root.string(), limits);
    Start(server);
    RawHttp::Connection nonReader(server.port());
    ASSERT_TRUE(nonReader.Send(RawHttp::RequestText("GET", "/big.bin")));
    RawHttp::Connection dripper(server.port());
    ASSERT_TRUE(dripper.Send("GET /a.txt HTTP/1.1\r\n"));
    RawHttp::Connection kept(server.port());
    ASSERT_TRUE(kept.Send("GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(kept.ReadUntil("file a").find("file a"), std::string::npos);
    // The non-reader's answer has filled the socket buffers once some of it has arrived.
    EXPECT_FALSE(nonReader.ReadAtLeast(1).empty());
    StopWithin(server, 10s);
    EXPECT_TRUE(dripper.ClosedByServer());
    EXPECT_TRUE(kept.ClosedByServer());
    std::string cut = nonReader.ReadUntilClosed(30s);
    EXPECT_LT(cut.size(), 256u << 20);
    // The cut answer's record tells what was sent, not what was announced.
    std::lock_guard lock(mutex);
    auto big = std::find_if(records.begin(), records.end(), [](auto& r) { return r.path == "/big.bin"; });
    ASSERT_NE(big, records.end());
    EXPECT_LT(big->bodyBytes, 256u << 20);
}
