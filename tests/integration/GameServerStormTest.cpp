// A storm against `vantra gameserver`: 1000 clients connecting and leaving, 50 that never read, one
// flooding, 15 drip-feeding HTTP heads; meanwhile a well-behaved client's echoes stay quick and the
// server's resident memory stays bounded. About 20 seconds.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "game.pb.h"
#include "integration/ServerProcess.h"
#include "net/Support.h"
#include "support/RawHttp.h"

using namespace NetTest;
namespace demo = vantra::demo;

namespace {

constexpr auto kStorm = 15s;   // how long the well-behaved client measures
constexpr int kChurners = 10;  // threads that connect, echo once and leave, 100 times each
constexpr int kNonReaders = 50;
constexpr int kDripFeeders = 15;
constexpr long kMaxResidentKb = 200 * 1024;
constexpr auto kMaxRoundTripP99 = 100ms;

Net::Bytes EchoFrame(uint32_t sequence, size_t payload = 4) {
    demo::Echo echo;
    echo.set_payload(std::string(payload, 'e'));
    demo::Envelope e;
    e.set_id(demo::ECHO);
    e.set_sequence(sequence);
    e.set_body(echo.SerializeAsString());
    return Frame(Text(e.SerializeAsString()));
}

// Sends all of `data` without blocking for long: false when the connection failed or `stop` was set.
bool SendAll(int fd, const Net::Bytes& data, const std::atomic<bool>& stop) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (stop.load()) return false;
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

struct Storm {
    uint16_t port = 0;
    uint16_t httpPort = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> churned{0};
    std::atomic<int> churnFailures{0};
    std::atomic<int> nonReaderConnections{0};
    std::atomic<int> floodConnections{0};
    std::atomic<long> floodedFrames{0};
    std::atomic<int> dripConnections{0};
    std::atomic<int> httpAnswered{0};
    std::atomic<int> httpFailures{0};
};

void Churn(Storm& s, int count) {
    for (int i = 0; i < count && !s.stop.load(); ++i) {
        Peer peer(ConnectLoopback(s.port));
        bool ok = peer.IsOpen();
        if (ok) {
            peer.Write(EchoFrame(static_cast<uint32_t>(i)));
            ok = peer.ReadFrame(10s).has_value();
        }
        (ok ? s.churned : s.churnFailures).fetch_add(1);
    }
}

// Sends 16 KiB echo requests every 20 ms and reads nothing; connects again when the server drops it.
void NeverRead(Storm& s) {
    auto request = EchoFrame(0, 16 * 1024);
    while (!s.stop.load()) {
        int fd = ConnectLoopback(s.port, 4096);
        if (fd < 0) continue;
        s.nonReaderConnections.fetch_add(1);
        while (!s.stop.load() && SendAll(fd, request, s.stop)) std::this_thread::sleep_for(20ms);
        ::close(fd);
    }
}

// Writes small echo requests as fast as the server takes them; a second thread reads the replies.
void Flood(Storm& s) {
    Net::Bytes batch;
    for (int i = 0; i < 4096; ++i) {
        auto frame = EchoFrame(static_cast<uint32_t>(i));
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    while (!s.stop.load()) {
        int fd = ConnectLoopback(s.port);
        if (fd < 0) continue;
        s.floodConnections.fetch_add(1);
        std::thread reader([&s, fd] {
            std::vector<char> sink(1 << 16);
            while (!s.stop.load()) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 100) == 0) continue;
                if (::recv(fd, sink.data(), sink.size(), 0) <= 0) return;
            }
        });
        while (SendAll(fd, batch, s.stop)) s.floodedFrames.fetch_add(4096);
        ::shutdown(fd, SHUT_RDWR);
        reader.join();
        ::close(fd);
    }
}

// Sends a request head one byte every 200 ms, never finishing it; connects again when cut off.
void DripFeed(Storm& s) {
    const std::string head = "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    while (!s.stop.load()) {
        int fd = ConnectLoopback(s.httpPort);
        if (fd < 0) continue;
        s.dripConnections.fetch_add(1);
        bool open = SendAll(fd, Text(head), s.stop);
        while (open && !s.stop.load()) {
            std::this_thread::sleep_for(200ms);
            open = SendAll(fd, Text("z"), s.stop);
            char byte;
            if (open && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) open = false;  // cut off
        }
        ::close(fd);
    }
}

// A fair HTTP client: a login every 250 ms, each answered.
void FairHttp(Storm& s) {
    while (!s.stop.load()) {
        Peer peer(ConnectLoopback(s.httpPort));
        bool ok = peer.IsOpen();
        if (ok) {
            peer.Write(Text(TestSupport::RawPost("/login", "{}")));
            ok = TestSupport::ReadRawResponse(peer, 10000ms).status == 200;
        }
        (ok ? s.httpAnswered : s.httpFailures).fetch_add(1);
        std::this_thread::sleep_for(250ms);
    }
}

}  // namespace

TEST(GameServerStorm, AWellBehavedClientStaysQuickAndTheServerStaysSmall) {
    if (UnderSanitizer()) GTEST_SKIP() << "timing and memory figures mean nothing under a sanitizer";
    // Only the lines about dropped connections are kept: every message is a log line.
    TestSupport::ServerProcess server(
        {"gameserver", "--port", "0", "--push-seconds", "1"}, [](const std::string& line) {
            return line.rfind("drop #", 0) == 0 || line.find("listening") == 0 ||
                   line.rfind("http listening", 0) == 0;
        });
    Storm s;
    s.port = static_cast<uint16_t>(server.PortFrom("listening on "));
    s.httpPort = static_cast<uint16_t>(server.PortFrom("http listening on "));
    ASSERT_GT(s.port, 0);
    ASSERT_GT(s.httpPort, 0);

    Peer fair(ConnectLoopback(s.port));
    ASSERT_TRUE(fair.IsOpen());
    std::vector<std::thread> threads;
    for (int i = 0; i < kChurners; ++i) threads.emplace_back(Churn, std::ref(s), 1000 / kChurners);
    for (int i = 0; i < kNonReaders; ++i) threads.emplace_back(NeverRead, std::ref(s));
    threads.emplace_back(Flood, std::ref(s));
    for (int i = 0; i < kDripFeeders; ++i) threads.emplace_back(DripFeed, std::ref(s));
    threads.emplace_back(FairHttp, std::ref(s));

    long maxResident = 0;
    std::atomic<bool> measuring{true};
    std::thread memory([&] {
        while (measuring.load()) {
            maxResident = std::max(maxResident, server.ResidentKilobytes());
            std::this_thread::sleep_for(50ms);
        }
    });

    std::this_thread::sleep_for(1s);  // the storm is up
    std::vector<std::chrono::microseconds> trips;
    int lost = 0;
    auto end = Clock::now() + kStorm;
    for (uint32_t sequence = 1; Clock::now() < end; ++sequence) {
        auto start = Clock::now();
        fair.Write(EchoFrame(sequence));
        bool back = false;
        while (auto body = fair.ReadFrame(5s)) {
            demo::Envelope e;
            if (e.ParseFromArray(body->data(), static_cast<int>(body->size())) && e.id() == demo::ECHO &&
                e.sequence() == sequence) {
                back = true;
                break;
            }
        }
        if (!back) {
            ++lost;
            break;
        }
        trips.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
        std::this_thread::sleep_for(10ms);
    }
    s.stop.store(true);
    for (auto& t : threads) t.join();
    measuring.store(false);
    memory.join();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5s), 0);

    ASSERT_EQ(lost, 0);
    ASSERT_GT(trips.size(), 100u);
    std::sort(trips.begin(), trips.end());
    auto p99 = trips[trips.size() * 99 / 100];
    std::cout << "round trips " << trips.size() << ", median " << trips[trips.size() / 2].count()
              << " us, p99 " << p99.count() << " us, max " << trips.back().count() << " us; peak resident "
              << maxResident / 1024 << " MB; churned " << s.churned.load() << ", flooded "
              << s.floodedFrames.load() << " frames on " << s.floodConnections.load()
              << " connections, non-reader connections " << s.nonReaderConnections.load() << ", drops logged "
              << server.CountLines("drop #") << ", drip connections " << s.dripConnections.load()
              << ", fair HTTP " << s.httpAnswered.load() << "\n";
    EXPECT_LT(p99, kMaxRoundTripP99);
    EXPECT_LT(maxResident, kMaxResidentKb);
    EXPECT_EQ(s.churned.load(), 1000);
    EXPECT_EQ(s.churnFailures.load(), 0);
    EXPECT_GT(s.nonReaderConnections.load(), kNonReaders);  // each was dropped and came back
    EXPECT_GE(server.CountLines("drop #"), static_cast<size_t>(kNonReaders));
    EXPECT_GT(s.floodedFrames.load(), 100000);
    EXPECT_GT(s.httpAnswered.load(), 10);
    EXPECT_EQ(s.httpFailures.load(), 0);
    EXPECT_GT(s.dripConnections.load(), kDripFeeders);  // each was cut off at the deadline and came back
}
