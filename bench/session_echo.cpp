// Round-trip latency and messages per second of GameSession (SendProtocol, the demo server's echo, Update,
// GetProtocols, in a tight loop) against a raw Asio client doing the same echo on the same server.
#include <benchmark/benchmark.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EchoEnvelope.h"
#include "app/gameserver/GameServer.h"
#include "net/FrameCutter.h"
#include "net/Protocol.h"
#include "net/session/GameSession.h"

namespace {

constexpr int kBatch = 100;  // messages in flight per iteration of the throughput runs

// The demo server, without pushes, on its own thread for the whole run.
struct Server {
    Server() : server(App::GameServerOptions{"127.0.0.1", 0, -1, 0}, [](const std::string&) {}) {
        std::string error;
        if (!server.Listen(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        loop = std::thread([this] { server.Run(stop); });
    }
    ~Server() {
        stop.store(true);
        loop.join();
    }
    App::GameServer server;
    std::atomic<bool> stop{false};
    std::thread loop;
};

Server& TheServer() {
    static Server server;
    return server;
}

// A blocking Asio client: the baseline.
struct RawClient {
    RawClient() : socket(io) {
        socket.connect({asio::ip::make_address("127.0.0.1"), TheServer().server.Port()});
        socket.set_option(asio::ip::tcp::no_delay(true));
    }
    void Write(const Net::Bytes& frame) { asio::write(socket, asio::buffer(frame)); }
    void ReadFrame() {
        uint8_t header[4];
        asio::read(socket, asio::buffer(header));
        body.resize(static_cast<size_t>(Net::FrameCutter::ReadLength(header)));
        asio::read(socket, asio::buffer(body));
    }
    asio::io_context io;
    asio::ip::tcp::socket socket;
    Net::Bytes body;
};

struct Session {
    Session() {
        session.Login("127.0.0.1", TheServer().server.Port(), "bench", "bench");
        while (!session.IsConnected()) {
            session.Update();
            if (session.CurrentState() == GameSessionState::CONNECT_FAILED) std::abort();
        }
    }
    // Pumps until `count` bodies came back.
    void Receive(int count) {
        int got = 0;
        while (got < count) {
            session.Update();
            got += static_cast<int>(session.GetProtocols()->size());
        }
    }
    GameSession session;
};

void RawAsioLatency(benchmark::State& st) {
    RawClient client;
    Net::Bytes frame = PB::Protocol::SerializeWithLength(3, EchoEnvelope());
    for (auto _ : st) {
        client.Write(frame);
        client.ReadFrame();
    }
}
BENCHMARK(RawAsioLatency)->UseRealTime()->ReportAggregatesOnly(true);

void GameSessionLatency(benchmark::State& st) {
    Session s;
    Net::Bytes envelope = EchoEnvelope();
    for (auto _ : st) {
        s.session.SendProtocol(3, envelope);
        s.Receive(1);
    }
}
BENCHMARK(GameSessionLatency)->UseRealTime()->ReportAggregatesOnly(true);

void RawAsioThroughput(benchmark::State& st) {
    RawClient client;
    Net::Bytes frame = PB::Protocol::SerializeWithLength(3, EchoEnvelope());
    for (auto _ : st) {
        for (int i = 0; i < kBatch; ++i) client.Write(frame);
        for (int i = 0; i < kBatch; ++i) client.ReadFrame();
    }
    st.SetItemsProcessed(st.iterations() * kBatch);
}
BENCHMARK(RawAsioThroughput)->UseRealTime()->ReportAggregatesOnly(true);

void GameSessionThroughput(benchmark::State& st) {
    Session s;
    Net::Bytes envelope = EchoEnvelope();
    for (auto _ : st) {
        for (int i = 0; i < kBatch; ++i) s.session.SendProtocol(3, envelope);
        s.Receive(kBatch);
    }
    st.SetItemsProcessed(st.iterations() * kBatch);
}
BENCHMARK(GameSessionThroughput)->UseRealTime()->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // The machine is shared by the server's and the session's threads, and wake-ups between them vary with
    // where the scheduler puts them: many short repetitions of each benchmark, run in random order so that
    // a slow spell falls on the baseline and the session alike, compared by their medians. Flags given on
    // the command line come later and win.
    std::vector<char*> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=25",
                interleave = "--benchmark_enable_random_interleaving=true",
                minTime = "--benchmark_min_time=0.1";
    for (std::string* flag : {&repetitions, &interleave, &minTime}) args.push_back(flag->data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TheServer();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto median = [&](const std::string& name) {
        for (auto& [run, time] : reporter.times)
            if (run.rfind(name + "/", 0) == 0) return time;
        return 0.0;
    };
    double rawTrip = median("RawAsioLatency"), sessionTrip = median("GameSessionLatency");
    double rawBatch = median("RawAsioThroughput"), sessionBatch = median("GameSessionThroughput");
    if (rawTrip > 0 && sessionTrip > 0)
        std::printf("GameSession round trip / raw Asio round trip: %.3f (goal <= 1.5)\n",
                    sessionTrip / rawTrip);
    if (rawBatch > 0 && sessionBatch > 0)
        std::printf("GameSession messages per second / raw Asio messages per second: %.3f (goal >= 0.7)\n",
                    rawBatch / sessionBatch);
    return 0;
}
