// Resident memory of a process holding one connected GameSession, against the same process holding a
// raw Asio connection instead; each is measured in a fresh child of a process that has no threads yet.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "EchoEnvelope.h"
#include "app/gameserver/GameServer.h"
#include "net/FrameCutter.h"
#include "net/Protocol.h"
#include "net/session/GameSession.h"
#include "support/ResidentMemory.h"

namespace {

pid_t g_serverPid = -1;
uint16_t g_port = 0;

Net::Bytes EchoFrame() {
    return PB::Protocol::SerializeWithLength(3, EchoEnvelope());
}

// The demo server in a child process, so that its memory is not counted; its port comes back on a pipe.
void StartServer() {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    g_serverPid = fork();
    if (g_serverPid == 0) {
        close(fds[0]);
        App::GameServer server(App::GameServerOptions{"127.0.0.1", 0, -1, 0}, [](const std::string&) {});
        std::string error;
        if (!server.Listen(error)) _exit(1);
        uint16_t port = server.Port();
        if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
        close(fds[1]);
        std::atomic<bool> stop{false};
        server.Run(stop);  // until killed
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &g_port, sizeof g_port) != sizeof g_port) std::exit(1);
    close(fds[0]);
}

// Runs `hold` in a fresh child and returns the child's resident memory in KiB once `hold` has connected
// and echoed (or -1 on failure).
template <class Hold>
long MeasureInChild(Hold hold) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        long kib = hold() ? TestSupport::ResidentKiB() : -1;
        if (write(fds[1], &kib, sizeof kib) != sizeof kib) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long kib = -1;
    if (read(fds[0], &kib, sizeof kib) != sizeof kib) kib = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return kib;
}

bool RawAsioHolds() {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), g_port});
    asio::write(socket, asio::buffer(EchoFrame()));
    uint8_t header[4];
    asio::read(socket, asio::buffer(header));
    Net::Bytes body(static_cast<size_t>(Net::FrameCutter::ReadLength(header)));
    asio::read(socket, asio::buffer(body));
    return true;
}

bool GameSessionHolds() {
    GameSession& session = GameSession::Instance();
    session.Login("127.0.0.1", g_port, "memory", "memory");
    while (!session.IsConnected()) {
        session.Update();
        if (session.CurrentState() == GameSessionState::CONNECT_FAILED) return false;
    }
    Net::Bytes frame = EchoFrame();
    session.Send(frame);
    for (;;) {
        session.Update();
        if (!session.GetProtocols()->empty()) return true;
    }
}

std::map<std::string, double> g_mib;

void Measure(benchmark::State& st, bool (*hold)(), const char* name) {
    long kib = -1;
    for (auto _ : st) kib = MeasureInChild(hold);
    if (kib < 0) st.SkipWithError("the child could not connect");
    st.counters["resident_MiB"] = static_cast<double>(kib) / 1024.0;
    g_mib[name] = static_cast<double>(kib) / 1024.0;
}

void RawAsioResidentMemory(benchmark::State& st) {
    Measure(st, RawAsioHolds, "raw");
}
BENCHMARK(RawAsioResidentMemory)->Iterations(1);

void GameSessionResidentMemory(benchmark::State& st) {
    Measure(st, GameSessionHolds, "session");
}
BENCHMARK(GameSessionResidentMemory)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    StartServer();
    benchmark::RunSpecifiedBenchmarks();
    kill(g_serverPid, SIGKILL);
    waitpid(g_serverPid, nullptr, 0);
    if (g_mib.count("raw") && g_mib.count("session") && g_mib["raw"] > 0)
        std::printf(
            "resident memory with one connected GameSession: %.1f MiB (goal <= 40); raw Asio client: %.1f "
            "MiB; "
            "ratio %.3f\n",
            g_mib["session"], g_mib["raw"], g_mib["session"] / g_mib["raw"]);
    return 0;
}
